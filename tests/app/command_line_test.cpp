#include "core/command_line.h"

#include <gtest/gtest.h>

namespace k2760 {
namespace {

TEST(CommandLine, ParsesEveryOption) {
  const CommandLine line = ParseCommandLine(
      {"k2760", "--simulate", "--workdir", "/tmp/w", "--port=ttyUSB1", "--exit-when-ready"});
  EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
  EXPECT_TRUE(line.simulate);
  EXPECT_TRUE(line.exitWhenReady);
  EXPECT_FALSE(line.help);
  EXPECT_FALSE(line.version);
  EXPECT_EQ(line.workDir, QStringLiteral("/tmp/w"));
  EXPECT_EQ(line.port, QStringLiteral("ttyUSB1"));

  const CommandLine plain = ParseCommandLine({"k2760"});
  EXPECT_TRUE(plain.error.isEmpty());
  EXPECT_FALSE(plain.simulate);
  EXPECT_TRUE(plain.workDir.isEmpty());

  EXPECT_TRUE(ParseCommandLine({"k2760", "--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"k2760", "-h"}).help);
  EXPECT_TRUE(ParseCommandLine({"k2760", "--version"}).version);
  EXPECT_EQ(ParseCommandLine({"k2760", "--workdir=/a b"}).workDir, QStringLiteral("/a b"));
}

TEST(CommandLine, RejectsWhatItDoesNotKnow) {
  const QStringList bad[] = {
      {"k2760", "--bogus"},      {"k2760", "--workdir"},    {"k2760", "--port"},
      {"k2760", "--workdir="},   {"k2760", "extra"},        {"k2760", "--simulate", "-x"},
  };
  for (const QStringList& arguments : bad) {
    EXPECT_FALSE(ParseCommandLine(arguments).error.isEmpty()) << arguments.join(' ').toStdString();
  }
  EXPECT_TRUE(CommandLineUsage().contains(QStringLiteral("--exit-when-ready")));
}

}  // namespace
}  // namespace k2760
