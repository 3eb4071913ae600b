/*
 * Tests loading and saving the program's settings. Each test gets a temporary folder holding a
 * work directory, where LoadIniSwitches reads tarvo.ini, and a settings file under config. The
 * Load helper reads the switches first, then calls LoadSettings with a stubbed discovery and keeps
 * in facts_ what was found. The cases pin down the defaults, how a discovered or named port
 * outranks the stored serial values, length and blank rules, number parsing, clamping, and the
 * private file and folder modes expected on load and save.
 */
#include "core/app_settings.h"
#include "core/run_facts.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <climits>

namespace k2760 {
namespace {

using testing::ModeOf;

using testing::WriteIniFile;

class SettingsTest : public ::testing::Test {
 protected:
  QString SettingsFile() const { return dir_.filePath(QStringLiteral("config/settings.ini")); }
  QString WorkDir() const { return dir_.filePath(QStringLiteral("work")); }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir().mkpath(WorkDir());
    // Both folders exist before each test, but the settings file itself does not.
    QDir().mkpath(QFileInfo(SettingsFile()).path());
  }

  // Loads with an optional discovered card; what was found goes to facts_.
  AppSettings Load(std::optional<DiscoveredCard> discovered = std::nullopt,
                   const QString& file = QString()) {
    AppSettings settings;
    // The switches are loaded before LoadSettings, which is expected to leave them as they are.
    LoadIniSwitches(settings, WorkDir());
    SettingsSources sources;
    sources.workDir = WorkDir();
    sources.settingsFile = file.isEmpty() ? SettingsFile() : file;
    // The lambda captures its own copy, so discovery returns exactly what the caller passed.
    sources.discover = [discovered] { return discovered; };
    // Reset on each load, so facts from an earlier Load do not linger.
    facts_ = RunFacts{};
    EXPECT_EQ(LoadSettings(settings, sources, facts_), 1);
    return settings;
  }

