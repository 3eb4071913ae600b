/*
 * Tests application start-up against the simulated card on a pty, going through the program's card
 * library. The fixture binds one AppContext to its own members, a SyncCardQueue and a ManualClock,
 * so card requests run at once and probe pauses pass only when the test advances the clock. Run
 * builds a fresh AppStartup, calls Prepare, and then steps StartCard forward until it reports an
 * outcome. Tests that loop over cases call TearDown themselves between iterations so the port and
 * database can be reopened. Two tests switch to ThreadCardQueue, one of them also to the real
 * clock, to match the program's threading.
 */
#include "core/app_context.h"
#include "core/app_startup.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_shutdown.h"
#include "core/card_startup.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/manual_clock.h"
#include "core/startup_steps.h"
#include "core/work_directory.h"
#include "messages/startup_sweep.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace k2760 {
namespace {

using testing::ScopedEnvironment;
using testing::ScriptedPrompter;
using testing::SimulatedCardRoot;
using testing::WriteIniFile;

// Start-up against the simulated card on a pty, through the real library, with the card's
// requests run at once on the test's thread; the probe pauses go through the test clock.
class AppStartupTest : public ::testing::Test {
 protected:
  // All paths sit inside the temporary directory, so each test gets its own work directory,
  // settings file and lock file.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    options_.commandLine.workDir = dir_.filePath(QStringLiteral("work"));
    options_.settingsFile = dir_.filePath(QStringLiteral("settings.ini"));
    options_.lockFile = dir_.filePath(QStringLiteral("k2760.lock"));
    WriteSettings({});
  }

  // The startup object is released before the database and the card port are closed. Looping tests
  // call this between cases and gtest calls it again at the end, so it runs more than once per
  // test.
  void TearDown() override {
    startup_.reset();
    database_.Close();
    ProgramCardLibrary().ClosePort();
  }

  // Rewrites the whole settings file each time, always adding a 1000 ms command timeout and the
  // current language. language_ 1 means English and 0 means Chinese.
  void WriteSettings(QStringList lines) {
    lines << QStringLiteral("MaxCmdTimems=1000") << QStringLiteral("LANGUAGE=%1").arg(language_);
    WriteIniFile(options_.settingsFile, lines);
  }

  void UseEnglish(bool english) {
    language_ = english ? 1 : 0;
    WriteSettings({});
  }

  // Replaces startup_ on every call, so ExitCode() checks always refer to the most recent run.
  AppStartup::Outcome Run() {
    startup_ = std::make_unique<AppStartup>(context_);
    return RunToEnd(*startup_);
  }

  // Prepare, then the card start-up, moving the test clock until it has an outcome.
  AppStartup::Outcome RunToEnd(AppStartup& startup) {
    // When Prepare already decides to exit, the card is never started.
    if (startup.Prepare(options_) == AppStartup::Outcome::Exit) return AppStartup::Outcome::Exit;
    std::optional<AppStartup::Outcome> outcome;
    startup.StartCard(steps_, [&](AppStartup::Outcome done) { outcome = done; });
    constexpr int kStepMs = 100;
    constexpr int kMaxSteps = 600;  // one minute of test clock
    // The loop stops on the first 100 ms step after the outcome is set. Elapsed test time is
    // therefore a multiple of 100 and at most 60000 ms.
    for (int step = 0; !outcome && step < kMaxSteps; ++step) clock_.Advance(kStepMs);
    EXPECT_TRUE(outcome.has_value()) << "start-up never ended";
    // The OpenWindow fallback applies only after the EXPECT above has already failed.
    return outcome.value_or(AppStartup::Outcome::OpenWindow);
  }

  QTemporaryDir dir_;
  int language_ = 1;
  StartupOptions options_;
  AppSettings settings_;
  RunFacts facts_;
  AppState state_;
  Database database_;
  ManualClock clock_;
  ScriptedPrompter prompter_;
  SyncCardQueue queue_{ProgramCardLibrary()};
  // Members initialise in declaration order, so context_ must come after every member it binds,
  // and sweep_ and steps_ must come after context_.
  AppContext context_{settings_, facts_, state_, database_, ProgramCardLibrary(), queue_, clock_, prompter_};
  // The messages feature's step, as the program registers it.
  StartupSweep sweep_{context_};
  // The lambda runs at construction and registers only the sweep step.
  StartupSteps steps_ = [this] {
    StartupSteps steps;
    steps.Add(SweepStartupStep(sweep_));
    return steps;
  }();
  std::unique_ptr<AppStartup> startup_;
};

