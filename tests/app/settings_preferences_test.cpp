// The preference pages' logic: the Individuality save against the card's keep flags (written
// only when changed, read back, the boxes following what the card holds), the thresholds'
// limits, the connection's warnings restarted; Basic info's area code and next-start language;
// Ring set's defaults under the data directory; and the settings file written all or nothing,
// with the file and the reason named when it cannot be.
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/feature_links.h"
#include "core/manual_clock.h"
#include "settings/basic_info.h"
#include "settings/individuality.h"
#include "settings/ring_settings.h"
#include "platform/suspend_command.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace k2760 {
namespace {

// Holds a fake card's two keep flags, the commands that should fail, whether writes are silently
// ignored, and a log of every command in order, with writes followed by their value.
struct KeepCard {
  int received = 1;
  int sent = 1;
  std::set<std::string> failing;  // "RECMSTS write", "SNDMSTS read", ...
  bool ignoresWrites = false;     // answers OK but keeps its value
  std::vector<std::string> sent_commands;
};

// Builds the handler for one flag: a nonzero set writes *io into value, and zero reads value into
// *io. Each call is logged before the failure check, so failed commands still appear. For example,
// writing 0 to RECMSTS logs "RECMSTS write 0"; if "RECMSTS write" is failing, the handler returns
// K2760_CARD_ERROR and value stays 1. It captures card and value by reference, so they must
// outlive the handler.
std::function<int32_t(int32_t*, int32_t)> Flag(KeepCard& card, const char* name, int& value) {
  return [&card, name, &value](int32_t* io, int32_t set) -> int32_t {
    const std::string command = std::string(name) + (set ? " write" : " read");
    card.sent_commands.push_back(set ? command + " " + std::to_string(*io) : command);
    if (card.failing.count(command)) return K2760_CARD_ERROR;
    if (set) {
      if (!card.ignoresWrites) value = *io;
    } else {
      *io = value;
    }
    return K2760_OK;
  };
}

// Counts warning restarts, so a test can check that a save restarted them once, or not at all when
// it was refused.
class CountingWarnings final : public UsageWarningControl {
 public:
  void RestartWarnings() override { ++restarts; }
  int restarts = 0;
};

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    card_.At_RECMSTS = Flag(keep_, "RECMSTS", keep_.received);
    card_.At_SNDMSTS = Flag(keep_, "SNDMSTS", keep_.sent);
    app_.settings.language = 1;
    app_.settings.settingsFile = app_.dir.filePath(QStringLiteral("config/settings.ini"));
    // Ready, so the card can be asked; the online case further down shows the flags are not asked
    // otherwise.
    app_.state.modemState = kModemReady;
  }

  // Saves the fields; the messages the user is told.
  std::vector<QString> Save(const IndividualityFields& fields) {
    // The callback is expected to run before SaveIndividuality returns; if it does not, the test
    // fails and an empty list comes back.
    std::optional<std::vector<QString>> told;
    SaveIndividuality(app_.context, &warnings_, fields,
                      [&](std::vector<QString> messages) { told = messages; });
    EXPECT_TRUE(told.has_value());
    return told.value_or(std::vector<QString>{});
  }

  IndividualityFields Shown() const {
    // The page as it would open: values from the settings, with the keep boxes taken from the
    // flags the state holds now.
    return LoadIndividuality(app_.settings, app_.state.keepReceived, app_.state.keepSent);
  }

  QString Stored(const char* key) const {
    // Reads the key from the file on disk rather than from app_.settings, so it shows what was
    // actually written.
    return QSettings(app_.settings.settingsFile, QSettings::IniFormat)
        .value(QLatin1String(key))
        .toString();
  }

  KeepCard keep_;
  CardLibrary card_;
  testing::LogicContext app_{card_, testing::ScriptedPrompter::Unscripted::kFail};
  CountingWarnings warnings_;
};

