// The line parser as a pure function over bytes: what each byte sequence completes and posts,
// and at which byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "k2760.h"
#include "line_parser.h"
#include "message_answers.h"

namespace k2760 {
namespace {

std::string Escape(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += static_cast<char>(c);
  }
  return out;
}

// The result an answer completed with, as the log shows it.
std::string ResultName(int result) {
  if (result == K2760_OK) return "OK";
  if (result == K2760_CARD_ERROR) return "CARD_ERROR";
  return std::to_string(result);
}

// Plays the engine's part: a command is pending from byte `command_at` until its answer completes.
class Recorder final : public ParserSink {
 public:
  std::vector<std::string> Run(std::string_view bytes, std::size_t command_at = std::string_view::npos) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i == command_at) pending_ = true;
      Feed(bytes[i]);
    }
    return log_;
  }

  // The card's bytes as the port link reads them. Before each read, when no command waits, the
  // next one has been written: the program always has another command to send.
  void RunReads(const std::vector<std::string>& reads) {
    for (const std::string& read : reads) {
      pending_ = true;
      for (char byte : read) Feed(byte);
    }
  }

  const LineParser& parser() const { return parser_; }
  void DropAnswer() { parser_.DropAnswer(); }
  // Every answer's text as completed, and every event without its position.
  const std::vector<std::string>& answers() const { return answers_; }
  const std::vector<std::string>& events() const { return events_; }

 private:
  void Feed(char byte) {
    ++fed_;
    parser_.Feed(static_cast<uint8_t>(byte), pending_);
  }
  void OnAnswer(int result, std::string_view text) override {
    pending_ = false;
    answers_.emplace_back(text);
    log_.push_back("answer " + ResultName(result) + " '" + Escape(text) + "' @" + std::to_string(fed_));
  }
  void OnEvent(uint32_t code, intptr_t param, std::string_view caller) override {
    std::string entry = "event " + std::to_string(code) + " " + std::to_string(param);
    if (code == K2760_EV_RINGING || code == K2760_EV_CALL_WAITING) entry += " '" + std::string(caller) + "'";
    events_.push_back(entry);
    log_.push_back(entry + " @" + std::to_string(fed_));
  }

  LineParser parser_{*this};
  bool pending_ = false;
  std::size_t fed_ = 0;
  std::vector<std::string> log_;
  std::vector<std::string> answers_;
  std::vector<std::string> events_;
};

struct ParserCase {
  const char* name;
  std::string bytes;
  std::size_t command_at;  // npos: no command pending
  std::vector<std::string> expected;
};

constexpr std::size_t kIdle = std::string::npos;

class LineParserTable : public testing::TestWithParam<ParserCase> {};

TEST_P(LineParserTable, PostsAndCompletesAtTheDecidingByte) {
  const ParserCase& c = GetParam();
  Recorder recorder;
  EXPECT_EQ(recorder.Run(c.bytes, c.command_at), c.expected);
}

// A received message with a line feed inside its twelve body bytes.
const std::string kMessageWithLineFeed = "$HTRXRM:3,12,13800138000,06/12,14:30,hello\nworld!";

