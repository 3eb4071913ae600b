#include "core/app_context.h"
#include "core/app_startup.h"
#include "core/card_library.h"
#include "core/card_startup.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace k2760 {
namespace {

using testing::ScopedEnvironment;
using testing::ScriptedPrompter;
using testing::SimulatedCardRoot;
using testing::WriteIniFile;

// Start-up against the simulated card on a pty, through the real library. The answer timeout is
// short so that a silent card costs little real time; the probe pauses go through the test clock.
class AppStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    options_.commandLine.workDir = dir_.filePath(QStringLiteral("work"));
    options_.settingsFile = dir_.filePath(QStringLiteral("settings.ini"));
    options_.lockFile = dir_.filePath(QStringLiteral("k2760.lock"));
    WriteSettings({});
  }

  void TearDown() override {
    startup_.reset();
    database_.Close();
    ProgramCardLibrary().ClosePort();
  }

  void WriteSettings(QStringList lines) {
    lines << QStringLiteral("MaxCmdTimems=300") << QStringLiteral("LANGUAGE=%1").arg(language_);
    WriteIniFile(options_.settingsFile, lines);
  }

  void UseEnglish(bool english) {
    language_ = english ? 1 : 0;
    WriteSettings({});
  }

  AppStartup::Outcome Run() {
    startup_ = std::make_unique<AppStartup>(context_);
    return startup_->Run(options_);
  }

  QTemporaryDir dir_;
  int language_ = 1;
  StartupOptions options_;
  AppSettings settings_;
  AppState state_;
  Database database_;
  ManualClock clock_;
  ScriptedPrompter prompter_;
  AppContext context_{settings_, state_, database_, ProgramCardLibrary(), clock_, prompter_};
  std::unique_ptr<AppStartup> startup_;
};

TEST_F(AppStartupTest, UimStatusDecidesModemState) {
  struct Case {
    int uim;
    bool english;
    AppStartup::Outcome outcome;
    int modemState;
    const char* message;  // nullptr: none
  };
  const Case cases[] = {
      {0, true, AppStartup::Outcome::OpenWindow, kModemReady, nullptr},
      {1, true, AppStartup::Outcome::Exit, kModemPinNeeded, "Insert UIM card!"},
      {1, false, AppStartup::Outcome::Exit, kModemPinNeeded, "请插入UIM卡!"},
      {2, true, AppStartup::Outcome::OpenWindow, kModemReady, nullptr},
      {3, true, AppStartup::Outcome::OpenWindow, kModemPinNeeded,
       "Invalid!Please press the PIN to unlock"},
      {4, true, AppStartup::Outcome::OpenWindow, kModemPukNeeded, nullptr},
      {5, true, AppStartup::Outcome::OpenWindow, kModemPinNeeded,
       "The UIM card has been locked forever and can't be used anymore."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "UIM status " << c.uim << (c.english ? " en" : " zh"));
    SimulatedCardRoot card;
    ASSERT_TRUE(card.Start());
    ASSERT_EQ(card.Control("uim " + std::to_string(c.uim)).rfind("OK", 0), 0u);
    UseEnglish(c.english);
    prompter_.messages.clear();
    state_.modemState = kModemUnknown;
    state_.exitRequested = true;

    EXPECT_EQ(Run(), c.outcome);
    EXPECT_EQ(state_.modemState, c.modemState);
    EXPECT_EQ(prompter_.messages,
              c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    EXPECT_EQ(settings_.port, card.Root() + "/dev/ttyK2760");
    if (c.outcome == AppStartup::Outcome::OpenWindow) {
      EXPECT_FALSE(state_.exitRequested);
      EXPECT_TRUE(database_.IsOpen());
      EXPECT_EQ(settings_.baudRate, 115200);
    } else {
      EXPECT_EQ(startup_->ExitCode(), 1);
      EXPECT_EQ(ProgramCardLibrary().At(), K2760_PORT_CLOSED) << "a failed start closes the port";
    }
    TearDown();
  }
}

TEST_F(AppStartupTest, CardThatNeedsTwoProbesStarts) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  card.Control("silent on");
  // The card wakes up during the pause after the first probe.
  auto wake = clock_.CreateTimer();
  wake->StartSingleShot(250, [&] { card.Control("silent off"); });

  EXPECT_EQ(Run(), AppStartup::Outcome::OpenWindow);
  EXPECT_EQ(state_.modemState, kModemReady);
  EXPECT_TRUE(prompter_.messages.isEmpty());
  EXPECT_EQ(clock_.TotalWaited(), 500);
}

