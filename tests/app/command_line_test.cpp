/*
 * Checks ParseCommandLine and the usage text. Program options are accepted both as "--opt value"
 * and "--opt=value", and unknown or valueless options produce an error. The first plain word
 * starts a client command that takes every later word as its own. The usage names the command
 * socket and adds a note when XDG_RUNTIME_DIR is missing or relative.
 */
#include "core/command_line.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

namespace k2760 {
namespace {

TEST(CommandLine, ParsesEveryOption) {
  const CommandLine line = ParseCommandLine(
      {"k2760", "--simulate", "--workdir", "/tmp/w", "--port=ttyUSB1", "--exit-when-ready"});
  // The error text is streamed so that a failure shows why parsing refused.
  EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
  EXPECT_TRUE(line.simulate);
  EXPECT_TRUE(line.exitWhenReady);
  EXPECT_FALSE(line.help);
  EXPECT_FALSE(line.version);
  EXPECT_EQ(line.workDir, QStringLiteral("/tmp/w"));
  EXPECT_EQ(line.port, QStringLiteral("ttyUSB1"));

  // With no options at all, parsing succeeds and every flag and path keeps its empty default.
  const CommandLine plain = ParseCommandLine({"k2760"});
  EXPECT_TRUE(plain.error.isEmpty());
  EXPECT_FALSE(plain.simulate);
  EXPECT_TRUE(plain.workDir.isEmpty());

  EXPECT_TRUE(ParseCommandLine({"k2760", "--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"k2760", "-h"}).help);
  EXPECT_TRUE(ParseCommandLine({"k2760", "--version"}).version);
  // The "=" form keeps a space inside the value, since the whole word is one argument.
  EXPECT_EQ(ParseCommandLine({"k2760", "--workdir=/a b"}).workDir, QStringLiteral("/a b"));
}

TEST(CommandLine, RejectsWhatItDoesNotKnow) {
  // Each entry must produce a non-empty error: an unknown option, an option missing its value or
  // given an empty one, a program option combined with a client command, or an empty word.
  const QStringList bad[] = {
      {"k2760", "--bogus"},      {"k2760", "--workdir"},    {"k2760", "--port"},
      {"k2760", "--workdir="},   {"k2760", "--simulate", "-x"},
      // A client command starts no program run: the options that set one up make no sense.
      {"k2760", "--simulate", "status"},     {"k2760", "--workdir", "/w", "status"},
      {"k2760", "--port=ttyUSB0", "status"}, {"k2760", "--exit-when-ready", "status"},
      {"k2760", ""},
  };
  for (const QStringList& arguments : bad) {
    // The joined arguments are streamed so that a failing case can be told apart.
    EXPECT_FALSE(ParseCommandLine(arguments).error.isEmpty()) << arguments.join(' ').toStdString();
  }
}

TEST(CommandLine, FirstPlainWordStartsAClientCommand) {
  struct Case {
    QStringList arguments;
    QStringList command;
  };
  const Case cases[] = {
      {{"k2760", "status"}, {"status"}},
      // Everything after the name is the command's own, options of the program included.
      {{"k2760", "send", "5551234", "-"}, {"send", "5551234", "-"}},
      {{"k2760", "contacts", "export", "a.vcf", "--from", "uim"},
       {"contacts", "export", "a.vcf", "--from", "uim"}},
      {{"k2760", "send", "--simulate", "--help", "--workdir"},
       {"send", "--simulate", "--help", "--workdir"}},
      {{"k2760", "extra"}, {"extra"}},
      {{"k2760", "--simulate"}, {}},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_EQ(line.clientCommand, c.command) << c.arguments.join(' ').toStdString();
    // None of these cases sets help, because any "--help" after the command name belongs to the
    // command.
    EXPECT_FALSE(line.help);
  }
  // --help before the command is still the program's (main answers it first).
  const CommandLine help = ParseCommandLine({"k2760", "--help", "status"});
  EXPECT_TRUE(help.help);
  EXPECT_EQ(help.clientCommand, QStringList{"status"});
}

TEST(CommandLine, UsageListsTheCommandsAligned) {
  const std::vector<CommandUsage> commands = {
      {"status", "status", "print the state"},
      {"send", "send NUMBER[,NUMBER...] TEXT", "send a message"},
  };
  const QString socket = QStringLiteral("/run/user/7/k2760/command.sock");
  // The variable is set only for this scope, so the usage is built as if an absolute runtime
  // directory exists and carries no note.
  const testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/7");
  const QString usage = CommandLineUsage(commands, socket);
  EXPECT_TRUE(usage.contains(QStringLiteral("--exit-when-ready")));
  const qsizetype heading =
      usage.indexOf(QStringLiteral("Commands (handed to the running k2760):\n"));
  ASSERT_GE(heading, 0) << usage.toStdString();
  // Both descriptions start in the same column, two spaces past the longest synopsis, which is the
  // send line.
  EXPECT_TRUE(usage.contains(QStringLiteral("\n  status                        print the state\n")))
      << usage.toStdString();
  EXPECT_TRUE(usage.contains(QStringLiteral("\n  send NUMBER[,NUMBER...] TEXT  send a message\n")))
      << usage.toStdString();
  // The command lines must come after the heading, not merely appear somewhere in the text.
  EXPECT_GT(usage.indexOf(QStringLiteral("  status ")), heading);
  // The usage ends by naming the socket path it was given.
  EXPECT_TRUE(usage.endsWith(QStringLiteral("listens on %1.\n").arg(socket))) << usage.toStdString();
}

TEST(CommandLine, UsageNamesThePrivateFolderWithoutRuntimeDirectory) {
  const QString socket = QStringLiteral("/tmp/k2760-7/command.sock");
  {
    // With the variable given no value, the usage appends a note right after the socket path
    // saying it is not set.
    testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", QByteArray());
    const QString usage = CommandLineUsage({}, socket);
    EXPECT_TRUE(usage.contains(socket + QStringLiteral(" (XDG_RUNTIME_DIR is not set")))
        << usage.toStdString();
    EXPECT_FALSE(RuntimeDirectoryNote().isEmpty());
  }
  {
    // A relative path counts as no usable runtime directory too, so a note is still produced.
    testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "relative/run");
    EXPECT_FALSE(RuntimeDirectoryNote().isEmpty());
  }
  testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/7");
  // With an absolute runtime directory the note is empty, and the usage no longer mentions the
  // variable at all.
  EXPECT_TRUE(RuntimeDirectoryNote().isEmpty());
  EXPECT_FALSE(CommandLineUsage({}, socket).contains(QStringLiteral("XDG_RUNTIME_DIR")));
}

}  // namespace
}  // namespace k2760
