// The command families end to end: the library's exports on a pty against the simulated card.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "card_fixture.h"
#include "phonebook_entry.h"

namespace k2760 {
namespace {

using namespace std::chrono_literals;
using testing::CardTest;
using testing::Entry;
using testing::PacedCardTest;

constexpr int32_t kUimBook = 1;
constexpr int32_t kCardBook = 0;
constexpr int32_t kSearchByName = 1;

// The seconds the card counts its call connected, read off its "state" line; -1 when missing.
int ConnectedSeconds(k2760sim::SimulatedCard& card) {
  constexpr std::string_view kCall = "\"call\":{";
  constexpr std::string_view kSeconds = "\"seconds\":";
  const std::string state = card.Control("state");
  const std::size_t call = state.find(kCall);
  const std::size_t at = call == std::string::npos ? call : state.find(kSeconds, call);
  return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + kSeconds.size());
}

class PhonebookEndToEnd : public CardTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(PhonebookEndToEnd, WriteReadSearchAndDeleteAnEntry) {
  const int32_t book = GetParam();
  int32_t free_index = -7;
  ASSERT_EQ(At_QryFirstFreePb(book, &free_index), K2760_OK);
  ASSERT_EQ(free_index, 0);

  const PbEntry written = Entry(free_index, "13800138000", "Li Lei");
  ASSERT_EQ(At_WRPB(book, &written), K2760_OK);
  PbEntry read{};
  ASSERT_EQ(At_RDPB(book, free_index, &read), K2760_OK);
  EXPECT_EQ(read.index, free_index);
  EXPECT_STREQ(read.number, "13800138000");
  EXPECT_STREQ(read.name, "Li Lei");
  ASSERT_EQ(At_QryFirstFreePb(book, &free_index), K2760_OK);
  EXPECT_EQ(free_index, 1);

  if (book == kUimBook) {  // the card searches its UIM book only
    PbEntry found[K2760_PHONEBOOK_ENTRIES] = {};
    int32_t count = kSearchByName;
    ASSERT_EQ(At_QRYPB(&count, "Lei", found), K2760_OK);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(found[0].number, "13800138000");
    EXPECT_STREQ(found[0].name, "Li Lei");
  }

