// The login start (the XDG autostart entry) and the Desktop page's stored choices: the entry's
// Exec line survives any program path, a desktop's own "off" is read back, the notice style
// goes to the settings file, and a failed write leaves the record as it was.
#include "platform/desktop_autostart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app_test_support.h"
#include "core/app_settings.h"
#include "desktop/desktop_preferences.h"

namespace k2760 {
namespace {

using testing::ScopedEnvironment;

// Gives an empty string when the file cannot be opened, so the contains checks fail instead of
// erroring.
QString ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes the parent folders first; an ASSERT failing here ends only this helper.
void Write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(DesktopAutostart, ExecArgumentsAreEscapedAsTheEntryFormatWants) {
  struct Case {
    const char* argument;
    const char* written;  // as it stands in the file
  };
  // A plain path stays bare; a space or an apostrophe only needs quotes; `$`, `"` and a backslash
  // get a backslash inside the quotes, and that backslash is doubled again by the entry format's
  // own string escape, so one backslash becomes four; `%` is doubled without quoting; an empty
  // argument becomes "".
  const Case cases[] = {
      {"/usr/bin/k2760", "/usr/bin/k2760"},
      {"/opt/my apps/k2760", R"("/opt/my apps/k2760")"},
      {"/home/li/k$2760", R"("/home/li/k\\$2760")"},
      {R"(/home/li/a"b)", R"("/home/li/a\\"b")"},
      {R"(/home/li/back\slash)", R"("/home/li/back\\\\slash")"},
      {"/home/li/100%/k2760", "/home/li/100%%/k2760"},
      {"/home/li/it's", R"("/home/li/it's")"},
      {"", R"("")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.written))
        << c.argument;
  }
}

TEST(DesktopAutostart, TheEntryPassesTheValidatorForAnyProgramPath) {
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  // The test is skipped, not failed, when the validator is not installed.
  if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate missing (desktop-file-utils)";
  QTemporaryDir dir;
  // The second path holds a space, `$` and `%` at once.
  for (const char* program : {"/usr/bin/k2760", "/opt/my apps/k$ 100%/k2760"}) {
    const QString entry = dir.filePath(QStringLiteral("autostart/k2760.desktop"));
    // No value means success; a value carries the problem.
    ASSERT_FALSE(SetAutostart(entry, true, QString::fromUtf8(program)).has_value());
    QProcess validate;
    validate.start(validator, {entry});
    ASSERT_TRUE(validate.waitForFinished());
    EXPECT_EQ(validate.exitCode(), 0) << program << "\n" << validate.readAll().toStdString();
    EXPECT_TRUE(ReadAll(entry).contains(QStringLiteral(" --tray\n")));
  }
}

TEST(DesktopAutostart, OnWritesTheEntryOffRemovesIt) {
  QTemporaryDir dir;
  const QString entry = dir.filePath(QStringLiteral("config/autostart/k2760.desktop"));
  EXPECT_FALSE(AutostartEnabled(entry));
  ASSERT_FALSE(SetAutostart(entry, true, QStringLiteral("/usr/bin/k2760")).has_value());
  EXPECT_TRUE(AutostartEnabled(entry));
  EXPECT_TRUE(ReadAll(entry).contains(QStringLiteral("\nExec=/usr/bin/k2760 --tray\n")));
  ASSERT_FALSE(SetAutostart(entry, false, QStringLiteral("/usr/bin/k2760")).has_value());
  // Turning it off removes the file rather than marking it hidden.
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_FALSE(AutostartEnabled(entry));
  // Off when it is off already is no failure.
  EXPECT_FALSE(SetAutostart(entry, false, QStringLiteral("/usr/bin/k2760")).has_value());
}

TEST(DesktopAutostart, ADesktopsOwnOffSwitchIsReadBack) {
  QTemporaryDir dir;
  const QString entry = dir.filePath(QStringLiteral("k2760.desktop"));
  struct Case {
    QByteArray text;
    bool enabled;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nExec=k2760 --tray\n", true},
      {"[Desktop Entry]\nExec=k2760 --tray\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=k2760 --tray\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=k2760 --tray\nHidden=false\n", true},
      // Only the entry's own group counts.
      {"[Desktop Entry]\nExec=k2760\n[Desktop Action x]\nHidden=true\n", true},
  };
  for (const Case& c : cases) {
    Write(entry, c.text);
    EXPECT_EQ(AutostartEnabled(entry), c.enabled) << c.text.toStdString();
  }
}

TEST(DesktopAutostart, AFolderThatCannotBeMadeIsReported) {
  QTemporaryDir dir;
  // A file named autostart keeps the folder from being made.
  Write(dir.filePath(QStringLiteral("autostart")), "a file where the folder should be");
  const QString entry = dir.filePath(QStringLiteral("autostart/k2760.desktop"));
  const std::optional<QString> problem =
      SetAutostart(entry, true, QStringLiteral("/usr/bin/k2760"));
  ASSERT_TRUE(problem.has_value());
  // The problem names the folder that could not be made.
  EXPECT_TRUE(problem->contains(dir.filePath(QStringLiteral("autostart"))))
      << problem->toStdString();
}

TEST(DesktopAutostart, TheEntryLivesInTheConfigHome) {
  {
    // The braces end this first setting before the relative one below is made.
    const ScopedEnvironment config("XDG_CONFIG_HOME", "/home/li/conf");
    EXPECT_EQ(AutostartEntryPath(), QStringLiteral("/home/li/conf/autostart/k2760.desktop"));
  }
  // A relative value names no folder.
  const ScopedEnvironment config("XDG_CONFIG_HOME", "conf");
  EXPECT_EQ(AutostartEntryPath(),
            QDir::home().filePath(QStringLiteral(".config/autostart/k2760.desktop")));
}

TEST(DesktopPreferences, StyleAndLoginStartAreStoredAndReadBack) {
  QTemporaryDir dir;
  AppSettings settings;
  settings.settingsFile = dir.filePath(QStringLiteral("k2760/settings.ini"));
  const QString entry = dir.filePath(QStringLiteral("autostart/k2760.desktop"));
  // With no settings file and no entry, the default style and "no login start" are read.
  EXPECT_EQ(LoadDesktopPreferences(settings, entry).notices, kDefaultNoticeStyle);
  EXPECT_FALSE(LoadDesktopPreferences(settings, entry).startInTray);

  ASSERT_FALSE(StoreDesktopPreferences(settings, {true, NoticeStyle::kDesktop}, entry,
                                       QStringLiteral("/usr/bin/k2760"))
                   .has_value());
  // kDesktop is stored as "1" under NOTICE_STYLE.
  EXPECT_EQ(QSettings(settings.settingsFile, QSettings::IniFormat).value("NOTICE_STYLE").toString(),
            QStringLiteral("1"));
  EXPECT_TRUE(QFile::exists(entry));
  const DesktopPreferences back = LoadDesktopPreferences(settings, entry);
  EXPECT_TRUE(back.startInTray);
  EXPECT_EQ(back.notices, NoticeStyle::kDesktop);

  ASSERT_FALSE(StoreDesktopPreferences(settings, {false, NoticeStyle::kOwn}, entry,
                                       QStringLiteral("/usr/bin/k2760"))
                   .has_value());
  EXPECT_FALSE(QFile::exists(entry));
  // The in-memory settings take the new style too.
  EXPECT_EQ(settings.noticeStyle, static_cast<int>(NoticeStyle::kOwn));
}

TEST(DesktopPreferences, AFailedWriteKeepsTheOldStyleAndSaysWhy) {
  QTemporaryDir dir;
  // A file where the settings folder belongs makes the settings file unwritable.
  Write(dir.filePath(QStringLiteral("blocked")), "a file where the settings folder should be");
  AppSettings settings;
  settings.language = 1;
  settings.settingsFile = dir.filePath(QStringLiteral("blocked/settings.ini"));
  const QString entry = dir.filePath(QStringLiteral("autostart/k2760.desktop"));
  const std::optional<QString> problem = StoreDesktopPreferences(
      settings, {true, NoticeStyle::kOwn}, entry, QStringLiteral("/usr/bin/k2760"));
  ASSERT_TRUE(problem.has_value());
  // The message names the settings file by its full path.
  EXPECT_EQ(*problem,
            QStringLiteral("The settings file %1 cannot be written.").arg(settings.settingsFile));
  // The in-memory style stays at the default, not the asked kOwn.
  EXPECT_EQ(settings.noticeStyle, static_cast<int>(kDefaultNoticeStyle));
  // Nothing half done: the login start was not switched on either.
  EXPECT_FALSE(QFile::exists(entry));
}

}  // namespace
}  // namespace k2760