TEST_F(PreferencesTest, KeepFlagsAreWrittenOnlyWhenChangedAndTheBoxesFollowTheCard) {
  struct Case {
    const char* name;
    bool wantReceived, wantSent;
    std::set<std::string> failing;
    bool ignoresWrites;
    std::vector<std::string> expectedCommands;
    bool expectedReceived, expectedSent;
    bool expectedWarning;
  };
  // Only changed flags are written. Once anything changes, both flags are read back, and the state
  // follows what was read. A failed read leaves the state as it was. A refused write, an ignored
  // write or a failed read each give one warning.
  const Case cases[] = {
      {"nothing changed: the card is not asked", true, true, {}, false, {}, true, true, false},
      {"received off", false, true, {}, false,
       {"RECMSTS write 0", "RECMSTS read", "SNDMSTS read"}, false, true, false},
      {"both off", false, false, {}, false,
       {"RECMSTS write 0", "RECMSTS read", "SNDMSTS write 0", "SNDMSTS read"}, false, false, false},
      {"write refused: the box shows the card", false, true, {"RECMSTS write"}, false,
       {"RECMSTS write 0", "RECMSTS read", "SNDMSTS read"}, true, true, true},
      {"card answers OK but keeps its value", true, false, {}, true,
       {"RECMSTS read", "SNDMSTS write 0", "SNDMSTS read"}, true, true, true},
      {"read-back fails: the box keeps what it was", true, false, {"SNDMSTS read"}, false,
       {"RECMSTS read", "SNDMSTS write 0", "SNDMSTS read"}, true, true, true},
  };
  for (const Case& c : cases) {
    // Assigning a new KeepCard replaces the contents of the same object, so the references
    // captured by Flag in SetUp stay valid.
    keep_ = KeepCard{};
    keep_.failing = c.failing;
    keep_.ignoresWrites = c.ignoresWrites;
    app_.state.keepReceived = app_.state.keepSent = true;
    warnings_.restarts = 0;
    IndividualityFields fields = Shown();
    fields.keepReceived = c.wantReceived;
    fields.keepSent = c.wantSent;
    const std::vector<QString> told = Save(fields);
    EXPECT_EQ(keep_.sent_commands, c.expectedCommands) << c.name;
    EXPECT_EQ(app_.state.keepReceived, c.expectedReceived) << c.name;
    EXPECT_EQ(app_.state.keepSent, c.expectedSent) << c.name;
    EXPECT_EQ(told.size(), c.expectedWarning ? 1u : 0u) << c.name;
    // The warnings restart once per save, whether or not the card was asked.
    EXPECT_EQ(warnings_.restarts, 1) << c.name;
  }
}

TEST_F(PreferencesTest, ThresholdsAreStoredAndHeldAndTheWarningsCountFromNow) {
  IndividualityFields fields = Shown();
  // Boxes 0 to 4 are, in order: flower, time, total flower, monthly time and monthly flower, as
  // the checks below show. "007" is read as 7.
  fields.thresholds = {QStringLiteral("5"), QStringLiteral("30"), QStringLiteral(""),
                       QStringLiteral("999999"), QStringLiteral("007")};
  // Blanks at both ends are trimmed before the command is stored.
  fields.suspendCommand = QStringLiteral("  /usr/bin/true --sleep ");
  EXPECT_TRUE(Save(fields).empty());
  EXPECT_EQ(app_.settings.warningFlower, 5);
  EXPECT_EQ(app_.settings.warningTime, 30);
  EXPECT_EQ(app_.settings.warningTotalFlower, 0) << "an empty box is no warning";
  EXPECT_EQ(app_.settings.warningTimeMonthly, 999999);
  EXPECT_EQ(app_.settings.warningFlowerMonthly, 7);
  EXPECT_EQ(Stored("WARNING_TIME_MONTHLY"), "999999");
  EXPECT_EQ(Stored("SUSPEND_COMMAND"), "/usr/bin/true --sleep");
  EXPECT_EQ(warnings_.restarts, 1);
  // No flag changed, so the card is not asked.
  EXPECT_TRUE(keep_.sent_commands.empty());
}

