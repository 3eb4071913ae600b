// `k2760 contacts export|import` against the simulated card over a real pty: the UIM book out to
// a vCard and into the PC, again without duplicates, into a full book, into a UIM book behind
// its PIN, and files that cannot be read.
#include "contacts/contact_commands.h"

#include "contacts/contact_store.h"
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>

namespace k2760 {
namespace {

using testing::SimulatedCardRoot;

// SetUp starts the simulated card, opens its port through the program's card library, opens the
// database and registers the contacts command. Each change the commands report increments
// changes_.
class ContactCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(card_.Start());
    ASSERT_TRUE(card_.OpenPort(library_, 2000));
    ASSERT_TRUE(app_.OpenDatabase());
    app_.settings.language = 1;
    app_.state.modemState = kModemReady;
    RegisterContactCommands(registry_, store_, app_.context, [this](int) { ++changes_; });
  }
  void TearDown() override { library_.ClosePort(); }

  // A reply not starting with "OK" fails the test and shows both the control line and the reply.
  void Control(const std::string& line) {
    const std::string reply = card_.Control(line);
    ASSERT_EQ(reply.rfind("OK", 0), 0u) << line << ": " << reply;
  }
  // The reply is checked as soon as the handler returns, so the handler must answer before
  // returning. The request carries the arguments, an empty second field and the caller's
  // directory.
  CommandReply Run(const QStringList& arguments, const QString& callerDirectory = {}) {
    std::optional<CommandReply> reply;
    registry_.Find(QStringLiteral("contacts"))
        ->handler({arguments, {}, callerDirectory}, [&](const CommandReply& r) { reply = r; });
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(CommandReply{});
  }
  // The card's two phonebooks as its state shows them.
  std::string Phonebooks() {
    // The result is the state text from the "phonebooks" key up to the "call" key. If "phonebooks"
    // is missing, the whole state is returned. If "call" is missing, to is npos and substr takes
    // the rest of the text.
    const std::string state = card_.Control("state");
    const std::size_t from = state.find("\"phonebooks\"");
    const std::size_t to = state.find("\"call\"", from);
    return from == std::string::npos ? state : state.substr(from, to - from);
  }
  // Every test file lives in the fixture's temporary directory.
  QString File(const char* name) const { return app_.dir.filePath(QString::fromLatin1(name)); }

  SimulatedCardRoot card_;
  const CardLibrary& library_ = ProgramCardLibrary();
  testing::LogicContext app_{library_};
  ContactStore store_{app_.context};
  CommandRegistry registry_;
  int changes_ = 0;
};

// The entries sit at indexes 0, 4 and 9, with gaps between them, and the export still counts all
// three.
TEST_F(ContactCommandsTest, UimBookOutToAVCardAndIntoThePcOnce) {
  Control("pb uim 0 13800138000 Li Lei");
  Control("pb uim 4 13900139000 张三");
  Control("pb uim 9 10086 Service");
  const CommandReply exported = Run({"export", File("uim.vcf"), "--from", "uim"});
  EXPECT_EQ(exported.status, kCommandDone) << exported.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(exported.output, QStringLiteral("Exported 3 contacts from UIM Card to %1").arg(File("uim.vcf")));

  const CommandReply imported = Run({"import", File("uim.vcf")});
  EXPECT_EQ(imported.status, kCommandDone);
  EXPECT_EQ(imported.output, QStringLiteral("Imported 3 of 3 contacts into PC"));
  EXPECT_TRUE(imported.errors.isEmpty());
  EXPECT_EQ(store_.Pc().Numbers(), (QSet<QString>{"13800138000", "13900139000", "10086"}));

  // A second import of the same file adds nothing. Because nothing is done, the result is
  // kCommandRefused, with one "already in PC" error for each of the three contacts.
  const CommandReply again = Run({"import", File("uim.vcf"), "--to", "pc"});
  EXPECT_EQ(again.status, kCommandRefused) << "nothing done";
  EXPECT_EQ(again.errors.size(), 3) << again.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(again.errors.first().contains(QStringLiteral("already in PC")));
  EXPECT_EQ(store_.Pc().Count(), 3);

  // Back out as CSV and into the card memory.
  ASSERT_EQ(Run({"export", File("pc.csv")}).status, kCommandDone);
  const CommandReply toCard = Run({"import", File("pc.csv"), "--to", "card"});
  EXPECT_EQ(toCard.status, kCommandDone) << toCard.errors.join(QLatin1Char('\n')).toStdString();
  // The first exported contact lands in index 0 of the card's mem book.
  EXPECT_NE(Phonebooks().find("\"mem\":[{\"index\":0,\"number\":\"13800138000\""), std::string::npos);
  // Both successful imports report through the change callback, hence at least two calls.
  EXPECT_GE(changes_, 2);
}

