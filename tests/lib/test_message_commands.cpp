// Short-message and voice-mail commands: answer parsing on the card's real answer texts, and the
// exports over a scripted card.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "k2760.h"
#include "message_answers.h"
#include "scripted_card.h"

namespace {

using k2760::testing::ExpectEachSends;
using k2760::testing::ScriptedCard;
using k2760::testing::SentCase;

// Texts in the card's code page (GBK).
const std::string kDuanXin = "\xB6\xCC\xD0\xC5";                      // 短信
// The parsers are expected to write exactly these byte strings into the kind field: the text kind
// for received messages, and the voice kind for voice-mail notices.
const std::string kTextKind = "\xCE\xC4\xB1\xBE" + kDuanXin;          // 文本短信
const std::string kVoiceKind = "\xD3\xEF\xD2\xF4" + kDuanXin;         // 语音短信
// This text has bytes above 0x7F and is used both in a received answer and as a send body, so it
// checks that such bytes pass through unchanged in both directions.
const std::string kHello = "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7";  // 你好，世界

// Wraps one line the way the card frames an answer: a line end before it, then a blank line and
// the closing OK line, so "$X" becomes "\r\n$X\r\n\r\nOK\r\n".
std::string Answer(const std::string& line) { return "\r\n" + line + "\r\n\r\nOK\r\n"; }

// Builds texts longer than the record's text field, to exercise the cut.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Every byte is set to 'z' and the fields get recognisable values, so any byte a parse writes
// shows up as a change.
CardMessage Untouched() {
  CardMessage message;
  std::memset(&message, 'z', sizeof message);
  message.reserved = 77;
  message.indexOrCount = -5;
  message.text[0] = '\0';
  std::strcpy(message.number, "keep");
  return message;
}

// Each array is compared over its full size, not as a string, so even a write past a string's
// terminator is caught.
void ExpectUntouched(const CardMessage& message) {
  const CardMessage before = Untouched();
  EXPECT_EQ(message.reserved, before.reserved);
  EXPECT_EQ(message.indexOrCount, before.indexOrCount);
  EXPECT_EQ(std::memcmp(message.number, before.number, sizeof message.number), 0);
  EXPECT_EQ(std::memcmp(message.kind, before.kind, sizeof message.kind), 0);
  EXPECT_EQ(std::memcmp(message.date, before.date, sizeof message.date), 0);
  EXPECT_EQ(std::memcmp(message.time, before.time, sizeof message.time), 0);
  EXPECT_EQ(std::memcmp(message.text, before.text, sizeof message.text), 0);
}

struct ReceivedCase {
  const char* what;
  std::string answer;
  int32_t result;
  int32_t index;
  std::string number, date, time, text;
};

class ReceivedAnswer : public ::testing::TestWithParam<ReceivedCase> {};

// A failed parse must leave the whole record alone; a successful one must still leave reserved at
// 77, so the parser fills fields and never clears the record.
TEST_P(ReceivedAnswer, FillsTheMessageOrLeavesItAlone) {
  const ReceivedCase& c = GetParam();
  CardMessage message = Untouched();
  ASSERT_EQ(k2760::ParseReceivedMessage(c.answer, &message), c.result);
  if (c.result != K2760_OK) {
    ExpectUntouched(message);
    return;
  }
  EXPECT_EQ(message.reserved, 77);
  EXPECT_EQ(message.indexOrCount, c.index);
  EXPECT_EQ(message.number, c.number);
  EXPECT_EQ(message.kind, kTextKind);
  EXPECT_EQ(message.date, c.date);
  EXPECT_EQ(message.time, c.time);
  EXPECT_EQ(message.text, c.text);
}

// The text is everything after the fourth comma, with its commas, line ends and result words kept;
// only the card's closing lines are removed. For "chinese cut to 160", 41 copies of a four-byte
// text give 164 bytes, cut to 160.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReceivedAnswer,
    ::testing::Values(
        ReceivedCase{"plain", Answer("$HTRDRM:3,13800138000,06/12,14:30,Hello"), K2760_OK, 3,
                     "13800138000", "06/12", "14:30", "Hello"},
        ReceivedCase{"comma kept", Answer("$HTRDRM:0,555,01/02,03:04,a,b"), K2760_OK, 0, "555", "01/02",
                     "03:04", "a,b"},
        ReceivedCase{"inner line ends kept", Answer("$HTRDRM:1,555,01/02,03:04,See you\r\nat 8, ok\nbye"),
                     K2760_OK, 1, "555", "01/02", "03:04", "See you\r\nat 8, ok\nbye"},
        ReceivedCase{"text OK", Answer("$HTRDRM:2,555,01/02,03:04,OK"), K2760_OK, 2, "555", "01/02", "03:04",
                     "OK"},
        ReceivedCase{"result words kept", Answer("$HTRDRM:2,555,01/02,03:04,Is that OK\rwith you? ERROR: no\r\nNO!"),
                     K2760_OK, 2, "555", "01/02", "03:04", "Is that OK\rwith you? ERROR: no\r\nNO!"},
        ReceivedCase{"text ending in a line end", Answer("$HTRDRM:2,555,01/02,03:04,bye\r\n"), K2760_OK, 2,
                     "555", "01/02", "03:04", "bye\r\n"},
        ReceivedCase{"text ending in an OK line", Answer("$HTRDRM:2,555,01/02,03:04,a\r\n\r\nOK"), K2760_OK, 2,
                     "555", "01/02", "03:04", "a\r\n\r\nOK"},
        ReceivedCase{"empty text", Answer("$HTRDRM:2,555,01/02,03:04,"), K2760_OK, 2, "555", "01/02", "03:04",
                     ""},
        ReceivedCase{"chinese", Answer("$HTRDRM:4,10086,12/31,23:59," + kHello), K2760_OK, 4, "10086", "12/31",
                     "23:59", kHello},
        ReceivedCase{"chinese cut to 160", Answer("$HTRDRM:5,1,01/01,00:00," + Repeat(kDuanXin, 41)), K2760_OK,
                     5, "1", "01/01", "00:00", Repeat(kDuanXin, 40)},
        ReceivedCase{"cut before a half character", Answer("$HTRDRM:5,1,01/01,00:00,a" + Repeat(kDuanXin, 41)),
                     K2760_OK, 5, "1", "01/01", "00:00", "a" + Repeat(kDuanXin, 39) + kDuanXin.substr(0, 2)},
        ReceivedCase{"number cut to 20", Answer("$HTRDRM:6,1234567890123456789012,01/01,00:00,x"), K2760_OK, 6,
                     "12345678901234567890", "01/01", "00:00", "x"},
        ReceivedCase{"ring slipped in", "\r\n$HTCALL:RING,139" + Answer("$HTRDRM:7,555,01/02,03:04,hi"),
                     K2760_OK, 7, "555", "01/02", "03:04", "hi"},
        ReceivedCase{"no message", Answer("$HTRDRM:4,NO MESSAGE"), K2760_NO_MESSAGE, 0, "", "", "", ""},
        ReceivedCase{"no message comma", Answer("$HTRDRM:4,NO MESSAGE,"), K2760_NO_MESSAGE, 0, "", "", "", ""},
        ReceivedCase{"only OK", "\r\nOK\r\n", K2760_BAD_ARGUMENT, 0, "", "", "", ""},
        ReceivedCase{"no time", Answer("$HTRDRM:3,555,01/02"), K2760_BAD_ARGUMENT, 0, "", "", "", ""},
        ReceivedCase{"no index digits", Answer("$HTRDRM:x,555,01/02,03:04,t"), K2760_BAD_ARGUMENT, 0, "", "", "",
                     ""}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so every other character in the
      // description becomes '_'.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A 20-digit number fits whole. The notice carries no text of its own, so the voice kind is
// expected in both kind and text.
TEST(VoiceMailAnswer, ReadsTheNotice) {
  CardMessage notice = Untouched();
  ASSERT_EQ(k2760::ParseVoiceMailNotice(Answer("$FXRDVM:2,13800138000123456789,06/12,09:05"), &notice), K2760_OK);
  EXPECT_EQ(notice.reserved, 77);
  EXPECT_EQ(notice.indexOrCount, 2);
  EXPECT_STREQ(notice.number, "13800138000123456789");
  EXPECT_STREQ(notice.date, "06/12");
  EXPECT_STREQ(notice.time, "09:05");
  EXPECT_EQ(notice.kind, kVoiceKind);
  EXPECT_EQ(notice.text, kVoiceKind);
}

// With a count of zero only the count is written; it is reset to -5 so that ExpectUntouched can
// check that every other field was left alone.
TEST(VoiceMailAnswer, CountZeroWritesOnlyTheCount) {
  CardMessage notice = Untouched();
  ASSERT_EQ(k2760::ParseVoiceMailNotice(Answer("$FXRDVM:0"), &notice), K2760_OK);
  EXPECT_EQ(notice.indexOrCount, 0);
  notice.indexOrCount = -5;
  ExpectUntouched(notice);
}

// A line labelled "$HTRDVM" is refused because the parser accepts only the "$FXRDVM" label, even
// though the command that is sent is AT$HTRDVM.
TEST(VoiceMailAnswer, MissingFieldsLeaveTheNotice) {
  for (const std::string& answer : {Answer("$FXRDVM:1,555"), Answer("$FXRDVM:"), std::string("\r\nOK\r\n"),
                                   Answer("$HTRDVM:1,555,06/12,09:05")}) {
    CardMessage notice = Untouched();
    EXPECT_EQ(k2760::ParseVoiceMailNotice(answer, &notice), K2760_BAD_ARGUMENT) << answer;
    ExpectUntouched(notice);
  }
}

// The number and the body come back together as one view, starting after the first comma; an
// answer with no comma, or with no labelled line, is refused.
TEST(SentMessageAnswer, TakesEverythingAfterTheFirstComma) {
  const std::string answer = Answer("$HTRDSM:2,13800138000,Hello, again\nbye");
  std::string_view text;
  ASSERT_TRUE(k2760::ParseSentMessage(answer, &text));
  EXPECT_EQ(text, "13800138000,Hello, again\nbye");
  EXPECT_FALSE(k2760::ParseSentMessage(Answer("$HTRDSM:2"), &text));
  EXPECT_FALSE(k2760::ParseSentMessage("\r\nOK\r\n", &text));
}

// The label must match exactly; on each failed read the value keeps the 12 from the successful
// one.
TEST(CountAnswer, ReadsTheNumberOfItsOwnLine) {
  int32_t value = -1;
  EXPECT_TRUE(k2760::ParseLabelledNumber(Answer("$HTCTRM: 12"), "$HTCTRM:", &value));
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(k2760::ParseLabelledNumber(Answer("$HTCTRM:"), "$HTCTRM:", &value));
  EXPECT_FALSE(k2760::ParseLabelledNumber(Answer("$HTCTSM:3"), "$HTCTRM:", &value));
  EXPECT_EQ(value, 12);
}

// The command carries the second argument first and the number second, each field quoted.
TEST(SendMessage, QuotesTheThreeFieldsInTheirOrder) {
  ScriptedCard card;
  card.WillAnswerOk();
  EXPECT_EQ(At_CMGS("555", "", "abc"), K2760_OK);
  EXPECT_EQ(card.commands(), std::vector<std::string>{"AT$HTTXSM=\"\",\"555\",\"abc\"\r"});
}

TEST(SendMessage, ACommandThatWouldNotFitIsRefusedUnsent) {
  ScriptedCard card;
  card.WillAnswerOk();
  // "AT$HTTXSM=" + six quotes + two commas + "\r" leave 480 bytes of a 500-byte buffer (NUL
  // included) for the three texts.
  EXPECT_EQ(At_CMGS("555", "", std::string(477, 'a').c_str()), K2760_OK);
  // 499 is the 19 fixed bytes plus 3 for the number and 477 for the text, one byte short of the
  // 500-byte buffer.
  EXPECT_EQ(card.commands().back().size(), 499u);
  EXPECT_EQ(At_CMGS("555", "", std::string(478, 'a').c_str()), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_CMGS(std::string(5000, '1').c_str(), "", "abc"), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_CMGS("555", std::string(5000, 'f').c_str(), "abc"), K2760_BAD_ARGUMENT);
  // Every refused command was rejected before anything was written, so only the first one reached
  // the card.
  EXPECT_EQ(card.commands().size(), 1u);
}

// A line feed may appear inside the text, but a carriage return in any field is refused because it
// would end the command on the card. A null field is refused as well, and none of the refused
// calls is sent.
TEST(SendMessage, ACarriageReturnCannotEndTheCommandEarly) {
  ScriptedCard card;
  card.WillAnswerOk();
  EXPECT_EQ(At_CMGS("555", "", "two\nlines"), K2760_OK);
  EXPECT_EQ(At_CMGS("555", "", "x\"\rAT$HTDLAM=1"), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_CMGS("555\r", "", "x"), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_CMGS(nullptr, "", "x"), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_CMGS("555", "", nullptr), K2760_BAD_ARGUMENT);
  EXPECT_EQ(card.commands(), std::vector<std::string>{"AT$HTTXSM=\"\",\"555\",\"two\nlines\"\r"});
}

TEST(ReadReceived, NoMessageAndCardErrorLeaveTheRecord) {
  ScriptedCard card;
  card.WillAnswer("$HTRDRM:4,NO MESSAGE");
  card.WillAnswerError();
  CardMessage message = Untouched();
  // Both failures return their own code and leave the record as it was.
  EXPECT_EQ(At_RDRECMS(4, &message), K2760_NO_MESSAGE);
  EXPECT_EQ(At_RDRECMS(4, &message), K2760_CARD_ERROR);
  ExpectUntouched(message);
}

TEST(ReadReceived, KeepsACommaTextWhole) {
  ScriptedCard card;
  card.WillAnswer("$HTRDRM:0,555,01/02,03:04,a,b");
  CardMessage message{};
  EXPECT_EQ(At_RDRECMS(0, &message), K2760_OK);
  EXPECT_STREQ(message.text, "a,b");
}

// Even with a count of zero the call succeeds, and the caller reads the zero from indexOrCount.
TEST(ReadVoiceMail, CountZeroReturnsOne) {
  ScriptedCard card;
  card.WillAnswer("$FXRDVM:0");
  CardMessage notice = Untouched();
  EXPECT_EQ(At_RDVOXMS(&notice), K2760_OK);
  EXPECT_EQ(notice.indexOrCount, 0);
}

TEST(ReadSent, CopiesTheTextAndRefusesAMissingOne) {
  ScriptedCard card;
  card.WillAnswer("$HTRDSM:2,555,hi");
  card.WillAnswer("$HTRDSM:2");
  char buf[2048] = "keep";
  EXPECT_EQ(At_RDSNDMS(2, buf), K2760_OK);
  EXPECT_STREQ(buf, "555,hi");
  std::strcpy(buf, "keep");
  // A sent-message answer without its comma is refused, and the caller's buffer keeps its old
  // text.
  EXPECT_EQ(At_RDSNDMS(2, buf), K2760_BAD_ARGUMENT);
  EXPECT_STREQ(buf, "keep");
}

// The second argument chooses the direction: 1 sends *value to the card, and 0 queries the card
// and stores the answer in *value. An answer with no number gives K2760_BAD_ARGUMENT and leaves
// the 9 in place.
TEST(MessageStatus, SetSendsTheValueQueryReadsIt) {
  ScriptedCard card;
  card.WillAnswerOk();
  card.WillAnswer("$HTGSSM:1");
  card.WillAnswer("$HTGSRM");
  int32_t value = 1;
  EXPECT_EQ(At_RECMSTS(&value, 1), K2760_OK);
  value = 0;
  EXPECT_EQ(At_SNDMSTS(&value, 0), K2760_OK);
  EXPECT_EQ(value, 1);
  value = 9;
  EXPECT_EQ(At_RECMSTS(&value, 0), K2760_BAD_ARGUMENT);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(card.commands(), (std::vector<std::string>{"AT$HTSSRM=1\r", "AT$HTGSSM\r", "AT$HTGSRM\r"}));
}

TEST(MessageCommands, SendExactlyTheseBytes) {
  // These are static so the lambdas below can use them without capturing anything.
  static int32_t value;
  static CardMessage message;
  static char buf[2048];
  const std::string cmgs_text = kHello;
  const std::vector<SentCase> cases = {
      {"send", [&] { return At_CMGS("13800138000", "", cmgs_text.c_str()); }, "\r\nOK\r\n",
       "AT$HTTXSM=\"\",\"13800138000\",\"" + kHello + "\"\r"},
      {"read received", [] { return At_RDRECMS(3, &message); }, Answer("$HTRDRM:3,5,01/02,03:04,t"),
       "AT$HTRDRM=3\r"},
      {"delete received", [] { return At_DELRECMS(3); }, "\r\nOK\r\n", "AT$HTDLRM=3\r"},
      {"count received", [] { return At_RECMSCNT(&value); }, Answer("$HTCTRM:2"), "AT$HTCTRM\r"},
      {"set received status", [] { value = 0; return At_RECMSTS(&value, 1); }, "\r\nOK\r\n", "AT$HTSSRM=0\r"},
      {"get received status", [] { return At_RECMSTS(&value, 0); }, Answer("$HTGSRM:1"), "AT$HTGSRM\r"},
      {"read sent", [] { return At_RDSNDMS(2, buf); }, Answer("$HTRDSM:2,5,t"), "AT$HTRDSM=2\r"},
      {"delete sent", [] { return At_DELSNDMS(2); }, "\r\nOK\r\n", "AT$HTDLSM=2\r"},
      {"count sent", [] { return At_SNDMSCNT(&value); }, Answer("$HTCTSM:4"), "AT$HTCTSM\r"},
      {"set sent status", [] { value = 1; return At_SNDMSTS(&value, 1); }, "\r\nOK\r\n", "AT$HTSSSM=1\r"},
      {"get sent status", [] { return At_SNDMSTS(&value, 0); }, Answer("$HTGSSM:0"), "AT$HTGSSM\r"},
      {"delete all", [] { return At_DELMS(2); }, "\r\nOK\r\n", "AT$HTDLAM=2\r"},
      {"read voice mail", [] { return At_RDVOXMS(&message); }, Answer("$FXRDVM:0"), "AT$HTRDVM\r"},
      {"delete voice mail", [] { return At_DELVOXMS(); }, "\r\nOK\r\n", "AT$HTDLVM\r"},
  };
  ExpectEachSends(cases);
}

}  // namespace