TEST_F(PreferencesTest, BadThresholdsAndCommandsAreRefusedAndNothingChanges) {
  struct Case {
    int box;
    const char* typed;
  };
  // Each case puts one bad value in one box and also turns keepSent off, so the refused save must
  // leave that flag unasked too.
  const Case thresholds[] = {{0, "1000000"}, {1, "99999999999"}, {2, "-1"}, {3, "12a"}, {4, "1.5"}};
  for (const Case& c : thresholds) {
    IndividualityFields fields = Shown();
    fields.thresholds[c.box] = QString::fromLatin1(c.typed);
    fields.keepSent = false;
    const std::vector<QString> told = Save(fields);
    ASSERT_EQ(told.size(), 1u) << c.typed;
    EXPECT_TRUE(told.front().contains("0 to 999999")) << told.front().toStdString();
  }
  IndividualityFields longCommand = Shown();
  // One character over kMaxSettingLength is refused.
  longCommand.suspendCommand = QString(kMaxSettingLength + 1, u'x');
  EXPECT_EQ(Save(longCommand).size(), 1u);
  IndividualityFields control = Shown();
  // A line break in the command is refused.
  control.suspendCommand = QStringLiteral("run\nrm -rf");
  EXPECT_EQ(Save(control).size(), 1u);

  // A refused save writes no file, restarts no warnings and leaves the thresholds as they were.
  EXPECT_FALSE(QFile::exists(app_.settings.settingsFile));
  EXPECT_TRUE(keep_.sent_commands.empty());
  EXPECT_EQ(warnings_.restarts, 0);
  EXPECT_EQ(app_.settings.warningFlower, 0);
}

// While online, the flag change is dropped with one message, but the thresholds are still saved.
TEST_F(PreferencesTest, KeepFlagsWaitWhileTheCardCannotBeAsked) {
  app_.state.modemState = kModemOnline;
  IndividualityFields fields = Shown();
  fields.thresholds[0] = QStringLiteral("20");
  fields.keepReceived = false;
  const std::vector<QString> told = Save(fields);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told.front().contains("cannot be asked")) << told.front().toStdString();
  EXPECT_TRUE(app_.state.keepReceived);
  EXPECT_TRUE(keep_.sent_commands.empty());
  EXPECT_EQ(app_.settings.warningFlower, 20) << "the thresholds are saved all the same";
}

TEST_F(PreferencesTest, AFailedWriteNamesTheFileAndTheReasonAndLeavesTheFileWhole) {
  // A folder where the file should be: it can be neither read nor replaced.
  app_.settings.settingsFile = app_.dir.filePath(QStringLiteral("settings.ini"));
  ASSERT_TRUE(QDir(app_.dir.path()).mkdir(QStringLiteral("settings.ini")));
  IndividualityFields fields = Shown();
  fields.thresholds[1] = QStringLiteral("60");
  std::vector<QString> told = Save(fields);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told.front().contains(app_.settings.settingsFile)) << told.front().toStdString();
  EXPECT_TRUE(told.front().contains("cannot be read")) << told.front().toStdString();

  // A file where the folder should be.
  QFile blocker(app_.dir.filePath(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The path runs through a plain file, so its parent folders cannot be made.
  app_.settings.settingsFile = app_.dir.filePath(QStringLiteral("blocker/k2760/settings.ini"));
  told = Save(fields);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told.front().contains("cannot be created")) << told.front().toStdString();

  // An existing file is replaced whole: the other values stay.
  app_.settings.settingsFile = app_.dir.filePath(QStringLiteral("good/settings.ini"));
  ASSERT_TRUE(QDir(app_.dir.path()).mkdir(QStringLiteral("good")));
  // NET_KEY is not on this page, so it must survive the rewrite; the rewritten file is expected to
  // be owner-only, 0600.
  testing::WriteIniFile(app_.settings.settingsFile, {"NET_KEY=secret", "WARNING_TIME=1"});
  EXPECT_TRUE(Save(fields).empty());
  EXPECT_EQ(Stored("NET_KEY"), "secret");
  EXPECT_EQ(Stored("WARNING_TIME"), "60");
  EXPECT_EQ(testing::ModeOf(app_.settings.settingsFile), 0600);
}

TEST_F(PreferencesTest, ThresholdTextsAreDigitsUpToSixOfThem) {
  // A blank text means 0 and outer spaces are trimmed. A sign, a unit, full-width digits or seven
  // digits give no value: "1000000" is refused while "999999" passes.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"", 0},         {"  ", 0},          {"0", 0},          {"42", 42},
      {" 17 ", 17},    {"999999", 999999}, {"1000000", {}},   {"2147483648", {}},
      {"-5", {}},      {"+5", {}},         {"5MB", {}},       {"１２", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseThreshold(QString::fromUtf8(text)), expected) << text;
}

