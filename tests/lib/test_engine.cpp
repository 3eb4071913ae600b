// The command engine end to end: the library's port on a pty, the simulated card behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "card_fixture.h"
#include "transaction.h"

namespace k2760 {
namespace {

using namespace std::chrono_literals;
using testing::CardTest;

TEST(EngineWithoutPort, EveryCommandReturnsPortClosed) {
  EXPECT_EQ(At(), K2760_PORT_CLOSED);
  EXPECT_EQ(AtEx(0), K2760_PORT_CLOSED);
  ClosePort();  // nothing open: returns at once
}

TEST(EngineWithoutPort, OpeningAMissingDeviceFails) {
  EXPECT_EQ(InitPort("/nonexistent/ttyK2760", 115200, 8, 1, 0), 0);
  EXPECT_EQ(InitPort("ttyNoSuchCard", 115200, 8, 1, 0), 0);
  EXPECT_EQ(At(), K2760_PORT_CLOSED);
}

TEST(EngineWithoutPort, LineSettingsTermiosCannotCarryAreRefused) {
  k2760sim::SimulatedCard card;
  ASSERT_TRUE(card.Start());
  EXPECT_EQ(InitPort(card.PortPath().c_str(), 12345, 8, 1, 0), 0);   // no such baud rate
  EXPECT_EQ(InitPort(card.PortPath().c_str(), 115200, 9, 1, 0), 0);  // no 9-bit bytes
  EXPECT_EQ(InitPort(card.PortPath().c_str(), 115200, 8, 1, 7), 0);  // no parity 7
  // One and a half stop bits (code 2) open with the nearest setting.
  EXPECT_EQ(InitPort(card.PortPath().c_str(), 115200, 8, 2, 0), 1);
  ClosePort();
}

TEST(EngineWithoutPort, WithoutAnAnswerTimeoutACommandDoesNotWait) {
  k2760sim::SimulatedCard card;
  ASSERT_TRUE(card.Start());
  const int32_t no_wait[2] = {3, 0};
  InitComParam(no_wait);
  ASSERT_EQ(InitPort(card.PortPath().c_str(), 115200, 8, 1, 0), 1);
  card.Control("silent on");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(At(), K2760_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
  ClosePort();
}

TEST_F(CardTest, ProbeAndEchoAreAnswered) {
  EXPECT_EQ(At(), K2760_OK);
  EXPECT_EQ(AtEx(1), K2760_OK);
  EXPECT_EQ(AtEx(0), K2760_OK);
  char answer[kAnswerSize];
  EXPECT_EQ(Transact("AT+NOSUCHTHING\r", answer), K2760_CARD_ERROR);
  EXPECT_STREQ(answer, "\r\nERROR\r\n");
}

TEST_F(CardTest, SecondOpenWhileOpenIsRefused) {
  EXPECT_EQ(InitPort(card_.PortPath().c_str(), 115200, 8, 1, 0), 0);
  EXPECT_EQ(At(), K2760_OK);  // the first link is untouched
}

TEST_F(CardTest, AnswerSplitAcrossManySmallWritesIsAssembled) {
  Control("silent on");
  auto command = std::async(std::launch::async, [] {
    char answer[kAnswerSize] = {};
    const int result = Transact("AT+GMI\r", answer);
    return std::make_pair(result, std::string(answer));
  });
  std::this_thread::sleep_for(50ms);
  for (const char* piece : {"\\r", "\\n+GMI:", " Tar", "vo\\r", "\\n", "\\r\\nO", "K", "\\r", "\\n"}) {
    Control(std::string("send ") + piece);
    std::this_thread::sleep_for(5ms);
  }
  const auto [result, answer] = command.get();
  EXPECT_EQ(result, K2760_OK);
  EXPECT_EQ(answer, "\r\n+GMI: Tarvo\r\n\r\nOK\r\n");
}

TEST_F(CardTest, LateAnswerOfATimedOutCommandIsNotTakenByTheNextOne) {
  SetTimeout(200);
  Control("delay 400");
  EXPECT_EQ(At(), K2760_TIMEOUT);
  std::this_thread::sleep_for(400ms);  // the late "OK" arrives while nothing waits
  Control("delay 0");
  char answer[kAnswerSize];
  EXPECT_EQ(Transact("AT+NOSUCHTHING\r", answer), K2760_CARD_ERROR);
  EXPECT_STREQ(answer, "\r\nERROR\r\n");
}

TEST_F(CardTest, ClosingThePortReleasesAWaitingCommand) {
  SetTimeout(30000);
  Control("silent on");
  auto command = std::async(std::launch::async, [] { return At(); });
  std::this_thread::sleep_for(100ms);
  const auto started = std::chrono::steady_clock::now();
  ClosePort();
  ASSERT_EQ(command.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(command.get(), K2760_PORT_CLOSED);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(At(), K2760_PORT_CLOSED);
}

TEST_F(CardTest, PortCanBeClosedAndOpenedAgain) {
  ClosePort();
  ASSERT_EQ(InitPort(card_.PortPath().c_str(), 115200, 8, 1, 0), 1);
  EXPECT_EQ(At(), K2760_OK);
}

TEST_F(CardTest, UnplugPostsPortLostOnceAndCommandsThenTimeOut) {
  SetTimeout(300);
  Control("unplug");
  ASSERT_TRUE(window_.WaitFor(K2760_EV_PORT_LOST, 2s));
  EXPECT_EQ(At(), K2760_TIMEOUT);
  std::this_thread::sleep_for(100ms);
  int lost = 0;
  for (const auto& e : window_.events()) lost += e.code == K2760_EV_PORT_LOST;
  EXPECT_EQ(lost, 1);
}

TEST_F(CardTest, NotificationsReachTheRegisteredWindow) {
  Control("ring 13800138000");
  testing::PostedEvent ring;
  ASSERT_TRUE(window_.WaitFor(K2760_EV_RINGING, 2s, &ring));
  EXPECT_EQ(ring.caller, "13800138000");
  Control("send $HTREADY:\\r\\n");
  EXPECT_TRUE(window_.WaitFor(K2760_EV_CARD_READY, 2s));
}

TEST_F(CardTest, WithoutARegisteredWindowEventsAreDropped) {
  ModemEventNotify(nullptr, 0, 0);
  Control("send $HTCALL:RING,555\\r\\n");
  EXPECT_EQ(At(), K2760_OK);  // the parser went on and the line did not disturb the next answer
  EXPECT_TRUE(window_.events().empty());
}

}  // namespace
}  // namespace k2760