  QTemporaryDir dir_;
  RunFacts facts_;
};

TEST_F(SettingsTest, WithoutSettingsFileEveryValueHasItsDefault) {
  const AppSettings s = Load();
  EXPECT_EQ(s.language, 0);
  EXPECT_FALSE(s.English());
  EXPECT_EQ(s.resendTimes, 3);
  EXPECT_EQ(s.maxCmdTimeMs, 50000);
  EXPECT_EQ(s.baudRate, 230400);
  EXPECT_EQ(s.byteSize, 8);
  EXPECT_EQ(s.stopBits, 1);
  EXPECT_EQ(s.parity, 0);
  EXPECT_EQ(s.port, QString());
  EXPECT_EQ(s.isp, QStringLiteral("#777"));
  EXPECT_EQ(s.netUser, QStringLiteral("vemo"));
  EXPECT_EQ(s.netKey, QStringLiteral("vemo"));
  EXPECT_FALSE(s.homePage.isEmpty());
  EXPECT_EQ(s.spc, QStringLiteral("315372"));
  EXPECT_EQ(s.dialDeclare, 1);
  EXPECT_EQ(s.connectDeclare, 0);
  EXPECT_EQ(s.disconnectDeclare, 0);
  EXPECT_EQ(s.callValue, 5);
  EXPECT_EQ(s.smsValue, 5);
  EXPECT_EQ(s.sleepSec, 180);
  EXPECT_EQ(s.dispSmallWindow, 1);
  EXPECT_EQ(s.smsSaveDay, 90);
  EXPECT_FLOAT_EQ(s.netTip, 0.0f);
  EXPECT_EQ(s.callVoice, QDir(WorkDir()).filePath(QStringLiteral("wav/Marimba.wav")));
  EXPECT_EQ(s.smsVoice, QDir(WorkDir()).filePath(QStringLiteral("wav/notify.wav")));
  EXPECT_EQ(facts_.DialSoundPath(), QDir(WorkDir()).filePath(QStringLiteral("wav/dial.wav")));
  EXPECT_EQ(s.bMem, 1);
  EXPECT_EQ(s.iSec, 5);
  EXPECT_EQ(facts_.workDir, WorkDir());
  EXPECT_FALSE(facts_.cardFound);
}

// With a discovered card, the stored serial line values are ignored and the defaults are used.
// Without one, the stored values apply.
TEST_F(SettingsTest, DiscoveredPortWinsOverStoredSerialValues) {
  WriteIniFile(SettingsFile(), {"PORT=ttyS9", "BAUDRATE=9600", "OCT=7", "STOPBIT=2", "PARITY=1",
                                "LANGUAGE=1"});
  const AppSettings found = Load(DiscoveredCard{"/dev/ttyUSB3", "Tarvo-K2760 Wireless modem"});
  EXPECT_TRUE(facts_.cardFound);
  EXPECT_EQ(facts_.cardPort, QStringLiteral("/dev/ttyUSB3"));
  EXPECT_EQ(facts_.cardName, QStringLiteral("Tarvo-K2760 Wireless modem"));
  EXPECT_EQ(found.port, QString()) << "the stored PORT is left as the user set it";
  EXPECT_EQ(found.baudRate, 230400);
  EXPECT_EQ(found.byteSize, 8);
  EXPECT_EQ(found.stopBits, 1);
  EXPECT_EQ(found.parity, 0);
  EXPECT_EQ(found.language, 1);  // the other values are read all the same

  const AppSettings notFound = Load();
  EXPECT_EQ(facts_.cardPort, QStringLiteral("ttyS9"));
  EXPECT_EQ(notFound.baudRate, 9600);
  EXPECT_EQ(notFound.byteSize, 7);
  EXPECT_EQ(notFound.stopBits, 2);
  EXPECT_EQ(notFound.parity, 1);
  // A port the user stored stands for the card when discovery finds none.
  EXPECT_TRUE(facts_.cardFound);
}

// A port given by name skips discovery altogether, and the serial values fall back to their
// defaults: BAUDRATE 9600 is stored, but 230400 is used.
TEST_F(SettingsTest, NamedPortSkipsDiscoveryAndStoredPort) {
  WriteIniFile(SettingsFile(), {"PORT=ttyS9", "BAUDRATE=9600"});
  AppSettings settings;
  SettingsSources sources;
  sources.workDir = WorkDir();
  sources.settingsFile = SettingsFile();
  bool discoveryRan = false;
  sources.discover = [&] {
    discoveryRan = true;
    return std::optional<DiscoveredCard>();
  };
  sources.namedPort = QStringLiteral("/dev/pts/7");
  RunFacts facts;
  LoadSettings(settings, sources, facts);
  EXPECT_FALSE(discoveryRan);
  EXPECT_TRUE(facts.cardFound);
  EXPECT_EQ(facts.cardPort, QStringLiteral("/dev/pts/7"));
  EXPECT_EQ(settings.baudRate, 230400);
}

TEST_F(SettingsTest, ValuesLongerThan49CharactersKeepTheirDefault) {
  const QString chars49(49, QLatin1Char('a'));
  const QString chars50(50, QLatin1Char('b'));
  // A 50-digit number is refused for its length, so SLEEP_SEC keeps 180.
  const QString number50 = QStringLiteral("7") + QString(49, QLatin1Char('0'));
  WriteIniFile(SettingsFile(), {"DDD=" + chars49, "ISP=" + chars50, "NET_USER=" + chars50,
                                "SLEEP_SEC=" + number50, "NET_KEY=\u7f51\u7edc\u5bc6\u7801"});
  const AppSettings s = Load();
  EXPECT_EQ(s.areaCode, chars49);
  EXPECT_EQ(s.isp, QStringLiteral("#777"));
  EXPECT_EQ(s.netUser, QStringLiteral("vemo"));
  EXPECT_EQ(s.sleepSec, 180);
  EXPECT_EQ(s.netKey, QStringLiteral("\u7f51\u7edc\u5bc6\u7801"));
}

// Quoted values keep their inner text. Trailing blanks and tabs are cut, leading blanks are kept,
// and an all-blank value becomes empty.
TEST_F(SettingsTest, TrailingBlanksAreRemovedAndBlanksOnlyBecomesEmpty) {
  WriteIniFile(SettingsFile(), {"PORT=\"ttyUSB0   \"", "DDD=\"     \"", "NET_KEY=\"  pass word  \"",
                                "TCP_IP=\"10.0.0.1\t\""});
  const AppSettings s = Load();
  EXPECT_EQ(s.port, QStringLiteral("ttyUSB0"));
  EXPECT_EQ(s.areaCode, QString());
  EXPECT_EQ(s.netKey, QStringLiteral("  pass word"));
  EXPECT_EQ(s.tcpIp, QStringLiteral("10.0.0.1"));
}

TEST_F(SettingsTest, NumbersAreParsedLikeDecimalText) {
  struct Case {
    const char* stored;
    int expected;
  };
  // Numbers use leading blanks, an optional sign and leading digits, stopping at the first other
  // character. No digits give 0, and overflow is capped at INT_MAX. For example, "12abc" gives 12
  // and "x" gives 0.
  const Case cases[] = {{"1", 1}, {"x", 0}, {"12abc", 12}, {" 7", 7}, {"-4", -4}, {"+3", 3},
                        {"", 0}, {"99999999999", INT_MAX}};
  int n = 0;
  for (const Case& c : cases) {
    // One file per case: QSettings caches a file it has read.
    const QString file = dir_.filePath(QStringLiteral("numbers%1.ini").arg(++n));
    WriteIniFile(file, {QStringLiteral("LANGUAGE=\"%1\"").arg(QLatin1String(c.stored))});
    EXPECT_EQ(Load(std::nullopt, file).language, c.expected) << c.stored;
  }
  // Floats are read the same way, so "1.25yuan" gives 1.25.
  WriteIniFile(SettingsFile(), {"NETTIP=0.005", "NETTIP_CUSTOM=1.25yuan", "WARNING_TIME=30"});
  const AppSettings s = Load();
  EXPECT_FLOAT_EQ(s.netTip, 0.005f);
  EXPECT_FLOAT_EQ(s.netTipCustom, 1.25f);
  EXPECT_EQ(s.warningTime, 30);
}

TEST_F(SettingsTest, TextWithCommasIsKeptWhole) {
  // Unquoted commas split a QSettings INI value into a list, so the loader must join it back into
  // one string.
  WriteIniFile(SettingsFile(), {"UNICOM=http://example.com/a,b"});
  EXPECT_EQ(Load().homePage, QStringLiteral("http://example.com/a,b"));
}

TEST_F(SettingsTest, IniSwitchesAreReadAndISecClamped) {
  struct Case {
    const char* stored;
    int expected;
  };
  // An iSec below 5 or not a number becomes 5, and one above 600 becomes 600; values from 5 to 600
  // pass as they are.
  const Case cases[] = {{"0", 5}, {"-20", 5}, {"4", 5}, {"5", 5}, {"42", 42}, {"600", 600},
                        {"601", 600}, {"junk", 5}};
  int n = 0;
  for (const Case& c : cases) {
    // One working directory per case: QSettings caches a file it has read.
    const QString workDir = dir_.filePath(QStringLiteral("switches%1").arg(++n));
    QDir().mkpath(workDir);
    QFile file(QDir(workDir).filePath(QStringLiteral("tarvo.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("[CTRL]\nbMem=0\niSec=") + c.stored + "\n");
    file.close();
    AppSettings s;
    EXPECT_EQ(LoadIniSwitches(s, workDir), 1);
    EXPECT_EQ(s.iSec, c.expected) << c.stored;
    EXPECT_EQ(s.bMem, 0);
  }
  AppSettings s;
  // The shared work directory has no tarvo.ini, so bMem 1 and iSec 5 are the defaults.
  LoadIniSwitches(s, WorkDir());
  EXPECT_EQ(s.bMem, 1);
  EXPECT_EQ(s.iSec, 5);
  // The settings loader keeps the switches.
  s.iSec = 77;
  SettingsSources sources;
  sources.workDir = WorkDir();
  sources.settingsFile = SettingsFile();
  RunFacts facts;
  LoadSettings(s, sources, facts);
  EXPECT_EQ(s.iSec, 77);
}

TEST_F(SettingsTest, SavedValueCreatesAPrivateFileAndIsReadBack) {
  ASSERT_FALSE(QFileInfo::exists(SettingsFile()));
  AppSettings settings = Load();
  settings.language = 1;
  settings.netKey = QStringLiteral("s3cret, with comma");
  settings.netTip = 0.005f;
  EXPECT_TRUE(SaveSetting(settings, QStringLiteral("LANGUAGE")));
  EXPECT_TRUE(SaveSetting(settings, QStringLiteral("NET_KEY")));
  EXPECT_TRUE(SaveSetting(settings, QStringLiteral("NETTIP")));
  // An unknown key is refused.
  EXPECT_FALSE(SaveSetting(settings, QStringLiteral("NO_SUCH_VALUE")));

  struct stat info {};
  ASSERT_EQ(stat(SettingsFile().toUtf8().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const AppSettings reloaded = Load();
  EXPECT_EQ(reloaded.language, 1);
  EXPECT_EQ(reloaded.netKey, QStringLiteral("s3cret, with comma"));
  EXPECT_FLOAT_EQ(reloaded.netTip, 0.005f);
  // The reload sees only the saved values, with everything else at its default.
  EXPECT_EQ(reloaded.isp, QStringLiteral("#777"));  // only the saved values are in the file
}

TEST_F(SettingsTest, SettingsFileOpenToOthersIsMadePrivateWhenLoaded) {
  struct Case {
    mode_t stored;
    int expected;
    bool reported;
  };
  // Any group or other permission bit is cleared to 0600 with one stderr line. 0600 and 0400 have
  // no such bits and are left alone without a line.
  const Case cases[] = {{0644, 0600, true},  {0640, 0600, true},  {0604, 0600, true},
                        {0620, 0600, true},  {0666, 0600, true},  {0600, 0600, false},
                        {0400, 0400, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stored mode " << std::oct << c.stored);
    // One file per case: QSettings caches a file it has read.
    const QString file = dir_.filePath(QStringLiteral("modes%1.ini").arg(++n));
    WriteIniFile(file, {"LANGUAGE=1", "NET_KEY=s3cret"});
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), c.stored), 0);

    ::testing::internal::CaptureStderr();
    const AppSettings s = Load(std::nullopt, file);
    const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(ModeOf(file), c.expected);
    EXPECT_EQ(s.netKey, QStringLiteral("s3cret")) << "the values are read all the same";
    if (c.reported) {
      EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
      EXPECT_TRUE(errors.startsWith(QStringLiteral("k2760: settings file ") + file))
          << errors.toStdString();
      EXPECT_TRUE(errors.contains(QStringLiteral("now 0600"))) << errors.toStdString();
    } else {
      EXPECT_EQ(errors, QString());
    }
  }
}

TEST_F(SettingsTest, CommandTimeoutOutsideItsLimitsFallsBackToTheDefault) {
  struct Case {
    const char* stored;  // nullptr: not in the file
    int expected;
    bool reported;
  };
  // MaxCmdTimems must lie between 1000 and 120000. Anything else, junk included, falls back to
  // 50000 with one stderr line, while a missing key stays silent.
  const Case cases[] = {{"0", 50000, true},      {"-1", 50000, true},  {"-50000", 50000, true},
                        {"2147483647", 50000, true}, {"99999999999", 50000, true},
                        {"999", 50000, true},    {"120001", 50000, true}, {"junk", 50000, true},
                        {"1000", 1000, false},   {"120000", 120000, false},
                        {"7000", 7000, false},   {nullptr, 50000, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "missing");
    const QString file = dir_.filePath(QStringLiteral("timeout%1.ini").arg(++n));
    WriteIniFile(file, c.stored != nullptr
                           ? QStringList{QStringLiteral("MaxCmdTimems=\"%1\"").arg(c.stored)}
                           : QStringList{QStringLiteral("LANGUAGE=1")});
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0600), 0);  // no line about the mode
    AppSettings settings;
    RunFacts facts;
    SettingsSources sources;
    sources.workDir = WorkDir();
    sources.settingsFile = file;

    ::testing::internal::CaptureStderr();
    LoadSettings(settings, sources, facts);
    const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(settings.maxCmdTimeMs, c.expected);
    if (c.reported) {
      EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
      EXPECT_TRUE(errors.startsWith(QStringLiteral("k2760: MaxCmdTimems ")))
          << errors.toStdString();
      EXPECT_TRUE(errors.contains(QStringLiteral("using 50000"))) << errors.toStdString();
    } else {
      EXPECT_EQ(errors, QString());
    }
  }
}

TEST_F(SettingsTest, FirstSaveMakesAPrivateFolder) {
  // A 022 umask alone would give 0755 folders, so the 0700 expected below must come from the save.
  // The mask is restored before any assertion, so a failure cannot leave it changed.
  const mode_t oldMask = umask(022);
  AppSettings settings = Load();
  settings.settingsFile = dir_.filePath(QStringLiteral("new-config/k2760/settings.ini"));
  settings.language = 1;
  const bool saved = SaveSetting(settings, QStringLiteral("LANGUAGE"));
  umask(oldMask);
  ASSERT_TRUE(saved);
  EXPECT_EQ(ModeOf(dir_.filePath(QStringLiteral("new-config"))), 0700);
  EXPECT_EQ(ModeOf(dir_.filePath(QStringLiteral("new-config/k2760"))), 0700);
  EXPECT_EQ(ModeOf(settings.settingsFile), 0600);
}

}  // namespace
}  // namespace k2760