  ASSERT_EQ(At_DelPbRecord(book, 0), K2760_OK);
  ASSERT_EQ(At_RDPB(book, 0, &read), K2760_OK);
  EXPECT_STRCASEEQ(read.number, "EMPTY");
  if (book == kUimBook) {
    int32_t count = kSearchByName;
    PbEntry found[K2760_PHONEBOOK_ENTRIES] = {};
    ASSERT_EQ(At_QRYPB(&count, "Lei", found), K2760_OK);
    EXPECT_EQ(count, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothBooks, PhonebookEndToEnd, ::testing::Values(kUimBook, kCardBook),
                         [](const auto& info) { return info.param == kUimBook ? "Uim" : "CardMemory"; });

TEST_F(CardTest, ReceivedMessageArrivesIsReadAndDeleted) {
  // "你好, world" in UTF-8 on the control socket; the card keeps and sends it as GBK.
  Control("sms 13800138000 \xE4\xBD\xA0\xE5\xA5\xBD, world");
  testing::PostedEvent stored;
  ASSERT_TRUE(window_.WaitFor(K2760_EV_MESSAGE_STORED, 2s, &stored));

  int32_t count = -1;
  ASSERT_EQ(At_RECMSCNT(&count), K2760_OK);
  EXPECT_EQ(count, 1);
  CardMessage message{};
  ASSERT_EQ(At_RDRECMS(static_cast<int32_t>(stored.param), &message), K2760_OK);
  EXPECT_EQ(message.indexOrCount, stored.param);
  EXPECT_STREQ(message.number, "13800138000");
  EXPECT_STREQ(message.text, "\xC4\xE3\xBA\xC3, world");  // GBK, the comma kept
  EXPECT_STREQ(message.kind, "\xCE\xC4\xB1\xBE\xB6\xCC\xD0\xC5");  // "文本短信" in GBK

  ASSERT_EQ(At_DELRECMS(static_cast<int32_t>(stored.param)), K2760_OK);
  EXPECT_EQ(At_RDRECMS(static_cast<int32_t>(stored.param), &message), K2760_NO_MESSAGE);
  ASSERT_EQ(At_RECMSCNT(&count), K2760_OK);
  EXPECT_EQ(count, 0);
}

// Texts that hold result words, line ends, commas and notification look-alikes, read back over a
// line paced like the real wire: every one comes back whole and none of them posts anything.
TEST_F(PacedCardTest, MessageTextsComeBackWholeWhateverTheyHold) {
  const std::vector<std::string> texts = {
      "Payment ERROR: card declined",
      "Is that OK\rwith you?",
      "first\r\nERROR\r\nthird",
      "ERROR: 5\r\nNO!\r\n",
      "OK",
      "1,2,,3\n$HTCALL:RING,999\r\n$HTCALL:CALL,END,DURATION:3s\r\n$HTREADY:\r\nOK\r\n",
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Control("sms 13800138000 " + testing::Escaped(texts[i]));
    ASSERT_TRUE(window_.WaitForCount(K2760_EV_MESSAGE_STORED, i + 1, 2s));
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    CardMessage message{};
    ASSERT_EQ(At_RDRECMS(static_cast<int32_t>(i), &message), K2760_OK) << i;
    EXPECT_EQ(message.indexOrCount, static_cast<int32_t>(i));
    EXPECT_STREQ(message.number, "13800138000");
    EXPECT_EQ(message.text, texts[i]);
  }

  // A sent text may hold line feeds (a carriage return would end the command).
  const std::string sent = "OK\nERROR\nNO!\n$HTCALL:RING,1\n";
  ASSERT_EQ(At_CMGS("13800138000", "", sent.c_str()), K2760_OK);
  char buf[2048] = {};
  ASSERT_EQ(At_RDSNDMS(0, buf), K2760_OK);
  EXPECT_TRUE(std::string_view(buf).starts_with("13800138000,")) << buf;
  EXPECT_TRUE(std::string_view(buf).ends_with("," + sent)) << buf;

  Control("voicemail 13900139000 2");
  CardMessage notice{};
  ASSERT_EQ(At_RDVOXMS(&notice), K2760_OK);
  EXPECT_EQ(notice.indexOrCount, 2);
  EXPECT_STREQ(notice.number, "13900139000");

  EXPECT_EQ(window_.Count(K2760_EV_RINGING), 0u);
  EXPECT_EQ(window_.Count(K2760_EV_CALL_ENDED), 0u);
  EXPECT_EQ(window_.Count(K2760_EV_CARD_READY), 0u);
}

TEST_F(CardTest, DialledCallAlertsConnectsAndHangsUp) {
  int32_t service = 0;
  ASSERT_EQ(At_CDMA(&service), K2760_OK);
  ASSERT_EQ(service, 2);
  ASSERT_EQ(At_CDV("13800138000"), K2760_OK);
  ASSERT_TRUE(window_.WaitFor(K2760_EV_ORIGINATION, 3s));
  ASSERT_TRUE(window_.WaitFor(K2760_EV_REMOTE_ALERTING, 3s));
  Control("answer");
  ASSERT_TRUE(window_.WaitFor(K2760_EV_CALL_CONNECTED, 3s));
  // Until the card counts a whole second connected, so a duration of 0 could not pass.
  ASSERT_TRUE(testing::WaitUntil([&] { return ConnectedSeconds(card_) >= 1; }, 3s));
  ASSERT_EQ(At_CHV(), K2760_OK);
  testing::PostedEvent ended;
  ASSERT_TRUE(window_.WaitFor(K2760_EV_CALL_ENDED, 1s, &ended));
  EXPECT_GE(ended.param, 1);  // the duration the card reported
}

TEST_F(CardTest, IncomingCallRingsWithItsCallerAndIsAnswered) {
  Control("ring 13900139000");
  testing::PostedEvent ring;
  ASSERT_TRUE(window_.WaitFor(K2760_EV_RINGING, 2s, &ring));
  EXPECT_EQ(ring.caller, "13900139000");
  EXPECT_EQ(AtQCCAV(), K2760_OK);
  Control("hangup");
  EXPECT_TRUE(window_.WaitFor(K2760_EV_CALL_ENDED, 2s));
}

TEST_F(CardTest, WrongPinCountsDownAndTheRightOneRestoresTheAttempts) {
  Control("pin 4321");
  int32_t left = -1;
  ASSERT_EQ(At_INPIN("1111", &left), K2760_OK);
  EXPECT_EQ(left, 2);
  ASSERT_EQ(At_INPIN("4321", &left), K2760_OK);
  EXPECT_EQ(left, 3);
  int32_t protection = -1;
  ASSERT_EQ(At_PINSTATUS(2, &protection), K2760_OK);
  EXPECT_EQ(protection, 1);
}

TEST_F(CardTest, SendingNeedsTheNetwork) {
  EXPECT_EQ(At_CMGS("13800138000", "", "hello"), K2760_OK);
  Control("network 0");
  EXPECT_EQ(At_CMGS("13800138000", "", "hello"), K2760_CARD_ERROR);
}

}  // namespace
}  // namespace k2760
