/*
 * Exercises EventDispatch against a fake card library whose lambdas count each call and return
 * results the test sets, a card queue that can hold requests back to model a card that has not
 * answered yet, a manual clock, and a host that records what it is shown. Advancing the manual
 * clock is what makes the dispatcher's polls, presence checks and one-second housekeeping run, so
 * each test moves time by exact amounts and then checks the fake's counters, the host's records
 * and the shared app state. The fixture's members are built in declaration order and each refers
 * to earlier ones: fake_, then card_, app_, host_ and dispatch_.
 */
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace k2760 {
namespace {

// What the fake card answers and what it was asked.
struct FakeCard {
  // 1 means success. At_RSSI writes `rssi` only on that result, so any other value models a failed
  // read that leaves the caller's value untouched.
  int rssiResult = 1;
  // 95 falls in the 95–98 band of the signal table, which shows as 60 percent.
  int32_t rssi = 95;
  // Zero is what the card reports before its clock is set. The tests show that a zero reading
  // leaves the card clock unknown.
  int32_t cardTime = 0;
  int rssiCalls = 0;
  int timeCalls = 0;
  // Each AtEx argument in order. The tests expect 0 for every echo-off the dispatcher sends.
  std::vector<int32_t> echoCalls;
  // Every block handed to DelMemory, in order. The fake only records the pointer and never frees
  // it.
  std::vector<void*> freed;
  int closePortCalls = 0;
};
// Every lambda captures `fake` by reference, so the FakeCard must outlive the returned library.
// The fixture declares fake_ before card_ for this reason.
CardLibrary FakeLibrary(FakeCard& fake) {
  CardLibrary card;
  // Counts the call first, so a failed read is still counted as asked. The test where the signal
  // read fails depends on this.
  card.At_RSSI = [&fake](int32_t* value) -> int32_t {
    ++fake.rssiCalls;
    if (fake.rssiResult == 1) *value = fake.rssi;
    return fake.rssiResult;
  };
  // Ignores the caller's buffer and returns only the configured seconds.
  card.At_TIME = [&fake](char*) -> int32_t {
    ++fake.timeCalls;
    return fake.cardTime;
  };
  card.AtEx = [&fake](int32_t echo) -> int32_t {
    fake.echoCalls.push_back(echo);
    return 1;
  };
  card.DelMemory = [&fake](void* block) { fake.freed.push_back(block); };
  card.ClosePort = [&fake] { ++fake.closePortCalls; };
  return card;
}

using FakeHost = testing::RecordingDispatchHost;

// Runs requests at once, or, while `hold` is set, keeps them until Release(): a card that has
// not answered yet.
class HeldCardQueue final : public CardQueue {
 public:
  // Keeps a reference to the library, so the library must outlive the queue.
  explicit HeldCardQueue(const CardLibrary& card) : card_(card) {}

  bool hold = false;
  std::size_t Waiting() const { return held_.size(); }
  // Clears `hold` before replaying, so each replayed Post runs at once instead of being held
  // again. std::exchange empties held_ first, so a `done` that sets `hold` and posts again adds to
  // a fresh list rather than to the one being walked.
  void Release() {
    hold = false;
    auto held = std::exchange(held_, {});
    for (auto& [work, done] : held) Post(std::move(work), std::move(done));
  }

 protected:
  // A held request keeps its `work` and its `done` together. Otherwise the work runs on the card
  // and `done` follows at once, on the same call stack, and only if it was given.
  void Post(Work work, std::function<void()> done) override {
    if (hold) {
      held_.emplace_back(std::move(work), std::move(done));
      return;
    }
    work(card_);
    if (done) done();
  }

 private:
  const CardLibrary& card_;
  std::vector<std::pair<Work, std::function<void()>>> held_;
};

class EventDispatchTest : public ::testing::Test {
 protected:
  // Language 1 gives the English pulled-out message, as the port-lost test shows. The ready modem
  // state is needed because an online or unusable card is never asked for its signal.
  void SetUp() override {
    fake_ = FakeCard{};
    app_.settings.bMem = 0;
    app_.settings.language = 1;
    app_.state.modemState = kModemReady;
    // Replaces the real presence probe. It counts each call and reports cardPresent_, which tests
    // flip to pull the card out.
    dispatch_.SetPresenceCheck([this] {
      ++presenceChecks_;
      return cardPresent_;
    });
  }

  FakeCard fake_;
  CardLibrary card_ = FakeLibrary(fake_);
  testing::BasicLogicContext<HeldCardQueue> app_{card_};
  FakeHost host_;
  EventDispatch dispatch_{app_.context, host_};
  bool cardPresent_ = true;
  int presenceChecks_ = 0;
};

// The cases sit on both sides of each band edge: up to 90 is 100 percent, 91–94 is 80, 95–98 is
// 60, 99–102 is 40, 103–104 is 20, and 105 or more is 0.
TEST(SignalLevel, FollowsTheTable) {
  const std::pair<int, int> cases[] = {{0, 100},  {90, 100}, {91, 80}, {94, 80}, {95, 60},
                                       {98, 60},  {99, 40},  {102, 40}, {103, 20}, {104, 20},
                                       {105, 0},  {125, 0}};
  for (const auto& [rssi, percent] : cases) EXPECT_EQ(SignalLevelPercent(rssi), percent) << rssi;
}

// Start polls at once. 94 shows as 80, and the zero card time leaves the clock unknown. At 5000 ms
// the second poll's read fails with -11, so the level stays 80, and the time read now returns a
// value, so the clock becomes known. Five seconds later the time is not read again, and the clock
// has moved on by 5.
TEST_F(EventDispatchTest, PollsSignalAndClockWhenStartedThenEveryFiveSeconds) {
  fake_.rssi = 94;
  dispatch_.Start();
  EXPECT_EQ(fake_.rssiCalls, 1);
  EXPECT_EQ(host_.levels, std::vector<int>{80});
  EXPECT_EQ(fake_.timeCalls, 1);
  EXPECT_FALSE(app_.state.cardClock.Known());
  EXPECT_EQ(host_.clockKnown, 0);

  app_.clock.Advance(4999);
  EXPECT_EQ(fake_.rssiCalls, 1);
  EXPECT_TRUE(host_.clocks.empty()) << "an unknown clock is not advanced";

  fake_.cardTime = 1'700'000'000;
  fake_.rssiResult = -11;  // a failed read keeps the last value
  app_.clock.Advance(1);
  EXPECT_EQ(fake_.rssiCalls, 2);
  EXPECT_EQ(host_.levels.back(), 80);
  // The one-second tick due at the same moment may already have counted.
  const std::int64_t known = app_.state.cardClock.SecondsAt(app_.clock.ElapsedMs());
  EXPECT_GE(known, 1'700'000'000);
  EXPECT_LE(known, 1'700'000'001);
  EXPECT_EQ(host_.clockKnown, 1);

  app_.clock.Advance(5000);
  EXPECT_EQ(fake_.timeCalls, 2) << "the clock is read only until it is known";
  EXPECT_EQ(host_.clockKnown, 1);
  EXPECT_EQ(app_.state.cardClock.SecondsAt(app_.clock.ElapsedMs()), known + 5);
  EXPECT_EQ(host_.clocks.back(), known + 5);
}

// Stop halts the timers, and the housekeeping ticks are then driven by hand. The clock is taken
// from elapsed milliseconds, not from a count of ticks. After 10 400 ms it shows +10, and at 11
// 100 ms it shows +11.
TEST_F(EventDispatchTest, CardClockKeepsTimeWhenTicksComeLateOrNotAtAll) {
  fake_.cardTime = 1'700'000'000;
  dispatch_.Start();
  ASSERT_EQ(host_.clockKnown, 1);
  // A machine too busy for the one-second tick: ten seconds pass without one.
  dispatch_.Stop();
  app_.clock.Advance(10'400);
  dispatch_.HousekeepingTick();
  EXPECT_EQ(host_.clocks.back(), 1'700'000'010);
  app_.clock.Advance(700);
  dispatch_.HousekeepingTick();
  EXPECT_EQ(host_.clocks.back(), 1'700'000'011);
}

// Holding the queue keeps the 5 s poll pending, and ten more seconds add no second poll. Five
// ready lines and a code request add only one echo-off, for 2 waiting in all. After Release the
// poll reads the signal once and the echo is sent once. With nothing pending, a new ready line is
// answered again.
TEST_F(EventDispatchTest, CardStillBusyGetsNoSecondPollOrEchoOff) {
  fake_.cardTime = 0;
  dispatch_.Start();
  const int rssiCalls = fake_.rssiCalls;
  app_.queue.hold = true;
  app_.clock.Advance(5000);
  ASSERT_EQ(app_.queue.Waiting(), 1u);
  app_.clock.Advance(10'000);
  EXPECT_EQ(app_.queue.Waiting(), 1u) << "a poll waiting for the card is not joined by another";

  for (int line = 0; line < 5; ++line) dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
  dispatch_.OnCardEvent(K2760_EV_CODE_REQUEST, 0);
  EXPECT_EQ(app_.queue.Waiting(), 2u) << "a burst of ready lines leads to one echo-off";

  app_.queue.Release();
  EXPECT_EQ(fake_.rssiCalls, rssiCalls + 1);
  EXPECT_EQ(fake_.echoCalls, std::vector<int32_t>{0});
  dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
  EXPECT_EQ(fake_.echoCalls, (std::vector<int32_t>{0, 0})) << "a later ready line is answered";
}

// The initial poll is held, and Stop comes before it runs. When it is released, neither the level
// nor the clock reaches the host.
TEST_F(EventDispatchTest, ResultArrivingAfterStopIsDropped) {
  fake_.cardTime = 1'700'000'000;
  app_.queue.hold = true;
  dispatch_.Start();
  dispatch_.Stop();
  app_.queue.Release();
  EXPECT_EQ(host_.clockKnown, 0);
  EXPECT_TRUE(host_.levels.empty());
}

// The same fixture is reused for each state. The RSSI counter is reset per pass, so each pass must
// make no read and still report 100.
TEST_F(EventDispatchTest, OnlineOrUnusableCardShowsFullSignalWithoutAsking) {
  for (ModemStateValue modemState : {kModemOnline, kModemNoCard, kModemPinNeeded}) {
    app_.state.modemState = modemState;
    fake_.rssiCalls = 0;
    dispatch_.PollSignalAndClock();
    EXPECT_EQ(fake_.rssiCalls, 0);
    EXPECT_EQ(host_.levels.back(), 100);
  }
}

// Starting from the unknown state, each of the two lines sets a state and sends one echo-off with
// 0. A port-lost event before Start changes neither the state nor the host. After Start, the
// hold-off ends 30 s after the latest status token: 29 s after the second token it is still set,
// and at 30 s it is cleared.
TEST_F(EventDispatchTest, CardReadyCodeRequestAndHoldOff) {
  app_.state.modemState = kModemUnknown;
  dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
  EXPECT_EQ(app_.state.modemState, kModemReady);
  dispatch_.OnCardEvent(K2760_EV_CODE_REQUEST, 0);
  EXPECT_EQ(app_.state.modemState, kModemPukNeeded);
  EXPECT_EQ(fake_.echoCalls, (std::vector<int32_t>{0, 0}));

  dispatch_.OnCardEvent(K2760_EV_PORT_LOST, 0);
  EXPECT_EQ(app_.state.modemState, kModemPukNeeded);
  EXPECT_EQ(host_.closed, 0) << "before the window opens start-up reports a lost card";

  dispatch_.Start();
  dispatch_.OnCardEvent(K2760_EV_STATUS_TOKEN, 1);
  EXPECT_TRUE(app_.state.messageHoldOff);
  app_.clock.Advance(29'000);
  EXPECT_TRUE(app_.state.messageHoldOff);
  dispatch_.OnCardEvent(K2760_EV_STATUS_TOKEN, 1);  // a new token restarts the count-down
  app_.clock.Advance(29'000);
  EXPECT_TRUE(app_.state.messageHoldOff);
  app_.clock.Advance(1'000);
  EXPECT_FALSE(app_.state.messageHoldOff);
}

// Handlers are routed for three codes only. A call-waiting event is not routed, but its non-zero
// block is still freed. A ringing event with parameter 0 is routed, but nothing is freed. The
// recorded free counts show that a handler runs before its block is handed to DelMemory.
TEST_F(EventDispatchTest, RoutesOtherCodesAndFreesCallerTextBlocks) {
  std::vector<std::pair<int, qintptr>> routed;
  std::vector<std::size_t> freedWhenRouted;
  for (int code : {K2760_EV_MESSAGE_STORED, K2760_EV_RINGING, K2760_EV_CALL_ENDED}) {
    dispatch_.Route(code, [&, code](qintptr parameter) {
      routed.emplace_back(code, parameter);
      freedWhenRouted.push_back(fake_.freed.size());
    });
  }
  char ringBlock[21] = "13800138000";
  char waitingBlock[21] = "13900139000";
  dispatch_.OnCardEvent(K2760_EV_MESSAGE_STORED, 5);
  dispatch_.OnCardEvent(K2760_EV_RINGING, reinterpret_cast<qintptr>(ringBlock));
  dispatch_.OnCardEvent(K2760_EV_CALL_WAITING, reinterpret_cast<qintptr>(waitingBlock));
  dispatch_.OnCardEvent(K2760_EV_CALL_ENDED, 61);
  dispatch_.OnCardEvent(K2760_EV_RINGING, 0);
  ASSERT_EQ(routed.size(), 4u);
  EXPECT_EQ(routed[0], std::make_pair(1, qintptr{5}));
  EXPECT_EQ(routed[1].second, reinterpret_cast<qintptr>(ringBlock));
  EXPECT_EQ(freedWhenRouted[1], 0u) << "the handler sees the block before it is freed";
  EXPECT_EQ(routed[2], std::make_pair(23, qintptr{61}));
  EXPECT_EQ(fake_.freed, (std::vector<void*>{ringBlock, waitingBlock}));
}

// Housekeeping runs every second and clears the icon only on a tick where the unread count is
// zero.
TEST_F(EventDispatchTest, HousekeepingClearsTheMessageIconWhileNothingIsUnread) {
  dispatch_.Start();
  app_.state.unreadCount = 2;
  app_.clock.Advance(1000);
  EXPECT_TRUE(host_.removed.empty());
  app_.state.unreadCount = 0;
  app_.clock.Advance(1000);
  EXPECT_EQ(host_.removed, std::vector<int>{kNewMessageIcon});
}

// Replaces the fixture's check so each call records how long after start it ran. The timed checks
// at 3, 7 and 11 s merge with the checks made before each signal poll at 0, 5 and 10 s.
TEST_F(EventDispatchTest, PresenceIsCheckedThreeSecondsAfterStartThenEveryFour) {
  const QDateTime start = app_.clock.Now();
  std::vector<qint64> checkedAt;
  dispatch_.SetPresenceCheck([&] {
    checkedAt.push_back(start.msecsTo(app_.clock.Now()));
    return true;
  });
  dispatch_.Start();
  app_.clock.Advance(11'000);
  // Every fourth second from the third on, and before each signal poll (at once, then every 5 s).
  EXPECT_EQ(checkedAt, (std::vector<qint64>{0, 3000, 5000, 7000, 10000, 11000}));
  EXPECT_EQ(host_.closed, 0);
  EXPECT_TRUE(app_.prompter.messages.isEmpty());
}

// Both languages run in one fixture, so each pass resets the fake, the host, the prompts and the
// state before Start. The card is present at the 3 s check. Within the next four seconds it is
// found missing, and that ends the program once. After that, a further minute brings no prompt and
// no signal read.
TEST_F(EventDispatchTest, PulledOutCardEndsTheProgramWithTheMessage) {
  struct Case {
    int language;
    const char* message;
  };
  for (const Case& c : {Case{1, "The wireless modem is pull out!"}, Case{0, "无线上网卡被拔出!"}}) {
    SCOPED_TRACE(c.message);
    fake_ = FakeCard{};
    host_ = FakeHost{};
    app_.prompter.messages.clear();
    app_.settings.language = c.language;
    app_.state.exitRequested = false;
    cardPresent_ = true;
    presenceChecks_ = 0;
    dispatch_.Start();
    app_.clock.Advance(3000);
    cardPresent_ = false;
    app_.clock.Advance(4000);
    EXPECT_EQ(app_.prompter.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(host_.connectionEnded, 1);
    EXPECT_EQ(host_.closed, 1);
    EXPECT_TRUE(app_.state.exitRequested);
    EXPECT_TRUE(app_.state.cardReleased);
    EXPECT_EQ(fake_.closePortCalls, 1);
    const int rssiCalls = fake_.rssiCalls;
    app_.clock.Advance(60'000);
    EXPECT_EQ(app_.prompter.messages.size(), 1) << "all timers stop";
    EXPECT_EQ(fake_.rssiCalls, rssiCalls);
  }
}

// While the card is online, queued ready and code lines leave the state as it is and send no
// echo-off.
TEST_F(EventDispatchTest, ReadyOrCodeLinesQueuedBeforeGoingOnlineLeaveItOnline) {
  app_.state.modemState = kModemOnline;
  dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
  dispatch_.OnCardEvent(K2760_EV_CODE_REQUEST, 0);
  EXPECT_EQ(app_.state.modemState, kModemOnline);
  EXPECT_TRUE(fake_.echoCalls.empty()) << "the port is the data connection's";
}

// A port-lost event after Start ends at once, with the same English message. A later failed
// presence check does not prompt or close again.
TEST_F(EventDispatchTest, PortLostEndsTheProgramAtOnce) {
  dispatch_.Start();
  app_.clock.Advance(1000);
  dispatch_.OnCardEvent(K2760_EV_PORT_LOST, 0);
  EXPECT_EQ(app_.prompter.messages, QStringList{"The wireless modem is pull out!"});
  EXPECT_EQ(host_.closed, 1);
  EXPECT_EQ(fake_.closePortCalls, 1);
  cardPresent_ = false;
  app_.clock.Advance(10'000);
  EXPECT_EQ(app_.prompter.messages.size(), 1) << "told once";
  EXPECT_EQ(host_.closed, 1);
}

// The 5 s poll checks presence before asking the card. With the card gone, neither the signal nor
// the time is read, and the time count stays at the single read from Start.
TEST_F(EventDispatchTest, CardGoneBeforeTheSignalPollIsNotAsked) {
  dispatch_.Start();
  app_.clock.Advance(4500);  // the presence check at 3 s found the card
  const int rssiCalls = fake_.rssiCalls;
  cardPresent_ = false;
  app_.clock.Advance(500);  // the signal poll at 5 s
  EXPECT_EQ(fake_.rssiCalls, rssiCalls);
  EXPECT_EQ(fake_.timeCalls, 1);
  EXPECT_EQ(app_.prompter.messages, QStringList{"The wireless modem is pull out!"});
  EXPECT_EQ(host_.closed, 1);
}

}  // namespace
}  // namespace k2760