TEST_F(AppStartupTest, CardThatNeverAnswersFailsAfterFourProbes) {
  for (bool english : {true, false}) {
    SimulatedCardRoot card;
    ASSERT_TRUE(card.Start());
    card.Control("silent on");
    UseEnglish(english);
    prompter_.messages.clear();
    const std::int64_t waitedBefore = clock_.TotalWaited();

    EXPECT_EQ(Run(), AppStartup::Outcome::Exit);
    EXPECT_EQ(state_.modemState, kModemNoCard);
    EXPECT_EQ(prompter_.messages,
              QStringList{english ? QStringLiteral("Initialization false.Please try later on!")
                                  : QStringLiteral("初始化失败!请稍后再试.")});
    EXPECT_EQ(clock_.TotalWaited() - waitedBefore, 3 * 500);
    TearDown();
  }
}

TEST_F(AppStartupTest, StartupSequenceCountsItsProbes) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  const CardLibrary& library = ProgramCardLibrary();
  const int32_t params[2] = {3, 300};
  library.InitComParam(params);
  ASSERT_EQ(library.InitPort(card.PortPath().toUtf8().constData(), 115200, 8, 1, 0), 1);
  card.Control("silent on");
  auto wake = clock_.CreateTimer();
  wake->StartSingleShot(900, [&] { card.Control("silent off"); });
  card.Control("signal 97");
  card.Control("sms 13800138000 hello");
  card.Control("sms 13800138001 again");

  const CardStartupResult result = RunCardStartup(library, clock_);
  EXPECT_EQ(result.result, 1);
  EXPECT_EQ(result.probes, 3);
  EXPECT_EQ(result.signal, 97);
  EXPECT_EQ(result.storedMessages, 2);
  EXPECT_EQ(clock_.TotalWaited(), 1000);
}

TEST_F(AppStartupTest, MissingCardIsReported) {
  QTemporaryDir emptyRoot;
  ScopedEnvironment sysroot("K2760_SYSROOT", emptyRoot.path().toUtf8());
  for (bool english : {true, false}) {
    UseEnglish(english);
    prompter_.messages.clear();
    EXPECT_EQ(Run(), AppStartup::Outcome::Exit);
    EXPECT_EQ(state_.modemState, kModemNoCard);
    EXPECT_EQ(prompter_.messages, QStringList{english ? QStringLiteral("Can not find Wireless modem!")
                                                      : QStringLiteral("找不到上网卡.")});
    TearDown();
  }
}

TEST_F(AppStartupTest, PortThatCannotBeOpenedIsReportedAsMissingCard) {
  QTemporaryDir emptyRoot;
  ScopedEnvironment sysroot("K2760_SYSROOT", emptyRoot.path().toUtf8());
  options_.commandLine.port = dir_.filePath(QStringLiteral("no-such-tty"));
  EXPECT_EQ(Run(), AppStartup::Outcome::Exit);
  EXPECT_EQ(state_.modemState, kModemNoCard);
  EXPECT_EQ(prompter_.messages, QStringList{"Can not find Wireless modem!"});
}

TEST_F(AppStartupTest, NamedPortIsUsedWithoutDiscovery) {
  QTemporaryDir emptyRoot;
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  ScopedEnvironment sysroot("K2760_SYSROOT", emptyRoot.path().toUtf8());  // discovery would fail
  options_.commandLine.port = card.PortPath();
  EXPECT_EQ(Run(), AppStartup::Outcome::OpenWindow);
  EXPECT_EQ(settings_.port, card.PortPath());
}