// Maps each UIM status set on the simulated card to the expected start-up outcome, modem state and
// message. Only status 1 exits. Statuses 3 and 5 open the window but still show a message, in
// English here.
TEST_F(AppStartupTest, UimStatusDecidesModemState) {
  struct Case {
    int uim;
    bool english;
    AppStartup::Outcome outcome;
    ModemStateValue modemState;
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
    // rfind("OK", 0) == 0 checks that the control reply starts with "OK".
    ASSERT_EQ(card.Control("uim " + std::to_string(c.uim)).rfind("OK", 0), 0u);
    UseEnglish(c.english);
    prompter_.messages.clear();
    // Both fields are preset to values start-up must overwrite. A successful start has to clear
    // exitRequested.
    state_.modemState = kModemUnknown;
    state_.exitRequested = true;

    EXPECT_EQ(Run(), c.outcome);
    EXPECT_EQ(state_.modemState, c.modemState);
    EXPECT_EQ(prompter_.messages,
              c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    // Without a named port, discovery finds the tty under the simulated root's dev directory.
    EXPECT_EQ(facts_.cardPort, card.Root() + "/dev/ttyK2760");
    if (c.outcome == AppStartup::Outcome::OpenWindow) {
      EXPECT_FALSE(state_.exitRequested);
      EXPECT_TRUE(database_.IsOpen());
    } else {
      EXPECT_EQ(startup_->ExitCode(), 1);
      EXPECT_EQ(ProgramCardLibrary().At(), K2760_PORT_CLOSED) << "a failed start closes the port";
    }
    // Closes the port and database so the next case can open them against its own card.
    TearDown();
  }
}

// The card stays silent until a test-clock timer wakes it at 250 ms, during the first pause.
TEST_F(AppStartupTest, CardThatNeedsTwoProbesStarts) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  card.Control("silent on");
  // The card wakes up during the pause after the first probe.
  auto wake = clock_.CreateTimer();
  // This timer runs on the manual clock, so it fires inside RunToEnd's clock_.Advance steps.
  wake->StartSingleShot(250, [&] { card.Control("silent off"); });

  EXPECT_EQ(Run(), AppStartup::Outcome::OpenWindow);
  EXPECT_EQ(state_.modemState, kModemReady);
  EXPECT_TRUE(prompter_.messages.isEmpty());
  // The pause between the probes, then the line settles for two probes' worth of it.
  EXPECT_EQ(clock_.ElapsedMs(), 500 + 2 * 500);
}

// Four unanswered probes with a 500 ms pause between each pair give 3 × 500 = 1500 ms. The test
// checks this in both languages.
TEST_F(AppStartupTest, CardThatNeverAnswersFailsAfterFourProbes) {
  for (bool english : {true, false}) {
    SimulatedCardRoot card;
    ASSERT_TRUE(card.Start());
    card.Control("silent on");
    UseEnglish(english);
    prompter_.messages.clear();
    // clock_ keeps running across iterations, so only the time spent in this iteration is
    // compared.
    const std::int64_t startedAt = clock_.ElapsedMs();

    EXPECT_EQ(Run(), AppStartup::Outcome::Exit);
    EXPECT_EQ(state_.modemState, kModemNoCard);
    EXPECT_EQ(prompter_.messages,
              QStringList{english ? QStringLiteral("Initialization false.Please try later on!")
                                  : QStringLiteral("初始化失败!请稍后再试.")});
    EXPECT_EQ(clock_.ElapsedMs() - startedAt, 3 * 500);
    TearDown();
  }
}

