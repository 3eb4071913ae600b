// The command line's link and --tray: what the desktop entry (`k2760 %u`) and the login start
// (`k2760 --tray`) run. A link is not a command name: it may come with the program's options and
// must be the last word.
#include <gtest/gtest.h>

#include "core/command_line.h"

namespace k2760 {
namespace {

TEST(DesktopCommandLine, ALinkIsTakenAsALinkNotACommand) {
  struct Case {
    QStringList arguments;
    const char* link;
    bool simulate;
  };
  const Case cases[] = {
      {{"k2760", "tel:+86 138-0013-8000"}, "tel:+86 138-0013-8000", false},
      {{"k2760", "SMS:10086?body=hi"}, "SMS:10086?body=hi", false},
      {{"k2760", "--simulate", "tel:10086"}, "tel:10086", true},
      // Checked later, where it is opened: the command line only recognises a scheme.
      {{"k2760", "tel:junk"}, "tel:junk", false},
      {{"k2760", "mailto:li@example.com"}, "mailto:li@example.com", false},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_EQ(line.link, QString::fromUtf8(c.link));
    EXPECT_TRUE(line.clientCommand.isEmpty());
    EXPECT_EQ(line.simulate, c.simulate);
  }
  // Other words stay commands.
  EXPECT_EQ(ParseCommandLine({"k2760", "telephone"}).clientCommand, QStringList{"telephone"});
  EXPECT_TRUE(ParseCommandLine({"k2760", "telephone"}).link.isEmpty());
  EXPECT_EQ(ParseCommandLine({"k2760", "open", "tel:1"}).clientCommand,
            (QStringList{"open", "tel:1"}));
}

TEST(DesktopCommandLine, NothingMayFollowALink) {
  const CommandLine line = ParseCommandLine({"k2760", "tel:10086", "status"});
  EXPECT_EQ(line.error, QStringLiteral("nothing may follow the link: status"));
}

TEST(DesktopCommandLine, TrayStartsAProgramRunNotACommand) {
  EXPECT_TRUE(ParseCommandLine({"k2760", "--tray"}).tray);
  EXPECT_TRUE(ParseCommandLine({"k2760", "--tray"}).error.isEmpty());
  EXPECT_FALSE(ParseCommandLine({"k2760"}).tray);
  EXPECT_EQ(ParseCommandLine({"k2760", "--tray", "status"}).error,
            QStringLiteral("--tray has no meaning with the command status"));
}

TEST(DesktopCommandLine, UsageNamesTheLinkAndTheTray) {
  const QString usage = CommandLineUsage({}, QStringLiteral("/run/user/1000/k2760/command.sock"));
  EXPECT_TRUE(usage.contains(QStringLiteral("[--tray]")));
  EXPECT_TRUE(usage.contains(QStringLiteral("tel:NUMBER or sms:NUMBER?body=TEXT")));
}

}  // namespace
}  // namespace k2760
