/*
 * Runs the `contacts` command: it parses an export or import of one file with an optional place,
 * resolves a relative file against the caller's directory, then either loads the place and writes
 * its contacts to the file, or reads the file and imports its contacts into the place. Every
 * outcome goes back through the one `reply`, as a status, a summary and a list of error lines. An
 * import reads and checks the whole file first, so a malformed or empty file is refused before the
 * store is touched.
 */
#include "contacts/contact_commands.h"

#include "contacts/contact_files.h"
#include "contacts/contact_groups.h"
#include "contacts/contact_store.h"
#include "core/app_context.h"

#include <QDir>

namespace k2760 {
namespace {

struct Request {
  bool exporting = false;
  QString file;
  StoragePlace place = StoragePlace::kPc;
};

// "export FILE [--from PLACE]" or "import FILE [--to PLACE]"; false for anything else.
bool ParseRequest(const QStringList& arguments, Request* request) {
  // Only two shapes are taken: verb and file, or verb, file, option and place; three or five
  // arguments are refused.
  if (arguments.size() != 2 && arguments.size() != 4) return false;
  const QString& verb = arguments[0];
  if (verb != QLatin1String("export") && verb != QLatin1String("import")) return false;
  request->exporting = verb == QLatin1String("export");
  request->file = arguments[1];
  // Without an option the place stays kPc.
  if (arguments.size() == 2) return true;
  // The option must suit the verb, so `import a.vcf --from uim` is refused.
  const QLatin1String option(request->exporting ? "--from" : "--to");
  return arguments[2] == option && PlaceFromWord(arguments[3], &request->place);
}

constexpr TwinText kAbsolutePath{"FILE must be an absolute path: %1", "FILE 必须是绝对路径: %1"};
constexpr TwinText kExported{"Exported %1 contacts from %2 to %3", "已从%2导出 %1 个联系人到 %3"};
constexpr TwinText kImported{"Imported %1 of %2 contacts into %3", "已导入 %1 / %2 个联系人到%3"};
constexpr TwinText kNothingToImport{"%1 holds no contact", "%1 中没有联系人"};

}  // namespace

void RegisterContactCommands(CommandRegistry& registry, ContactStore& store,
                             const AppContext& context, std::function<void(int place)> changed) {
  CommandHandler handler = [&store, &context, changed](const CommandRequest& command,
                                                       CommandResponder reply) {
    Request request;
    if (!ParseRequest(command.arguments, &request)) {
      reply({kCommandRefused, {}, {QStringLiteral("usage: k2760 %1").arg(kContactsUsage.synopsis)}});
      return;
    }
    const bool english = context.settings.English();
    // The program's working directory is not the caller's: a relative FILE is the caller's.
    if (QDir::isRelativePath(request.file)) {
      // With no caller directory known, a relative path is refused rather than resolved against
      // the program's own directory.
      if (command.directory.isEmpty()) {
        reply({kCommandRefused, {}, {Pick(kAbsolutePath, english).arg(request.file)}});
        return;
      }
      // For example, directory /home/u and file a.vcf give /home/u/a.vcf.
      request.file = QDir(command.directory).filePath(request.file);
    }
    const QString where = Pick(PlaceLabel(request.place), english);
    if (request.exporting) {
      // The callback holds copies of `reply`, `request` and `where`, so it does not depend on the
      // handler's locals.
      store.Load(request.place, kAllGroups,
                 [reply, request, english, where](PlaceContents contents) {
                   // A failed load refuses with the store's own message, and the file is never
                   // opened.
                   if (!contents.outcome.Done()) {
                     reply({kCommandRefused, {}, {contents.outcome.message}});
                     return;
                   }
                   // An empty error text means the file was written.
                   const QString error = WriteContactFile(request.file, contents.contacts, english);
                   if (!error.isEmpty()) {
                     reply({kCommandRefused, {}, {error}});
                     return;
                   }
                   reply({kCommandDone,
                          Pick(kExported, english)
                              .arg(contents.contacts.size())
                              .arg(where, request.file),
                          {}});
                 });
      return;
    }
    const ContactFileRead read = ReadContactFile(request.file, english);
    if (!read.ok()) {
      reply({kCommandRefused, {}, {read.error}});
      return;
    }
    if (read.contacts.empty()) {
      reply({kCommandRefused, {}, {Pick(kNothingToImport, english).arg(request.file)}});
      return;
    }
    store.Import(request.place, read.contacts,
                 [reply, request, english, where, changed](const ImportReport& report) {
                   // `changed` runs only when at least one contact was actually added.
                   if (report.added > 0 && changed) changed(static_cast<int>(request.place));
                   QStringList errors = report.skipped + report.notes;
                   // The store's outcome message goes first only when the import was not done, the
                   // message has text, and either nothing was added or no contact was listed as
                   // skipped; with some added and skips listed, the skips alone explain it.
                   if (!report.outcome.Done() && !report.outcome.message.isEmpty() &&
                       (report.added == 0 || report.skipped.isEmpty())) {
                     errors.prepend(report.outcome.message);
                   }
                   const QString summary =
                       Pick(kImported, english).arg(report.added).arg(report.offered).arg(where);
                   // Nothing added is a refusal; some added but any skipped, or an unfinished
                   // outcome, is a failure; only a clean import is done. For example, 35 of 37
                   // added with two skipped gives kCommandFailed.
                   int status = kCommandDone;
                   if (report.added == 0) {
                     status = kCommandRefused;
                   } else if (!report.skipped.isEmpty() || !report.outcome.Done()) {
                     status = kCommandFailed;
                   }
                   reply({status, summary, errors});
                 });
  };
  registry.Register(CommandEntry{kContactsUsage, {}, std::move(handler)});
}

}  // namespace k2760