INSTANTIATE_TEST_SUITE_P(
    Answers, LineParserTable,
    testing::Values(
        ParserCase{"OkOnItsLineFeed", "\r\nOK\r\n", 0, {"answer OK '\\r\\nOK\\r\\n' @6"}},
        ParserCase{"InfoLineThenOk", "\r\n+CAD: 1\r\n\r\nOK\r\n", 0,
                   {"answer OK '\\r\\n+CAD: 1\\r\\n\\r\\nOK\\r\\n' @17"}},
        ParserCase{"OkNeedsItsLineFeed", "\r\nOK\r", 0, {}},
        ParserCase{"ErrorNumberLine", "\r\nERROR: 5\r\n", 0, {"answer CARD_ERROR '\\r\\nERROR: 5\\r\\n' @12"}},
        ParserCase{"ErrorLine", "\r\nERROR\r\n", 0, {"answer CARD_ERROR '\\r\\nERROR\\r\\n' @9"}},
        ParserCase{"ResultWordsInsideALineAreText",
                   "\r\n+GMR: ERROR: none\r\nIS IT OK\r\nOK FINE\r\nERROR: x\r\nERRORS\r\n\r\nOK\r\n", 0,
                   {"answer OK '\\r\\n+GMR: ERROR: none\\r\\nIS IT OK\\r\\nOK FINE\\r\\nERROR: x\\r\\nERRORS\\r\\n"
                    "\\r\\nOK\\r\\n' @64"}},
        ParserCase{"RefusalEndsAPlainLine", "\r\nPIN NO!\r\n", 0, {"answer CARD_ERROR '\\r\\nPIN NO!\\r\\n' @11"}},
        ParserCase{"RefusalInALabelledLineIsText", "\r\n$HTRDPB: NO!\r\n+CSQ: NO!\r\n\r\nOK\r\n", 0,
                   {"answer OK '\\r\\n$HTRDPB: NO!\\r\\n+CSQ: NO!\\r\\n\\r\\nOK\\r\\n' @33"}},
        ParserCase{"SearchAnswerEndingInDoubleColon", "\r\n$HTSRPB::x", 0, {"answer OK '\\r\\n$HTSRPB::x' @12"}},
        ParserCase{"SearchEndInAnyCase", "\r\n$htsrpb::\r\n", 0, {"answer OK '\\r\\n$htsrpb::\\r' @12"}},
        ParserCase{"SearchEndOnlyAtALineStart", "\r\n$HTSRPB:3,555,Li $HTSRPB::y\r\n\r\nOK\r\n", 0,
                   {"answer OK '\\r\\n$HTSRPB:3,555,Li $HTSRPB::y\\r\\n\\r\\nOK\\r\\n' @37"}},
        ParserCase{"EchoedCommandIsPartOfTheAnswer", "AT\r\r\nOK\r\n", 0, {"answer OK 'AT\\r\\r\\nOK\\r\\n' @9"}},
        ParserCase{"LeftoverOfALineBeforeTheCommandIsDropped", "\r\nOK\r\n\r\nERROR\r\n", 4,
                   {"answer CARD_ERROR '\\r\\n\\r\\nERROR\\r\\n' @15"}},
        ParserCase{"BytesAfterTheAnswerAreUnsolicited", "\r\nOK\r\n$HTREADY:\r\n", 0,
                   {"answer OK '\\r\\nOK\\r\\n' @6", "event 6 0 @15"}},
        ParserCase{"ReceivedMessageWithoutTextEndsOnItsOk", "\r\n$HTRDRM:4,NO MESSAGE\r\n\r\nOK\r\n", 0,
                   {"answer OK '\\r\\n$HTRDRM:4,NO MESSAGE\\r\\n\\r\\nOK\\r\\n' @30"}},
        ParserCase{"MessageHeaderCutShortThenError", "\r\n$HTRDSM\r\nERROR\r\n", 0,
                   {"answer CARD_ERROR '\\r\\n$HTRDSM\\r\\nERROR\\r\\n' @18"}},
        ParserCase{"MessageTextEndsOnlyWithTheClosingLines",
                   "\r\n$HTRDSM:1,OK\r\n\r\nERROR\r\nNO!\r\n\r\nOK\r\n", 0,
                   {"answer OK '\\r\\n$HTRDSM:1,OK\\r\\n\\r\\nERROR\\r\\nNO!\\r\\n\\r\\nOK\\r\\n' @36"}}),
    [](const testing::TestParamInfo<ParserCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NotificationsInsideAnswers, LineParserTable,
    testing::Values(
        ParserCase{"RingBeforeTheAnswerIsPostedAndLeftOut", "$HTCALL:RING,555\r\n\r\nOK\r\n", 0,
                   {"event 24 0 '555' @18", "answer OK '\\r\\nOK\\r\\n' @24"}},
        // A notification already under way is finished before the answer collection starts.
        ParserCase{"NotificationInProgressFinishesFirst", "$HTCALL:RING,555\r\n\r\nOK\r\n", 5,
                   {"event 24 0 '555' @18", "answer OK '\\r\\nOK\\r\\n' @24"}},
        ParserCase{"StatusTokenBetweenAnswerLines", "\r\n$HTSRV:ONLINE\r\n$HTRSSI:75\r\n\r\nOK\r\n", 0,
                   {"event 7 1 @17", "answer OK '\\r\\n$HTRSSI:75\\r\\n\\r\\nOK\\r\\n' @35"}},
        // Answers label lines with six characters too; only the card's own status token is one.
        ParserCase{"SixCharacterAnswerLabelsStayInTheAnswer",
                   "\r\n$HTPIN: INCORRECT:2\r\n$HTPUK: INCORRECT:9\r\n\r\nOK\r\n", 0,
                   {"answer OK '\\r\\n$HTPIN: INCORRECT:2\\r\\n$HTPUK: INCORRECT:9\\r\\n\\r\\nOK\\r\\n' @50"}},
        ParserCase{"UnknownTokensStayInTheAnswer", "\r\n$HTXYZQQ:1\r\n$abc\r\n\r\nOK\r\n", 0,
                   {"answer OK '\\r\\n$HTXYZQQ:1\\r\\n$abc\\r\\n\\r\\nOK\\r\\n' @26"}},
        ParserCase{"ReadyInsideTheAnswerTakesItsWholeLine", "\r\n$HTREADY: again\r\n\r\nOK\r\n", 0,
                   {"event 6 0 @11", "answer OK '\\r\\n\\r\\nOK\\r\\n' @25"}},
        ParserCase{"NotificationsBackToBack", "\r\n$HTRXRM:1,2,555,06/12,14:30,ab$HTCALL:RING,7\r\n\r\nOK\r\n", 0,
                   {"event 1 1 @32", "event 24 0 '7' @48", "answer OK '\\r\\n\\r\\nOK\\r\\n' @54"}},
        // The message body is counted: its last byte may be a line feed, the line end follows it.
        ParserCase{"MessageBodyEndingInALineFeed", "\r\n$HTRXRM:2,3,555,06/12,14:30,a,\n\r\nERROR: 3\r\n", 0,
                   {"event 1 2 @33", "answer CARD_ERROR '\\r\\nERROR: 3\\r\\n' @45"}}),
    [](const testing::TestParamInfo<ParserCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Notifications, LineParserTable,
    testing::Values(
        ParserCase{"MessagePostsOnItsLastBodyByte", kMessageWithLineFeed + "\r\n", kIdle,
                   {"event 1 3 @" + std::to_string(kMessageWithLineFeed.size())}},
        ParserCase{"MessageBodyWithCommas", "$HTRXRM:7,5,555,06/12,14:30,a,b,c$HTREADY:", kIdle,
                   {"event 1 7 @33", "event 6 0 @42"}},
        ParserCase{"EmptyMessageBodyDoesNotSwallowWhatFollows",
                   "$HTRXRM:4,0,555,06/12,14:30,\r\n$HTREADY:", kIdle, {"event 1 4 @28", "event 6 0 @39"}},
        ParserCase{"MessageWithUnreadableIndexPostsNothing", "$HTRXRM:x,2,555,06/12,14:30,ab\r\n$HTREADY:",
                   kIdle, {"event 6 0 @41"}},
        ParserCase{"ReadyOnItsColon", "$HTREADY: whatever\r\n", kIdle, {"event 6 0 @9"}},
        ParserCase{"StatusTokenWithO", "$HTSRV:ONLINE\r\n", kIdle, {"event 7 1 @15"}},
        ParserCase{"AnySixCharacterTokenOutsideAnAnswer", "$HTABC:ON\r\n", kIdle, {"event 7 1 @11"}},
        ParserCase{"StatusTokenWithoutO", "$HTSRV:XONLINE\r\n$HTSRV:\r\n", kIdle, {}},
        ParserCase{"RingWithCaller", "$HTCALL:RING,13800138000\r\n", kIdle, {"event 24 0 '13800138000' @26"}},
        ParserCase{"RingWithHiddenCaller", "$HTCALL:RING,\r\n", kIdle, {"event 24 0 '' @15"}},
        ParserCase{"RingCallerCutTo20Bytes", "$HTCALL:RING,123456789012345678901234\r\n", kIdle,
                   {"event 24 0 '12345678901234567890' @39"}},
        ParserCase{"CallWaiting", "$HTCALL:WAITING,555\r\n", kIdle, {"event 25 0 '555' @21"}},
        ParserCase{"EarphoneOnTheByteAfterTheComma", "$HTCALL:EARPHONE,1\r\n", kIdle, {"event 28 0 @18"}},
        ParserCase{"RemoteAlertingAtTheEighthByte", "$HTCALL:CALL,ALERTING\r\n", kIdle, {"event 21 0 @21"}},
        ParserCase{"ConnectedAtTheNinthByte", "$HTCALL:CALL,CONNECTED\r\n", kIdle, {"event 20 0 @22"}},
        ParserCase{"EndedBeforeAnswer", "$HTCALL:CALL,CANCELED\r\n", kIdle, {"event 22 0 @21"}},
        ParserCase{"EndedWithDuration", "$HTCALL:CALL,END,DURATION:35s\r\n", kIdle, {"event 23 35 @31"}},
        ParserCase{"Origination", "$HTCALL:ORIGINATION,VOICE CALL ORIGINATED \r\n", kIdle, {"event 26 0 @42"}},
        ParserCase{"Termination", "$HTCALL:TERMINATION,VOICE CALL TERMINATED  \r\n", kIdle, {"event 27 0 @43"}},
        ParserCase{"UnknownCallWordAfterARing", "$HTCALL:RING,5\r\n$HTCALL:HOLD,ALERTING\r\n", kIdle,
                   {"event 24 0 '5' @16"}},
        ParserCase{"ConsumedWithoutEvents", "$HTIR:1\r\n$HTRXVM:2,CODE\r\n$HTXYZQQ:CODE\r\n$HTMP:O\r\n", kIdle,
                   {}},
        ParserCase{"CodeRequestOnTheByteAfterCode", "PLEASE ENTER SERVICE CODE\r\n", kIdle, {"event 12 0 @26"}},
        ParserCase{"ShortCodeLineIsDropped", "ENTER CODE\r\n", kIdle, {}},
        ParserCase{"PlainLinesAreDropped", "hello\r\nRING\r\nOK\r\n", kIdle, {}}),
    [](const testing::TestParamInfo<ParserCase>& info) { return info.param.name; });

// Message texts that hold everything that ends an answer or opens a notification elsewhere.
const std::vector<std::string> kAwkwardTexts = {
    "Payment ERROR: card declined",
    "Is that OK\rwith you?",
    "line one\r\nERROR\r\nline three",
    "ERROR: 5\r\nretry",
    "no\r\nNO!\r\n",
    "OK",
    "OK\r\n",
    "\r\nOK",
    "",
    "a,b,,c\nsee $HTCALL:RING,999\r\n$HTCALL:CALL,END,DURATION:3s\r\n$HTREADY:\r\nend",
    "x\r\n$HTRXRM:1,3,555,06/12,14:30,abc\r\n$HTSRV:ONLINE\r\n$HTSRPB::y",
};

const std::string kCardClosing = "\r\n\r\nOK\r\n";
const std::string kNextAnswer = "\r\nERROR\r\n";

// Every split of the answer into two reads, then the next command's answer in a read of its own.
void ExpectWholeAtEverySplit(const std::string& answer) {
  for (std::size_t split = 1; split < answer.size(); ++split) {
    Recorder recorder;
    recorder.RunReads({answer.substr(0, split), answer.substr(split), kNextAnswer});
    ASSERT_EQ(recorder.answers(), (std::vector<std::string>{answer, kNextAnswer}))
        << Escape(answer) << " split at " << split;
    ASSERT_TRUE(recorder.events().empty()) << Escape(answer) << " split at " << split;
  }
}

class MessageText : public testing::TestWithParam<std::string> {};

TEST_P(MessageText, ReceivedMessageComesBackWholeAtEverySplit) {
  const std::string answer = "\r\n$HTRDRM:3,13800138000,06/12,14:30," + GetParam() + kCardClosing;
  ExpectWholeAtEverySplit(answer);
  CardMessage message{};
  ASSERT_EQ(ParseReceivedMessage(answer, &message), K2760_OK);
  EXPECT_EQ(message.text, GetParam());
  EXPECT_STREQ(message.time, "14:30");
}

TEST_P(MessageText, SentMessageComesBackWholeAtEverySplit) {
  const std::string answer = "\r\n$HTRDSM:2,555," + GetParam() + kCardClosing;
  ExpectWholeAtEverySplit(answer);
  std::string_view text;
  ASSERT_TRUE(ParseSentMessage(answer, &text));
  EXPECT_EQ(text, "555," + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Awkward, MessageText, testing::ValuesIn(kAwkwardTexts));

struct InsideCase {
  const char* name;
  std::string line;   // the notification line, as the card sends it
  std::string event;  // what it posts
};

class NotificationInsideAnswer : public testing::TestWithParam<InsideCase> {};

// The notification arrives before the answer's first line, between its lines and before its
// closing OK line; the answer and the reads are split at every position.
TEST_P(NotificationInsideAnswer, IsPostedAndLeftOutAtEverySplit) {
  const InsideCase& c = GetParam();
  const std::string info = "\r\n$HTRDPB:3,13800138000,Li Lei\r\n+CSQ: 20,99\r\n";
  const std::string answer = info + "\r\nOK\r\n";
  for (std::size_t at : {std::size_t{0}, std::size_t{2}, info.size() - 13, info.size()}) {
    const std::string stream = answer.substr(0, at) + c.line + answer.substr(at);
    for (std::size_t split = 1; split < stream.size(); ++split) {
      Recorder recorder;
      recorder.RunReads({stream.substr(0, split), stream.substr(split)});
      ASSERT_EQ(recorder.answers(), std::vector<std::string>{answer}) << Escape(stream) << " split at " << split;
      ASSERT_EQ(recorder.events(), std::vector<std::string>{c.event}) << Escape(stream) << " split at " << split;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    CardLines, NotificationInsideAnswer,
    testing::Values(InsideCase{"Ring", "$HTCALL:RING,13900139000\r\n", "event 24 0 '13900139000'"},
                    InsideCase{"NewMessageWithCommasAndALineFeed",
                               "$HTRXRM:6,18,555,06/12,14:30,a,b\nOK\r\nERROR: 1,\r\n", "event 1 6"},
                    InsideCase{"CallEnded", "$HTCALL:CALL,END,DURATION:12s\r\n", "event 23 12"},
                    InsideCase{"StatusToken", "$HTSRV:ONLINE\r\n", "event 7 1"},
                    InsideCase{"CardReady", "$HTREADY:\r\n", "event 6 0"}),
    [](const testing::TestParamInfo<InsideCase>& info) { return info.param.name; });

// The engine drops what it collected of an answer nobody waits for any more (a command that
// timed out and was never answered) before the next command starts.
TEST(LineParser, DroppedAnswerDoesNotJoinTheNextOne) {
  Recorder recorder;
  recorder.Run("\r\n$HTRDRM:1,555,06/12,14:30,half a te", 0);
  recorder.DropAnswer();
  EXPECT_EQ(recorder.Run("\r\nOK\r\n", 0), std::vector<std::string>{"answer OK '\\r\\nOK\\r\\n' @43"});
}

TEST(LineParser, DroppingAnAnswerStillFinishesTheNotificationInsideIt) {
  Recorder recorder;
  recorder.Run("\r\n+CSQ: 9,9\r\n$HTCALL:RI", 0);
  recorder.DropAnswer();
  EXPECT_EQ(recorder.Run("NG,77\r\n\r\nOK\r\n", 0),
            (std::vector<std::string>{"event 24 0 '77' @30", "answer OK '\\r\\nOK\\r\\n' @36"}));
}

TEST(LineParser, LineOfMoreThan2047BytesIsDiscardedWhole) {
  Recorder recorder;
  // A message that announces more body than a line can hold never posts; the parser starts
  // afresh at the line limit and still sees the notification after it.
  std::string stream = "$HTRXRM:1,4000,555,06/12,14:30,";
  stream.append(2048 - stream.size(), 'x');
  stream += "\n$HTCALL:RING,777\r\n";
  EXPECT_EQ(recorder.Run(stream), std::vector<std::string>{"event 24 0 '777' @" + std::to_string(stream.size())});
}

TEST(LineParser, AnswerLongerThanTheLineIsDroppedAndTheNextOneStillCompletes) {
  Recorder recorder;
  std::string stream(3000, 'y');
  stream += "\r\nOK\r\n";
  const auto log = recorder.Run(stream, 0);
  ASSERT_EQ(log.size(), 1u);
  // The first 2,048 bytes were thrown away; the answer is what came after the reset.
  EXPECT_EQ(log[0], "answer OK '" + std::string(952, 'y') + "\\r\\nOK\\r\\n' @3006");
}

TEST(LineParser, RandomBytesNeverOverrunTheLine) {
  std::mt19937 random(2760);
  // Bytes drawn mostly from the card's own vocabulary, so the state machine reaches every state.
  const std::string vocabulary = "$HTRXRMCALINGWTEOPDY:, \r\n0123456789sKNO!";
  for (int round = 0; round < 200; ++round) {
    Recorder recorder;
    std::string bytes(4096, '\0');
    for (char& b : bytes)
      b = (random() % 4 == 0) ? static_cast<char>(random() % 256) : vocabulary[random() % vocabulary.size()];
    recorder.Run(bytes, (round % 2 == 0) ? random() % bytes.size() : kIdle);
    EXPECT_LT(recorder.parser().line_length(), kLineSize);
  }
}

}  // namespace
}  // namespace k2760