// pbfill fills the card memory book first. The import must then be refused with the full-book
// message and leave the phonebook state exactly as it was.
TEST_F(ContactCommandsTest, FullBookTakesNothingAndSaysSo) {
  Control("pbfill mem");
  const std::string before = Phonebooks();
  QFile file(File("one.csv"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Name,Mobile\nLi Lei,13800138000\n");
  file.close();
  const CommandReply reply = Run({"import", File("one.csv"), "--to", "card"});
  EXPECT_EQ(reply.status, kCommandRefused);
  EXPECT_TRUE(reply.errors.join(QLatin1Char('\n')).contains(QStringLiteral("This telephone directory is full")));
  EXPECT_TRUE(Phonebooks() == before) << "nothing changed";
}

// With the simulated card locked by a PIN and the state set to kModemPinNeeded, both import into
// and export from the UIM book give the one PIN message. The export does not create its file.
TEST_F(ContactCommandsTest, UimBookBehindItsPinIsRefusedClearly) {
  Control("pin 1234");
  app_.state.modemState = kModemPinNeeded;  // what start-up finds on this card
  QFile file(File("one.vcf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Li Lei\r\nTEL:13800138000\r\nEND:VCARD\r\n");
  file.close();
  for (const QStringList& arguments : {QStringList{"import", File("one.vcf"), "--to", "uim"},
                                       QStringList{"export", File("out.vcf"), "--from", "uim"}}) {
    const CommandReply reply = Run(arguments);
    EXPECT_EQ(reply.status, kCommandRefused);
    EXPECT_EQ(reply.errors, QStringList{"PIN locked.Please open PIN first!"});
  }
  EXPECT_FALSE(QFile::exists(File("out.vcf")));
}

TEST_F(ContactCommandsTest, BadFilesAndRequestsAreRefusedBeforeAnythingIsStored) {
  QFile file(File("bad.csv"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Name,Mobile\nA,1\nB,2\n\"C,3\n");
  file.close();
  const CommandReply bad = Run({"import", File("bad.csv")});
  EXPECT_EQ(bad.status, kCommandRefused);
  EXPECT_EQ(bad.errors.size(), 1);
  EXPECT_TRUE(bad.errors.first().contains(QStringLiteral("line 4"))) << bad.errors.first().toStdString();
  EXPECT_EQ(store_.Pc().Count(), 0) << "nothing half-written";

  // The remaining calls are each refused: a relative path with no caller's directory, an
  // unsupported .txt file, a missing file, --to given to export, the unknown source "sim" and the
  // unknown "copy" subcommand.
  EXPECT_EQ(Run({"import", QStringLiteral("relative.vcf")}).status, kCommandRefused)
      << "no caller's directory to read it against";
  EXPECT_EQ(Run({"import", File("x.txt")}).status, kCommandRefused);
  EXPECT_EQ(Run({"import", File("missing.vcf")}).status, kCommandRefused);
  EXPECT_EQ(Run({"export", File("a.vcf"), "--to", "uim"}).status, kCommandRefused);
  EXPECT_EQ(Run({"export", File("a.vcf"), "--from", "sim"}).status, kCommandRefused);
  EXPECT_EQ(Run({"copy"}).status, kCommandRefused);
}

// A relative name given with a caller's directory is resolved against that directory, for reading
// an import and for writing an export.
TEST_F(ContactCommandsTest, RelativeFileIsTheCallersFile) {
  QFile file(File("friends.csv"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Name,Mobile\nLi Lei,13800138000\n");
  file.close();
  EXPECT_EQ(Run({"import", QStringLiteral("friends.csv")}, app_.dir.path()).status, kCommandDone);
  EXPECT_EQ(store_.Pc().Count(), 1);
  EXPECT_EQ(Run({"export", QStringLiteral("out.vcf")}, app_.dir.path()).status, kCommandDone);
  EXPECT_TRUE(QFile::exists(File("out.vcf")));
}

}  // namespace
}  // namespace k2760
