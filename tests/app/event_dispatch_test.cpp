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
  int rssiResult = 1;
  int32_t rssi = 95;
  int32_t cardTime = 0;
  int rssiCalls = 0;
  int timeCalls = 0;
  std::vector<int32_t> echoCalls;
  std::vector<void*> freed;
  int closePortCalls = 0;
};
FakeCard g_card;

CardLibrary FakeLibrary() {
  CardLibrary card;
  card.At_RSSI = [](int32_t* value) -> int32_t {
    ++g_card.rssiCalls;
    if (g_card.rssiResult == 1) *value = g_card.rssi;
    return g_card.rssiResult;
  };
  card.At_TIME = [](char*) -> int32_t {
    ++g_card.timeCalls;
    return g_card.cardTime;
  };
  card.AtEx = [](int32_t echo) -> int32_t {
    g_card.echoCalls.push_back(echo);
    return 1;
  };
  card.DelMemory = [](void* block) { g_card.freed.push_back(block); };
  card.ClosePort = [] { ++g_card.closePortCalls; };
  return card;
}

using FakeHost = testing::RecordingDispatchHost;

// Runs requests at once, or, while `hold` is set, keeps them until Release(): a card that has
// not answered yet.
class HeldCardQueue final : public CardQueue {
 public:
  explicit HeldCardQueue(const CardLibrary& card) : card_(card) {}

  bool hold = false;
  std::size_t Waiting() const { return held_.size(); }
  void Release() {
    hold = false;
    auto held = std::exchange(held_, {});
    for (auto& [work, done] : held) Post(std::move(work), std::move(done));
  }

 protected:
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
  void SetUp() override {
    g_card = FakeCard{};
    settings_.bMem = 0;
    settings_.language = 1;
    settings_.commandLock = std::make_shared<std::recursive_mutex>();
    state_.modemState = kModemReady;
    dispatch_.SetPresenceCheck([this] {
      ++presenceChecks_;
      return cardPresent_;
    });
  }

  AppSettings settings_;
  AppState state_;
  Database database_;
  CardLibrary card_ = FakeLibrary();
  HeldCardQueue queue_{card_};
  ManualClock clock_;
  testing::ScriptedPrompter prompter_;
  AppContext context_{settings_, state_, database_, card_, queue_, clock_, prompter_};
  FakeHost host_;
  EventDispatch dispatch_{context_, host_};
  bool cardPresent_ = true;
  int presenceChecks_ = 0;
};

TEST(SignalLevel, FollowsTheTable) {
  const std::pair<int, int> cases[] = {{0, 100},  {90, 100}, {91, 80}, {94, 80}, {95, 60},
                                       {98, 60},  {99, 40},  {102, 40}, {103, 20}, {104, 20},
                                       {105, 0},  {125, 0}};
  for (const auto& [rssi, percent] : cases) EXPECT_EQ(SignalLevelPercent(rssi), percent) << rssi;
}

