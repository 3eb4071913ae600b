/*
 * Picks a contact format from a file's suffix and routes reading and writing to the vCard or CSV
 * code, turning every failure into a message in the chosen language. Reading refuses an unknown
 * suffix, a file that cannot be opened, and one above kMaxContactFileBytes before reading any
 * data; a parse failure gets the path and line prepended. Writing goes through QSaveFile, so the
 * target is replaced only on commit.
 */
#include "contacts/contact_files.h"

#include "contacts/contact_csv.h"
#include "contacts/vcard.h"
#include "core/twin_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace k2760 {
namespace {

constexpr TwinText kUnknownFormat{"%1: not a contact file (use .vcf or .csv)",
                                  "%1: 不是联系人文件(请使用 .vcf 或 .csv)"};
constexpr TwinText kCannotRead{"%1: cannot be read (%2)", "%1: 无法读取(%2)"};
constexpr TwinText kCannotWrite{"%1: cannot be written (%2)", "%1: 无法写入(%2)"};
constexpr TwinText kTooLarge{"%1: larger than %2 MB", "%1: 大于 %2 MB"};
constexpr TwinText kBadLine{"%1, line %2: %3", "%1, 第 %2 行: %3"};

}  // namespace

ContactFormat FormatOfFile(const QString& path) {
  // The suffix is lowercased, so .VCF and .vCard both count; a name without a suffix is unknown.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard")) return ContactFormat::kVCard;
  if (suffix == QLatin1String("csv")) return ContactFormat::kCsv;
  return ContactFormat::kUnknown;
}

ContactFileRead ReadContactFile(const QString& path, bool english) {
  const ContactFormat format = FormatOfFile(path);
  if (format == ContactFormat::kUnknown) {
    return ContactFileRead::Failure(0, Pick(kUnknownFormat, english).arg(path));
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return ContactFileRead::Failure(0, Pick(kCannotRead, english).arg(path, file.errorString()));
  }
  // The size is checked before readAll, so an oversized file is never loaded into memory.
  if (file.size() > kMaxContactFileBytes) {
    return ContactFileRead::Failure(
        0, Pick(kTooLarge, english).arg(path).arg(kMaxContactFileBytes >> 20));
  }
  const QByteArray data = file.readAll();
  ContactFileRead read = format == ContactFormat::kVCard ? ReadVCards(data) : ReadContactCsv(data);
  if (!read.ok()) read.error = Pick(kBadLine, english).arg(path).arg(read.errorLine).arg(read.error);
  return read;
}

QString WriteContactFile(const QString& path, const ContactList& contacts, bool english) {
  const ContactFormat format = FormatOfFile(path);
  if (format == ContactFormat::kUnknown) return Pick(kUnknownFormat, english).arg(path);
  QSaveFile file(path);
  const QByteArray data =
      format == ContactFormat::kVCard ? WriteVCards(contacts) : WriteContactCsv(contacts);
  // If any step fails, no commit happens and QSaveFile leaves an existing file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    return Pick(kCannotWrite, english).arg(path, file.errorString());
  }
  // An empty string means the file was written.
  return {};
}

}  // namespace k2760
