// The command engine end to end: the library's port on a pty, the simulated card behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "card_fixture.h"
#include "transaction.h"

namespace k2760 {
namespace {

using namespace std::chrono_literals;
using testing::CardTest;
using testing::PacedCardTest;

TEST(EngineWithoutPort, EveryCommandReturnsPortClosed) {
  EXPECT_EQ(At(), K2760_PORT_CLOSED);
  EXPECT_EQ(AtEx(0), K2760_PORT_CLOSED);
  ClosePort();  // nothing open: returns at once
}

TEST(EngineWithoutPort, OpeningAMissingDeviceFails) {
  EXPECT_EQ(InitPort("/nonexistent/ttyK2760", 115200, 8, 1, 0), K2760_OPEN_FAILED);
  EXPECT_EQ(InitPort("ttyNoSuchCard", 115200, 8, 1, 0), K2760_OPEN_FAILED);
  EXPECT_EQ(At(), K2760_PORT_CLOSED);
}

TEST(EngineWithoutPort, LineSettingsTermiosCannotCarryAreRefused) {
  k2760sim::SimulatedCard card;
  ASSERT_TRUE(card.Start());
  EXPECT_EQ(InitPort(card.PortPath().c_str(), 12345, 8, 1, 0), K2760_OPEN_FAILED);   // no such baud rate
  EXPECT_EQ(InitPort(card.PortPath().c_str(), 115200, 9, 1, 0), K2760_OPEN_FAILED);  // no 9-bit bytes
  EXPECT_EQ(InitPort(card.PortPath().c_str(), 115200, 8, 1, 7), K2760_OPEN_FAILED);  // no parity 7
  // One and a half stop bits (code 2) open with the nearest setting.
  EXPECT_EQ(InitPort(card.PortPath().c_str(), 115200, 8, 2, 0), K2760_OK);
  ClosePort();
}

TEST(EngineWithoutPort, WithoutAnAnswerTimeoutACommandDoesNotWait) {
  k2760sim::SimulatedCard card;
  ASSERT_TRUE(card.Start());
  const int32_t no_wait[2] = {3, 0};
  InitComParam(no_wait);
  ASSERT_EQ(InitPort(card.PortPath().c_str(), 115200, 8, 1, 0), K2760_OK);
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
  EXPECT_EQ(InitPort(card_.PortPath().c_str(), 115200, 8, 1, 0), K2760_OPEN_FAILED);
  EXPECT_EQ(At(), K2760_OK);  // the first link is untouched
}

// Many writes, and the paced line spreads each over several reads.
TEST_F(PacedCardTest, AnswerSplitAcrossManySmallWritesIsAssembled) {
  Control("silent on");
  auto command = std::async(std::launch::async, [] {
    char answer[kAnswerSize] = {};
    const int result = Transact("AT+GMI\r", answer);
    return std::make_pair(result, std::string(answer));
  });
  ASSERT_TRUE(CardReceived("AT+GMI"));
  for (const char* piece : {"\\r", "\\n+GMI:", " Tar", "vo\\r", "\\n", "\\r\\nO", "K", "\\r", "\\n"})
    Control(std::string("send ") + piece);
  const auto [result, answer] = command.get();
  EXPECT_EQ(result, K2760_OK);
  EXPECT_EQ(answer, "\r\n+GMI: Tarvo\r\n\r\nOK\r\n");
}

TEST_F(CardTest, LateAnswerOfATimedOutCommandIsNotTakenByTheNextOne) {
  SetTimeout(500);
  Control("delay 750");
  EXPECT_EQ(At(), K2760_TIMEOUT);
  Control("delay 0");
  // Sent while the first command's "OK" is still on its way.
  char answer[kAnswerSize];
  EXPECT_EQ(Transact("AT+NOSUCHTHING\r", answer), K2760_CARD_ERROR);
  EXPECT_STREQ(answer, "\r\nERROR\r\n");
  EXPECT_EQ(At(), K2760_OK);
}

// The late answer is still read as an answer: a line of its message text that looks like a
// notification posts nothing.
TEST_F(CardTest, LateMessageAnswerPostsNothingFromItsText) {
  Control("sms 555 see\\r\\n$HTCALL:RING,999\\r\\nOK\\r\\n");
  ASSERT_TRUE(window_.WaitFor(K2760_EV_MESSAGE_STORED, 2s));
  SetTimeout(500);
  Control("delay 750");
  CardMessage message{};
  EXPECT_EQ(At_RDRECMS(0, &message), K2760_TIMEOUT);
  Control("delay 0");
  Control("ready");  // the card sends it after the late answer
  ASSERT_TRUE(window_.WaitFor(K2760_EV_CARD_READY, 2s));
  EXPECT_EQ(window_.Count(K2760_EV_RINGING), 0u);
  EXPECT_EQ(At(), K2760_OK);
}

// A card that dropped commands is owed nothing for long: once it answers again, every command
// gets its own answer at once.
TEST_F(CardTest, SilentCardThatResumesAnswersEveryLaterCommand) {
  SetTimeout(300);
  Control("silent on");
  EXPECT_EQ(At(), K2760_TIMEOUT);
  EXPECT_EQ(At(), K2760_TIMEOUT);
  Control("silent off");
  EXPECT_EQ(At(), K2760_OK);  // after the last dropped command's answer time is up
  const auto started = std::chrono::steady_clock::now();
  char answer[kAnswerSize];
  for (int round = 0; round < 5; ++round) {
    EXPECT_EQ(Transact("AT+NOSUCHTHING\r", answer), K2760_CARD_ERROR);
    EXPECT_EQ(At(), K2760_OK);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 300ms);
}

TEST_F(CardTest, RestartedCardIsOwedNoAnswer) {
  SetTimeout(1000);
  Control("silent on");
  EXPECT_EQ(At(), K2760_TIMEOUT);
  Control("silent off");
  Control("send $HTREADY:\\r\\n");
  ASSERT_TRUE(window_.WaitFor(K2760_EV_CARD_READY, 2s));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(At(), K2760_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);  // did not wait for the dropped one
}

TEST_F(CardTest, ClosingThePortReleasesAWaitingCommand) {
  SetTimeout(30000);
  Control("silent on");
  auto command = std::async(std::launch::async, [] { return At(); });
  ASSERT_TRUE(CardReceived("AT"));
  // A second thread's command waits for its turn behind the first.
  auto queued = std::async(std::launch::async, [] { return AtEx(0); });
  const auto started = std::chrono::steady_clock::now();
  ClosePort();
  ASSERT_EQ(command.wait_for(2s), std::future_status::ready);
  ASSERT_EQ(queued.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(command.get(), K2760_PORT_CLOSED);
  EXPECT_EQ(queued.get(), K2760_PORT_CLOSED);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(At(), K2760_PORT_CLOSED);
}

TEST_F(CardTest, PortCanBeClosedAndOpenedAgain) {
  ClosePort();
  ASSERT_EQ(InitPort(card_.PortPath().c_str(), 115200, 8, 1, 0), K2760_OK);
  EXPECT_EQ(At(), K2760_OK);
}

TEST_F(CardTest, UnplugReleasesTheWaitingCommandAndRefusesEveryLaterOne) {
  SetTimeout(30000);
  Control("silent on");
  auto command = std::async(std::launch::async, [] { return At(); });
  ASSERT_TRUE(CardReceived("AT"));
  const auto started = std::chrono::steady_clock::now();
  Control("unplug");
  ASSERT_EQ(command.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(command.get(), K2760_PORT_CLOSED);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  ASSERT_TRUE(window_.WaitFor(K2760_EV_PORT_LOST, 2s));

  const auto later = std::chrono::steady_clock::now();
  EXPECT_EQ(At(), K2760_PORT_CLOSED);
  EXPECT_EQ(AtEx(0), K2760_PORT_CLOSED);
  EXPECT_LT(std::chrono::steady_clock::now() - later, 1s);
  EXPECT_EQ(InitPort(card_.PortPath().c_str(), 115200, 8, 1, 0), K2760_OPEN_FAILED);  // still open until closed

  ClosePort();  // the reader has ended: no more events can come
  EXPECT_EQ(window_.Count(K2760_EV_PORT_LOST), 1u);
  k2760sim::SimulatedCard replugged;
  ASSERT_TRUE(replugged.Start());
  ASSERT_EQ(InitPort(replugged.PortPath().c_str(), 115200, 8, 1, 0), K2760_OK);
  EXPECT_EQ(At(), K2760_OK);
  ClosePort();
}

TEST_F(CardTest, CardGoneWhileALateAnswerIsOwedRefusesTheNextCommandAtOnce) {
  SetTimeout(1000);
  Control("silent on");
  EXPECT_EQ(At(), K2760_TIMEOUT);
  auto next = std::async(std::launch::async, [] { return At(); });  // waits for the owed answer
  Control("unplug");
  ASSERT_EQ(next.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(next.get(), K2760_PORT_CLOSED);
}

// A ring, a new message whose body holds commas, a line feed and result words, and a call end
// arrive in the middle of an answer, spread over many reads by the paced line.
TEST_F(PacedCardTest, NotificationsInsideAnAnswerArePostedAndLeftOut) {
  Control("silent on");
  auto command = std::async(std::launch::async, [] {
    char answer[kAnswerSize] = {};
    const int result = Transact("AT$HTRDPB=3\r", answer);
    return std::make_pair(result, std::string(answer));
  });
  ASSERT_TRUE(CardReceived("AT$HTRDPB=3"));
  const std::string body = "a,b\nOK\r\nERROR: 1,";
  for (const std::string& piece :
       {std::string("\r\n$HTRDPB:3,13800138000,Li"), std::string(" Lei\r\n$HTCALL:RI"),
        std::string("NG,13900139000\r\n$HTRXRM:5,") + std::to_string(body.size()) + ",555,06/12,14:30,",
        body + "\r\n$HTCALL:CALL,END,DURA", std::string("TION:12s\r\n\r\nO"), std::string("K\r\n")})
    Control("send " + testing::Escaped(piece));
  ASSERT_EQ(command.wait_for(5s), std::future_status::ready);
  const auto [result, answer] = command.get();
  EXPECT_EQ(result, K2760_OK);
  EXPECT_EQ(answer, "\r\n$HTRDPB:3,13800138000,Li Lei\r\n\r\nOK\r\n");
  testing::PostedEvent ring, stored, ended;
  ASSERT_TRUE(window_.WaitFor(K2760_EV_RINGING, 2s, &ring));
  ASSERT_TRUE(window_.WaitFor(K2760_EV_MESSAGE_STORED, 2s, &stored));
  ASSERT_TRUE(window_.WaitFor(K2760_EV_CALL_ENDED, 2s, &ended));
  EXPECT_EQ(ring.caller, "13900139000");
  EXPECT_EQ(stored.param, 5);
  EXPECT_EQ(ended.param, 12);
}

TEST_F(CardTest, TwoThreadsEachGetTheirOwnAnswers) {
  Control("pbfill uim");
  constexpr int kRounds = 200;
  // Counts the answers that do not belong to the request.
  const auto read_entry = [](int32_t index) {
    char number[16];
    std::snprintf(number, sizeof number, "1380000%04d", index);  // as "pbfill" numbers them
    int wrong = 0;
    for (int round = 0; round < kRounds; ++round) {
      PbEntry entry{};
      wrong += At_RDPB(1, index, &entry) != K2760_OK || entry.index != index || std::strcmp(entry.number, number) != 0;
    }
    return wrong;
  };
  const auto probe_and_fail = [] {
    int wrong = 0;
    char answer[kAnswerSize];
    for (int round = 0; round < kRounds; ++round) {
      wrong += At() != K2760_OK;
      wrong += Transact("AT+NOSUCHTHING\r", answer) != K2760_CARD_ERROR;
    }
    return wrong;
  };
  auto first = std::async(std::launch::async, read_entry, 100);
  auto second = std::async(std::launch::async, read_entry, 0);
  auto third = std::async(std::launch::async, probe_and_fail);
  EXPECT_EQ(first.get(), 0);
  EXPECT_EQ(second.get(), 0);
  EXPECT_EQ(third.get(), 0);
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