TEST_F(EventDispatchTest, PollsSignalAndClockWhenStartedThenEveryFiveSeconds) {
  g_card.rssi = 94;
  dispatch_.Start();
  EXPECT_EQ(g_card.rssiCalls, 1);
  EXPECT_EQ(host_.levels, std::vector<int>{80});
  EXPECT_EQ(g_card.timeCalls, 1);
  EXPECT_FALSE(state_.cardClock.Known());
  EXPECT_EQ(host_.clockKnown, 0);

  clock_.Advance(4999);
  EXPECT_EQ(g_card.rssiCalls, 1);
  EXPECT_TRUE(host_.clocks.empty()) << "an unknown clock is not advanced";

  g_card.cardTime = 1'700'000'000;
  g_card.rssiResult = -11;  // a failed read keeps the last value
  clock_.Advance(1);
  EXPECT_EQ(g_card.rssiCalls, 2);
  EXPECT_EQ(host_.levels.back(), 80);
  // The one-second tick due at the same moment may already have counted.
  const std::int64_t known = state_.cardClock.SecondsAt(clock_.ElapsedMs());
  EXPECT_GE(known, 1'700'000'000);
  EXPECT_LE(known, 1'700'000'001);
  EXPECT_EQ(host_.clockKnown, 1);

  clock_.Advance(5000);
  EXPECT_EQ(g_card.timeCalls, 2) << "the clock is read only until it is known";
  EXPECT_EQ(host_.clockKnown, 1);
  EXPECT_EQ(state_.cardClock.SecondsAt(clock_.ElapsedMs()), known + 5);
  EXPECT_EQ(host_.clocks.back(), known + 5);
}

TEST_F(EventDispatchTest, CardClockKeepsTimeWhenTicksComeLateOrNotAtAll) {
  g_card.cardTime = 1'700'000'000;
  dispatch_.Start();
  ASSERT_EQ(host_.clockKnown, 1);
  // A machine too busy for the one-second tick: ten seconds pass without one.
  dispatch_.Stop();
  clock_.Advance(10'400);
  dispatch_.HousekeepingTick();
  EXPECT_EQ(host_.clocks.back(), 1'700'000'010);
  clock_.Advance(700);
  dispatch_.HousekeepingTick();
  EXPECT_EQ(host_.clocks.back(), 1'700'000'011);
}

TEST_F(EventDispatchTest, CardStillBusyGetsNoSecondPollOrEchoOff) {
  g_card.cardTime = 0;
  dispatch_.Start();
  const int rssiCalls = g_card.rssiCalls;
  queue_.hold = true;
  clock_.Advance(5000);
  ASSERT_EQ(queue_.Waiting(), 1u);
  clock_.Advance(10'000);
  EXPECT_EQ(queue_.Waiting(), 1u) << "a poll waiting for the card is not joined by another";

  for (int line = 0; line < 5; ++line) dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
  dispatch_.OnCardEvent(K2760_EV_CODE_REQUEST, 0);
  EXPECT_EQ(queue_.Waiting(), 2u) << "a burst of ready lines leads to one echo-off";

  queue_.Release();
  EXPECT_EQ(g_card.rssiCalls, rssiCalls + 1);
  EXPECT_EQ(g_card.echoCalls, std::vector<int32_t>{0});
  dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
  EXPECT_EQ(g_card.echoCalls, (std::vector<int32_t>{0, 0})) << "a later ready line is answered";
}

TEST_F(EventDispatchTest, ResultArrivingAfterStopIsDropped) {
  g_card.cardTime = 1'700'000'000;
  queue_.hold = true;
  dispatch_.Start();
  dispatch_.Stop();
  queue_.Release();
  EXPECT_EQ(host_.clockKnown, 0);
  EXPECT_TRUE(host_.levels.empty());
}

TEST_F(EventDispatchTest, OnlineOrUnusableCardShowsFullSignalWithoutAsking) {
  for (int modemState : {kModemOnline, kModemNoCard, kModemPinNeeded}) {
    state_.modemState = modemState;
    g_card.rssiCalls = 0;
    dispatch_.PollSignalAndClock();
    EXPECT_EQ(g_card.rssiCalls, 0);
    EXPECT_EQ(host_.levels.back(), 100);
  }
}

TEST_F(EventDispatchTest, CardReadyCodeRequestAndHoldOff) {
  state_.modemState = kModemUnknown;
  dispatch_.OnCardEvent(K2760_EV_CARD_READY, 0);
  EXPECT_EQ(state_.modemState, kModemReady);
  dispatch_.OnCardEvent(K2760_EV_CODE_REQUEST, 0);
  EXPECT_EQ(state_.modemState, kModemPukNeeded);
  EXPECT_EQ(g_card.echoCalls, (std::vector<int32_t>{0, 0}));

  dispatch_.OnCardEvent(K2760_EV_PORT_LOST, 0);
  EXPECT_EQ(state_.modemState, kModemPukNeeded);
  EXPECT_EQ(host_.closed, 0) << "before the window opens start-up reports a lost card";

  dispatch_.Start();
  dispatch_.OnCardEvent(K2760_EV_STATUS_TOKEN, 1);
  EXPECT_EQ(state_.messageHoldOff, 1);
  clock_.Advance(29'000);
  EXPECT_EQ(state_.messageHoldOff, 1);
  dispatch_.OnCardEvent(K2760_EV_STATUS_TOKEN, 1);  // a new token restarts the count-down
  clock_.Advance(29'000);
  EXPECT_EQ(state_.messageHoldOff, 1);
  clock_.Advance(1'000);
  EXPECT_EQ(state_.messageHoldOff, 0);
  EXPECT_EQ(state_.holdOffTicks, 0);
}

TEST_F(EventDispatchTest, RoutesOtherCodesAndFreesCallerTextBlocks) {
  std::vector<std::pair<int, qintptr>> routed;
  std::vector<std::size_t> freedWhenRouted;
  for (int code : {K2760_EV_MESSAGE_STORED, K2760_EV_RINGING, K2760_EV_CALL_ENDED}) {
    dispatch_.Route(code, [&, code](qintptr parameter) {
      routed.emplace_back(code, parameter);
      freedWhenRouted.push_back(g_card.freed.size());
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
  EXPECT_EQ(g_card.freed, (std::vector<void*>{ringBlock, waitingBlock}));
}

TEST_F(EventDispatchTest, HousekeepingClearsTheMessageIconWhileNothingIsUnread) {
  dispatch_.Start();
  state_.unreadCount = 2;
  clock_.Advance(1000);
  EXPECT_TRUE(host_.removed.empty());
  state_.unreadCount = 0;
  clock_.Advance(1000);
  EXPECT_EQ(host_.removed, std::vector<int>{kNewMessageIcon});
}

TEST_F(EventDispatchTest, PresenceIsCheckedThreeSecondsAfterStartThenEveryFour) {
  const QDateTime start = clock_.Now();
  std::vector<qint64> checkedAt;
  dispatch_.SetPresenceCheck([&] {
    checkedAt.push_back(start.msecsTo(clock_.Now()));
    return true;
  });
  dispatch_.Start();
  clock_.Advance(11'000);
  // Every fourth second from the third on, and before each signal poll (at once, then every 5 s).
  EXPECT_EQ(checkedAt, (std::vector<qint64>{0, 3000, 5000, 7000, 10000, 11000}));
  EXPECT_EQ(host_.closed, 0);
  EXPECT_TRUE(prompter_.messages.isEmpty());
}

TEST_F(EventDispatchTest, PulledOutCardEndsTheProgramWithTheMessage) {
  struct Case {
    int language;
    const char* message;
  };
  for (const Case& c : {Case{1, "The wireless modem is pull out!"}, Case{0, "无线上网卡被拔出!"}}) {
    SCOPED_TRACE(c.message);
    g_card = FakeCard{};
    host_ = FakeHost{};
    prompter_.messages.clear();
    settings_.language = c.language;
    settings_.commandLock = std::make_shared<std::recursive_mutex>();
    state_.exitRequested = false;
    cardPresent_ = true;
    presenceChecks_ = 0;
    dispatch_.Start();
    clock_.Advance(3000);
    cardPresent_ = false;
    clock_.Advance(4000);
    EXPECT_EQ(prompter_.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(host_.connectionEnded, 1);
    EXPECT_EQ(host_.closed, 1);
    EXPECT_TRUE(state_.exitRequested);
    EXPECT_TRUE(state_.cardReleased);
    EXPECT_EQ(g_card.closePortCalls, 1);
    EXPECT_FALSE(settings_.commandLock) << "settings released";
    const int rssiCalls = g_card.rssiCalls;
    clock_.Advance(60'000);
    EXPECT_EQ(prompter_.messages.size(), 1) << "all timers stop";
    EXPECT_EQ(g_card.rssiCalls, rssiCalls);
  }
}

TEST_F(EventDispatchTest, PortLostEndsTheProgramAtOnce) {
  dispatch_.Start();
  clock_.Advance(1000);
  dispatch_.OnCardEvent(K2760_EV_PORT_LOST, 0);
  EXPECT_EQ(prompter_.messages, QStringList{"The wireless modem is pull out!"});
  EXPECT_EQ(host_.closed, 1);
  EXPECT_EQ(g_card.closePortCalls, 1);
  cardPresent_ = false;
  clock_.Advance(10'000);
  EXPECT_EQ(prompter_.messages.size(), 1) << "told once";
  EXPECT_EQ(host_.closed, 1);
}

TEST_F(EventDispatchTest, CardGoneBeforeTheSignalPollIsNotAsked) {
  dispatch_.Start();
  clock_.Advance(4500);  // the presence check at 3 s found the card
  const int rssiCalls = g_card.rssiCalls;
  cardPresent_ = false;
  clock_.Advance(500);  // the signal poll at 5 s
  EXPECT_EQ(g_card.rssiCalls, rssiCalls);
  EXPECT_EQ(g_card.timeCalls, 1);
  EXPECT_EQ(prompter_.messages, QStringList{"The wireless modem is pull out!"});
  EXPECT_EQ(host_.closed, 1);
}

}  // namespace
}  // namespace k2760