TEST_F(PreferencesTest, AreaCodeIsCutToNineAndTheLanguageWaitsForTheNextStart) {
  BasicInfoSaved saved =
      StoreBasicInfo(app_.settings, {QStringLiteral("010123456789"), 1}, std::nullopt);
  EXPECT_TRUE(saved.messages.empty()) << "the language did not change: no message";
  EXPECT_EQ(app_.settings.areaCode, "010123456");
  EXPECT_EQ(Stored("DDD"), "010123456");
  EXPECT_TRUE(Stored("LANGUAGE").isEmpty()) << "LANGUAGE is written only when changed";

  // A different language is stored for the next start and reported once, while the language in use
  // stays the same.
  saved = StoreBasicInfo(app_.settings, {QStringLiteral("0755"), 0}, std::nullopt);
  EXPECT_EQ(saved.messages,
            std::vector<QString>{"Next time you run this program,it will be changed the language."});
  EXPECT_EQ(Stored("LANGUAGE"), "0");
  EXPECT_EQ(app_.settings.language, 1) << "the language in use stays until the next start";
  EXPECT_EQ(saved.nextLanguage, 0);
  EXPECT_EQ(LoadBasicInfo(app_.settings, saved.nextLanguage).language, 0)
      << "the page shows the next one";

  // Passing the pending language back lets the page compare against it: choosing 1 again writes
  // LANGUAGE=1 without a message.
  saved = StoreBasicInfo(app_.settings, {QStringLiteral("0755"), 1}, saved.nextLanguage);
  EXPECT_TRUE(saved.messages.empty()) << "back to the language in use";
  EXPECT_EQ(Stored("LANGUAGE"), "1");
}

TEST_F(PreferencesTest, RingDefaultsLieUnderTheDataDirectoryAndSaveWritesSevenValues) {
  const RingFields defaults = DefaultRingFields(QStringLiteral("/data/k2760"));
  EXPECT_EQ(defaults.callVoice, "/data/k2760/wav/Marimba.wav");
  EXPECT_EQ(defaults.smsVoice, "/data/k2760/wav/notify.wav");
  EXPECT_FALSE(defaults.connectSound);
  EXPECT_TRUE(defaults.keySound);
  EXPECT_FALSE(defaults.hangUpSound);

  app_.settings.callVoice = QStringLiteral("/old/ring.wav");
  RingFields fields = LoadRingFields(app_.settings);
  fields.smsVoice = QStringLiteral("/new/sms.wav");
  fields.hangUpSound = true;
  // nullopt means the save went through.
  EXPECT_EQ(StoreRingFields(app_.settings, fields), std::nullopt);
  EXPECT_EQ(app_.settings.smsVoice, "/new/sms.wav") << "in use at once";
  // All seven keys are written whether or not they changed.
  for (const char* key : {"CALL_VALUE", "SMS_VALUE", "CALL_VOICE", "SMS_VOICE", "CONNECT_DECLARE",
                          "DISCONNECT_DECLARE", "DIAL_DECLARE"}) {
    EXPECT_FALSE(Stored(key).isEmpty()) << key;
  }
  EXPECT_EQ(Stored("DISCONNECT_DECLARE"), "1");

  fields.callVoice = QStringLiteral("/a/very/long/path/that/the/settings/file/cannot/keep.wav");
  // A path this long gets a refusal.
  EXPECT_TRUE(RingRefusal(fields, true).has_value());
}

TEST(SuspendCommand, RunsTheProgramWithItsArgumentsAndNoShell) {
  QTemporaryDir dir;
  // A shell would end the command at ";" and make two files; the program gets one argument.
  const QString marker = dir.filePath(QStringLiteral("slept; echo $HOME"));
  // The quotes keep the marker path together as one argument.
  EXPECT_TRUE(RunSuspendCommand(QStringLiteral("touch \"%1\"").arg(marker)));
  // The program runs on its own, so the test waits up to 5000 ms for the file to appear.
  EXPECT_TRUE(testing::SpinUntil([&] { return QFile::exists(marker); }, 5000));
  // An empty or all-blank command runs nothing and returns false.
  EXPECT_FALSE(RunSuspendCommand(QString()));
  EXPECT_FALSE(RunSuspendCommand(QStringLiteral("   ")));
}

}  // namespace
}  // namespace k2760