TEST_F(AppStartupTest, UnopenableDatabaseIsReported) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  QDir().mkpath(options_.commandLine.workDir);
  {
    QFile garbage(QDir(options_.commandLine.workDir).filePath(QStringLiteral("k2760.db")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, '\x5a'));
  }
  for (bool english : {true, false}) {
    UseEnglish(english);
    prompter_.messages.clear();
    EXPECT_EQ(Run(), AppStartup::Outcome::Exit);
    EXPECT_EQ(state_.modemState, kModemUnknown);
    EXPECT_EQ(prompter_.messages, QStringList{english ? QStringLiteral("Can not open DataBase!")
                                                      : QStringLiteral("打开数据库失败!")});
    TearDown();
  }
}

TEST_F(AppStartupTest, FirstStartCreatesTheWorkingDirectoryAndReadsWaitingMessages) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  card.Control("sms 13800138000 first");
  card.Control("sms 13800138001 it's the second");
  ASSERT_FALSE(QFileInfo::exists(options_.commandLine.workDir));

  EXPECT_EQ(Run(), AppStartup::Outcome::OpenWindow);
  const QDir work(options_.commandLine.workDir);
  EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("k2760.db"))));
  EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("wav/notify.wav"))));
  EXPECT_EQ(settings_.workDir, options_.commandLine.workDir);
  EXPECT_EQ(state_.unreadCount, 2);
  std::unique_ptr<Recordset> rows =
      database_.Query("SELECT cTel,cContent,iOperateType FROM SmsLog ORDER BY id");
  QStringList stored;
  for (; rows && !rows->IsEof(); rows->MoveNext()) stored << rows->GetRow(3).join('|');
  EXPECT_EQ(stored, (QStringList{"13800138000|first|2", "13800138001|it's the second|2"}));
  int32_t left = -1;
  ASSERT_EQ(ProgramCardLibrary().At_RECMSCNT(&left), 1);
  EXPECT_EQ(left, 0);
}

TEST_F(AppStartupTest, SecondCopyEndsWithoutAWord) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  ASSERT_EQ(Run(), AppStartup::Outcome::OpenWindow);
  const int stateBefore = state_.modemState;

  AppSettings otherSettings;
  AppState otherState;
  Database otherDatabase;
  AppContext other{otherSettings, otherState, otherDatabase, ProgramCardLibrary(), clock_, prompter_};
  AppStartup second(other);
  EXPECT_EQ(second.Run(options_), AppStartup::Outcome::Exit);
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_TRUE(prompter_.messages.isEmpty());
  EXPECT_EQ(state_.modemState, stateBefore);
  EXPECT_EQ(ProgramCardLibrary().At(), K2760_OK) << "the first copy keeps its port";
}

TEST_F(AppStartupTest, CardPulledOutWhileIdleEndsTheProgram) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  ASSERT_EQ(card.Control("time 20240315093000").rfind("OK", 0), 0u);
  ASSERT_EQ(Run(), AppStartup::Outcome::OpenWindow);
  testing::RecordingDispatchHost host;
  EventDispatch dispatch(context_, host);
  dispatch.Start();
  EXPECT_EQ(host.clockKnown, 1);
  EXPECT_GT(state_.cardClock, 0);

  clock_.Advance(8000);
  EXPECT_TRUE(prompter_.messages.isEmpty());
  EXPECT_EQ(host.closed, 0);

  ASSERT_EQ(card.Control("unplug").rfind("OK", 0), 0u);
  clock_.Advance(4000);
  EXPECT_EQ(prompter_.messages, QStringList{"The wireless modem is pull out!"});
  EXPECT_EQ(host.closed, 1);
  EXPECT_TRUE(state_.exitRequested);
  EXPECT_EQ(ProgramCardLibrary().At(), K2760_PORT_CLOSED);
}

}  // namespace
}  // namespace k2760