// Drives CardStartup directly, so the test sets the library parameters and opens the port itself,
// as Prepare would.
TEST_F(AppStartupTest, StartupSequenceCountsItsProbes) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  const CardLibrary& library = ProgramCardLibrary();
  const int32_t params[2] = {3, 1000};
  library.InitComParam(params);
  ASSERT_EQ(library.InitPort(card.PortPath().toUtf8().constData(), 115200, 8, 1, 0), 1);
  card.Control("silent on");
  auto wake = clock_.CreateTimer();
  // With a 500 ms pause after each probe, the probes at 0 and 500 ms go unanswered. The card wakes
  // at 900 ms, so the third probe answers, hence probes == 3.
  wake->StartSingleShot(900, [&] { card.Control("silent off"); });
  card.Control("signal 97");
  card.Control("sms 13800138000 hello");
  card.Control("sms 13800138001 again");

  std::optional<CardStartupResult> result;
  CardStartup startup(context_);
  startup.Start([&](CardStartupResult done) { result = done; });
  // At 1000 ms the third probe has answered, but the result must still wait for the line to
  // settle.
  clock_.Advance(1000);
  EXPECT_FALSE(result.has_value()) << "the line settles after probes that went unanswered";
  clock_.Advance(3 * 1000);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->result, 1);
  EXPECT_EQ(result->probes, 3);
  EXPECT_EQ(result->signal, 97);
  // Counts the two messages placed on the card before start-up.
  EXPECT_EQ(result->storedMessages, 2);
}

// Closing the program while start-up still waits for a silent card: the card thread lets go at
// once and start-up, cut short, says nothing more.
TEST_F(AppStartupTest, ClosingDuringStartupEndsItSilently) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  card.Control("silent on");
  // A threaded queue makes the first probe block on the card thread, as it does in the program. A
  // local context replaces the fixture's synchronous queue.
  ThreadCardQueue queue(ProgramCardLibrary());
  AppContext context{settings_, facts_, state_, database_, ProgramCardLibrary(), queue, clock_, prompter_};
  AppStartup startup(context);
  ASSERT_EQ(startup.Prepare(options_), AppStartup::Outcome::OpenWindow);
  bool ended = false;
  startup.StartCard(steps_, [&](AppStartup::Outcome) { ended = true; });
  bool probed = false;
  // This job's completion can only run once the blocked probe ahead of it is released.
  queue.Run([](const CardLibrary&) {}, [&] { probed = true; });  // queued behind the first probe

  ShutdownCard(context);  // what Close does
  QElapsedTimer waited;
  waited.start();
  // Pumps Qt events and the test clock until the queued job completes, giving up after 20 s of
  // real time.
  while (!probed && waited.elapsed() < 20'000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    clock_.Advance(100);
  }
  EXPECT_TRUE(probed) << "the waiting probe was released";
  // Another 5 s of test clock gives any leftover pause timer a chance to fire. The callback must
  // still never run.
  for (int step = 0; step < 50; ++step) clock_.Advance(100);
  QCoreApplication::processEvents();
  EXPECT_FALSE(ended);
  EXPECT_TRUE(prompter_.messages.isEmpty());
  // Stops the card thread before the local queue goes out of scope.
  queue.Stop();
}

