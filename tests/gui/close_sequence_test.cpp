// Ending the program: the Close button's questions in each card state, the window manager's
// close, system suspend and the pulled-out card; whether the card is released and the window
// closes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <deque>

#include "gui_test_support.h"

namespace k2760::guitest {
namespace {

// Expected texts are in the "caption|text" form that the harness prompter records.
const char* const kCloseQuestion = "Tip message|Are you sure to close this application?";
const char* const kDisconnectQuestion = "Tip message|Are you sure to disconnect link?";
const char* const kSendingQuestion = "Tip message|Current is in sending message,stop sending?";
const char* const kInCallMessage =
    "Tip message|Current is in conversation,\nplease hangup first!\n";

// One row of the table. `answers` are handed to the prompter's questions in order; `questions` and
// `messages` are what must have been shown; the two flags are the expected outcome.
struct CloseCase {
  const char* name;
  ModemStateValue modemState;
  bool dialing;
  std::deque<bool> answers;
  QStringList questions;
  QStringList messages;
  bool ends;           // card released and window closed
  bool exitRequested;  // the sending ends the program later
};

class CloseSequenceTest : public ::testing::TestWithParam<CloseCase> {};

// Sets the card state and dialing flag, clicks Close, then advances the clock by the hang-up time,
// so any started hang-up has finished before the checks. A connection must have been ended only
// when the program ends while online or dialing.
TEST_P(CloseSequenceTest, AsksAndEndsOrStays) {
  const CloseCase& c = GetParam();
  MainWindowHarness h(1);
  h.Open();
  h.MakeCardClockKnown();
  h.state.modemState = c.modemState;
  h.connection.dialing = c.dialing;
  h.prompter.answers = c.answers;

  h.window.CloseButton()->click();
  // A connection being ended keeps the program up until the line has dropped.
  h.clock.Advance(h.connection.hangUpMs);
  MainWindowHarness::ProcessEvents();

  EXPECT_EQ(h.prompter.captionedQuestions, c.questions);
  EXPECT_EQ(h.prompter.captionedMessages, c.messages);
  EXPECT_EQ(h.fake.closePortCalls, c.ends ? 1 : 0);
  EXPECT_EQ(h.state.cardReleased, c.ends);
  EXPECT_EQ(h.closeRequests, c.ends ? 1 : 0);
  EXPECT_EQ(h.window.isVisible(), !c.ends);
  EXPECT_EQ(h.state.exitRequested, c.exitRequested);
  const bool hangsUp = c.ends && (c.modemState == kModemOnline || c.dialing);
  EXPECT_EQ(h.connection.endedConnections, hangsUp ? 1 : 0);
}

// For example, OnlineKeepsTheLink confirms the close but declines the disconnect, so the program
// stays. SendingStops confirms both questions, but the window stays and only exitRequested is set.
// InCallRefused gets the in-call message after the first question and stays. The last lambda names
// each case by its `name`.
INSTANTIATE_TEST_SUITE_P(
    States, CloseSequenceTest,
    ::testing::Values(
        CloseCase{
            "ReadyCancelled", kModemReady, false, {false}, {kCloseQuestion}, {}, false, false},
        CloseCase{"ReadyConfirmed", kModemReady, false, {true}, {kCloseQuestion}, {}, true, false},
        CloseCase{
            "NoCardConfirmed", kModemPinNeeded, false, {true}, {kCloseQuestion}, {}, true, false},
        CloseCase{"OnlineKeepsTheLink",
                  kModemOnline,
                  false,
                  {true, false},
                  {kCloseQuestion, kDisconnectQuestion},
                  {},
                  false,
                  false},
        CloseCase{"OnlineDisconnects",
                  kModemOnline,
                  false,
                  {true, true},
                  {kCloseQuestion, kDisconnectQuestion},
                  {},
                  true,
                  false},
        CloseCase{"DialingDisconnects",
                  kModemUnknown,
                  true,
                  {true, true},
                  {kCloseQuestion, kDisconnectQuestion},
                  {},
                  true,
                  false},
        CloseCase{"InCallRefused",
                  kModemInCall,
                  false,
                  {true},
                  {kCloseQuestion},
                  {kInCallMessage},
                  false,
                  false},
        CloseCase{"SendingStops",
                  kModemSending,
                  false,
                  {true, true},
                  {kCloseQuestion, kSendingQuestion},
                  {},
                  false,
                  true},
        CloseCase{"SendingContinues",
                  kModemSending,
                  false,
                  {true, false},
                  {kCloseQuestion, kSendingQuestion},
                  {},
                  false,
                  false}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Answers true then false: the close is confirmed, the disconnect declined, and no close is
// requested.
TEST(CloseSequenceTest, ChineseQuestionsAndCaption) {
  MainWindowHarness h(0);
  h.Open();
  h.MakeCardClockKnown();
  h.state.modemState = kModemOnline;
  h.prompter.answers = {true, false};
  h.window.CloseButton()->click();
  EXPECT_EQ(h.prompter.captionedQuestions, (QStringList{QStringLiteral("提示信息|是否要关闭该程序?"),
                                               QStringLiteral("提示信息|是否要断开网络连接?")}));
  EXPECT_EQ(h.closeRequests, 0);
}

// Once both questions are confirmed, the hang-up starts at once. The port stays open and no close
// is requested until the full hang-up time has passed: nothing at hangUpMs − 1, both at the next
// millisecond.
TEST(CloseSequenceTest, OnlineCloseWaitsForTheLineToDrop) {
  MainWindowHarness h(1);
  h.Open();
  h.MakeCardClockKnown();
  h.state.modemState = kModemOnline;
  h.prompter.answers = {true, true};
  h.window.CloseButton()->click();
  EXPECT_EQ(h.connection.endCalls, 1);
  h.clock.Advance(h.connection.hangUpMs - 1);
  EXPECT_EQ(h.fake.closePortCalls, 0);
  EXPECT_EQ(h.closeRequests, 0);
  // Another close meanwhile asks nothing and starts no second hang-up.
  h.window.CloseButton()->click();
  EXPECT_EQ(h.prompter.captionedQuestions.size(), 2);
  h.clock.Advance(1);
  EXPECT_EQ(h.connection.endCalls, 1);
  EXPECT_EQ(h.fake.closePortCalls, 1);
  EXPECT_EQ(h.closeRequests, 1);
}

TEST(CloseSequenceTest, WindowManagerCloseAsksTheSameQuestion) {
  MainWindowHarness h(1);
  h.Open();
  h.prompter.answers = {false};
  // A refused window-manager close returns false and leaves the window shown. The accepted one
  // closes it and releases the port, and both times ask the same question.
  EXPECT_FALSE(h.window.close());
  EXPECT_TRUE(h.window.isVisible());
  h.prompter.answers = {true};
  h.window.close();
  MainWindowHarness::ProcessEvents();
  EXPECT_EQ(h.prompter.captionedQuestions, (QStringList{kCloseQuestion, kCloseQuestion}));
  EXPECT_FALSE(h.window.isVisible());
  EXPECT_EQ(h.fake.closePortCalls, 1);
}

TEST(CloseSequenceTest, SuspendReleasesTheCardWithoutAsking) {
  // Suspend asks nothing, in both cases. It ends one connection only when online, and always
  // closes the port and the window.
  for (const bool online : {false, true}) {
    MainWindowHarness h(1);
    h.Open();
    h.MakeCardClockKnown();
    if (online) h.state.modemState = kModemOnline;
    h.controller.Exit().OnSystemSuspend();
    h.clock.Advance(h.connection.hangUpMs);
    MainWindowHarness::ProcessEvents();
    EXPECT_TRUE(h.prompter.captionedQuestions.isEmpty());
    EXPECT_EQ(h.connection.endedConnections, online ? 1 : 0);
    EXPECT_EQ(h.fake.closePortCalls, 1);
    EXPECT_EQ(h.closeRequests, 1);
    EXPECT_FALSE(h.window.isVisible());
  }
}

TEST(CloseSequenceTest, SuspendStartsTheCompanionCommandAfterHangingUp) {
  QTemporaryDir dir;
  const QString marker = dir.filePath(QStringLiteral("suspended"));
  MainWindowHarness h(1);
  // The command creates a marker file. The marker must be absent before the hang-up time has
  // passed. It is then polled for up to 5 s, because the command runs as a separate process.
  h.settings.suspendCommand = QStringLiteral("touch \"%1\"").arg(marker);
  h.Open();
  h.MakeCardClockKnown();
  h.state.modemState = kModemOnline;
  h.controller.Exit().OnSystemSuspend();
  MainWindowHarness::ProcessEvents();
  EXPECT_FALSE(QFile::exists(marker)) << "started before the line was hung up";
  h.clock.Advance(h.connection.hangUpMs);
  MainWindowHarness::ProcessEvents();
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(marker) && waited.elapsed() < 5000) MainWindowHarness::ProcessEvents();
  EXPECT_TRUE(QFile::exists(marker));
  EXPECT_EQ(h.fake.closePortCalls, 1);
}

TEST(CloseSequenceTest, PulledOutCardEndsTheProgram) {
  for (const bool online : {false, true}) {
    MainWindowHarness h(1);
    h.Open();
    h.MakeCardClockKnown();  // 5 s of ticks: a presence check has passed
    if (online) h.state.modemState = kModemOnline;
    // The card reports itself absent. The message, the exit request and the port release come at
    // the next presence check. Offline, the window is asked to close at once; online, only after
    // the connection's hang-up time.
    h.fake.present = false;
    h.clock.Advance(4000);  // the next check, within four seconds
    EXPECT_EQ(h.prompter.captionedMessages,
              QStringList{QStringLiteral("K2760|The wireless modem is pull out!")});
    EXPECT_TRUE(h.state.exitRequested);
    EXPECT_EQ(h.fake.closePortCalls, 1);
    // While online the window stays until the connection has been ended.
    EXPECT_EQ(h.closeRequests, online ? 0 : 1);
    h.clock.Advance(h.connection.hangUpMs);
    MainWindowHarness::ProcessEvents();
    EXPECT_EQ(h.connection.endedConnections, online ? 1 : 0);
    EXPECT_EQ(h.closeRequests, 1);
    EXPECT_FALSE(h.window.isVisible());
  }
}

}  // namespace
}  // namespace k2760::guitest