// A card slower than the probe's short timeout: the first probe's late "OK" is what makes the
// second one succeed, and the second one's own answer is still on its way. Start-up must not let
// it answer the next command (every later answer would be one behind), so it runs on the real
// clock and the card thread, as in the program.
TEST_F(AppStartupTest, CardSlowerThanTheProbeStaysInStep) {
  // With 1100 ms of delay, each answer arrives after the probe has already given up on it.
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  card.Control("signal 97");
  card.Control("sms 13800138000 hello");
  card.Control("sms 13800138001 again");
  card.Control("delay 1100");
  const CardLibrary& library = ProgramCardLibrary();
  // The long command timeout reaches the library as the second InitComParam value.
  settings_.maxCmdTimeMs = 5000;
  const int32_t params[2] = {3, settings_.maxCmdTimeMs};
  library.InitComParam(params);
  ASSERT_EQ(library.InitPort(card.PortPath().toUtf8().constData(), 115200, 8, 1, 0), 1);
  // Runs on the real clock, so the card's delay actually passes in real time.
  QtClock realClock;
  ThreadCardQueue queue(library);
  AppContext context{settings_, facts_, state_, database_, library, queue, realClock, prompter_};

  std::optional<CardStartupResult> result;
  CardStartup startup(context);
  startup.Start([&](CardStartupResult done) { result = done; });
  QElapsedTimer waited;
  waited.start();
  while (!result && waited.elapsed() < 60'000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->result, 1);
  EXPECT_EQ(result->probes, 2);
  EXPECT_EQ(result->signal, 97);
  EXPECT_EQ(result->storedMessages, 2);
  // The queue is stopped first so the direct library call below runs on this thread alone.
  queue.Stop();
  // A stray answer left on the line would be taken as this query's reply. A status of 2 shows the
  // reply is the card's answer to this command.
  int32_t uim = -1;
  EXPECT_EQ(library.At_RUIM(&uim), K2760_OK);
  EXPECT_EQ(uim, 2) << "the next command gets its own answer";
}

// Overwrites the default settings and stubs both library calls on a copy of the library. Because
// InitPort returns 0, Prepare exits, and the recorded order proves the resend count 5 and timeout
// 1200 were passed before the port was opened.
TEST_F(AppStartupTest, HandsResendCountAndTimeoutToTheLibraryBeforeOpeningThePort) {
  WriteIniFile(options_.settingsFile, {"RESENDTIMES=5", "MaxCmdTimems=1200"});
  options_.commandLine.port = dir_.filePath(QStringLiteral("some-tty"));
  std::vector<std::string> calls;
  CardLibrary card = ProgramCardLibrary();
  card.InitComParam = [&calls](const int32_t params[2]) -> int32_t {
    calls.push_back("InitComParam " + std::to_string(params[0]) + " " + std::to_string(params[1]));
    return 1;
  };
  card.InitPort = [&calls](const char*, int32_t, int32_t, int32_t, int32_t) -> int32_t {
    calls.push_back("InitPort");
    return 0;
  };
  AppContext context{settings_, facts_, state_, database_, card, queue_, clock_, prompter_};
  AppStartup startup(context);
  EXPECT_EQ(startup.Prepare(options_), AppStartup::Outcome::Exit);
  EXPECT_EQ(calls, (std::vector<std::string>{"InitComParam 5 1200", "InitPort"}));
}

// Pointing K2760_SYSROOT at an empty directory leaves discovery nothing to find.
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

// A named port that does not exist is reported with the same text as a missing card. The English
// text comes from the default language_ 1.
TEST_F(AppStartupTest, PortThatCannotBeOpenedIsReportedAsMissingCard) {
  QTemporaryDir emptyRoot;
  ScopedEnvironment sysroot("K2760_SYSROOT", emptyRoot.path().toUtf8());
  options_.commandLine.port = dir_.filePath(QStringLiteral("no-such-tty"));
  EXPECT_EQ(Run(), AppStartup::Outcome::Exit);
  EXPECT_EQ(state_.modemState, kModemNoCard);
  EXPECT_EQ(prompter_.messages, QStringList{"Can not find Wireless modem!"});
}

// Discovery would fail in the empty root, so opening the window proves the named port was used
// directly.
TEST_F(AppStartupTest, NamedPortIsUsedWithoutDiscovery) {
  QTemporaryDir emptyRoot;
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  ScopedEnvironment sysroot("K2760_SYSROOT", emptyRoot.path().toUtf8());  // discovery would fail
  options_.commandLine.port = card.PortPath();
  EXPECT_EQ(Run(), AppStartup::Outcome::OpenWindow);
  EXPECT_EQ(facts_.cardPort, card.PortPath());
}

// Fills the database file with 8192 non-database bytes so it cannot be opened. The check runs in
// both languages.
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

// The work directory must not exist beforehand, so this run has to create it along with the
// database and the sound file.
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
  EXPECT_EQ(facts_.workDir, options_.commandLine.workDir);
  EXPECT_EQ(state_.unreadCount, 2);
  std::unique_ptr<Recordset> rows =
      database_.Query("SELECT cTel,cContent,iOperateType FROM SmsLog ORDER BY id");
  QStringList stored;
  // GetRow(3) takes the three selected columns, which are joined with '|' for comparison.
  for (; rows && !rows->IsEof(); rows->MoveNext()) stored << rows->GetRow(3).join('|');
  EXPECT_EQ(stored, (QStringList{"13800138000|first|2", "13800138001|it's the second|2"}));
  int32_t left = -1;
  // A remaining count of 0 shows the messages were taken off the card once stored.
  ASSERT_EQ(ProgramCardLibrary().At_RECMSCNT(&left), 1);
  EXPECT_EQ(left, 0);
}

// The second copy has its own settings, state and database but shares the lock file and library.
// It must exit with code 0, show no message, and leave the first copy's state and port as they
// were.
TEST_F(AppStartupTest, SecondCopyEndsWithoutAMessageBox) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  ASSERT_EQ(Run(), AppStartup::Outcome::OpenWindow);
  const int stateBefore = state_.modemState;

  AppSettings otherSettings;
  RunFacts otherFacts;
  AppState otherState;
  Database otherDatabase;
  AppContext other{otherSettings, otherFacts, otherState,  otherDatabase, ProgramCardLibrary(),
                   queue_,        clock_,      prompter_};
  AppStartup second(other);
  EXPECT_EQ(second.Prepare(options_), AppStartup::Outcome::Exit);
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_TRUE(prompter_.messages.isEmpty());
  EXPECT_EQ(state_.modemState, stateBefore);
  EXPECT_EQ(ProgramCardLibrary().At(), K2760_OK) << "the first copy keeps its port";
}

// The lock path runs through a plain file, so the lock cannot be created.
TEST_F(AppStartupTest, LockThatCannotBeMadeIsReported) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  QFile notAFolder(dir_.filePath(QStringLiteral("plain-file")));
  ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
  notAFolder.close();
  options_.lockFile = notAFolder.fileName() + QStringLiteral("/k2760.lock");

  EXPECT_EQ(Run(), AppStartup::Outcome::Exit);
  EXPECT_EQ(startup_->ExitCode(), 1);
  ASSERT_EQ(prompter_.messages.size(), 1);
  // The lock comes before the settings are read: the message is in the default language.
  EXPECT_TRUE(prompter_.messages.first().startsWith(QStringLiteral("k2760 无法启动: ")))
      << prompter_.messages.first().toStdString();
  EXPECT_TRUE(prompter_.messages.first().contains(notAFolder.fileName()));
}

// Five messages are placed on the card. A helper thread watches the card's last command and
// unplugs the card once it contains "RDRM=2", with a 20 s deadline so it cannot spin forever.
TEST_F(AppStartupTest, CardPulledOutDuringTheSweepEndsStartupKeepingWhatWasRead) {
  for (bool english : {true, false}) {
    SimulatedCardRoot card;
    ASSERT_TRUE(card.Start());
    for (const char* text : {"one", "two", "three", "four", "five"}) {
      ASSERT_EQ(card.Control(std::string("sms 13800138000 ") + text).rfind("OK", 0), 0u);
    }
    // A slow card: the third read is still waiting for its answer when the card is pulled out.
    card.Control("delay 150");
    std::thread puller([&card] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (card.Control("last").find("RDRM=2") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      card.Control("unplug");
    });
    UseEnglish(english);
    prompter_.messages.clear();

    EXPECT_EQ(Run(), AppStartup::Outcome::Exit);
    puller.join();
    EXPECT_EQ(prompter_.messages, QStringList{english ? QStringLiteral("The wireless modem is pull out!")
                                                      : QStringLiteral("无线上网卡被拔出!")});
    EXPECT_EQ(state_.modemState, kModemNoCard);
    EXPECT_EQ(startup_->ExitCode(), 1);
    // What was read before the card went is kept: nothing is lost.
    database_.Open(DatabasePath(options_.commandLine.workDir));
    std::unique_ptr<Recordset> rows = database_.Query("SELECT cContent FROM SmsLog ORDER BY id");
    QStringList stored;
    for (; rows && !rows->IsEof(); rows->MoveNext()) stored << rows->GetRow(1).first();
    EXPECT_EQ(stored, (QStringList{"one", "two"}));
    TearDown();
    // Removes the database so the next language starts with an empty SmsLog.
    QFile::remove(DatabasePath(options_.commandLine.workDir));
  }
}

// Sets the card clock, finishes start-up and starts event dispatch. The test checks that 8 s of
// idle time changes nothing and that an unplug followed by 4 s of test clock produces exactly one
// message and one close, sets exitRequested and closes the port.
TEST_F(AppStartupTest, CardPulledOutWhileIdleEndsTheProgram) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  ASSERT_EQ(card.Control("time 20240315093000").rfind("OK", 0), 0u);
  ASSERT_EQ(Run(), AppStartup::Outcome::OpenWindow);
  testing::RecordingDispatchHost host;
  EventDispatch dispatch(context_, host);
  dispatch.Start();
  EXPECT_EQ(host.clockKnown, 1);
  EXPECT_TRUE(state_.cardClock.Known());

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
