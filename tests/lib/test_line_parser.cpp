// The line parser as a pure function over bytes: what each byte sequence completes and posts,
// and at which byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "line_parser.h"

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

// Plays the engine's part: a command is pending from byte `command_at` until its answer completes.
class Recorder final : public ParserSink {
 public:
  std::vector<std::string> Run(std::string_view bytes, std::size_t command_at = std::string_view::npos) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i == command_at) pending_ = true;
      fed_ = i + 1;
      parser_.Feed(static_cast<uint8_t>(bytes[i]), pending_);
    }
    return log_;
  }
  const LineParser& parser() const { return parser_; }

 private:
  void OnAnswer(int result, std::string_view text) override {
    pending_ = false;
    log_.push_back("answer " + std::to_string(result) + " '" + Escape(text) + "' @" + std::to_string(fed_));
  }
  void OnEvent(uint32_t code, intptr_t param, std::string_view caller) override {
    std::string entry = "event " + std::to_string(code) + " " + std::to_string(param);
    if (code == 24 || code == 25) entry += " '" + std::string(caller) + "'";
    log_.push_back(entry + " @" + std::to_string(fed_));
  }

  LineParser parser_{*this};
  bool pending_ = false;
  std::size_t fed_ = 0;
  std::vector<std::string> log_;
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
        ParserCase{"OkOnItsLineFeed", "\r\nOK\r\n", 0, {"answer 1 '\\r\\nOK\\r\\n' @6"}},
        ParserCase{"InfoLineThenOk", "\r\n+CAD: 1\r\n\r\nOK\r\n", 0,
                   {"answer 1 '\\r\\n+CAD: 1\\r\\n\\r\\nOK\\r\\n' @17"}},
        // Complete on the space after "ERROR:"; the number is then an ordinary line, dropped.
        ParserCase{"ErrorColonCompletesOnTheNextByte", "\r\nERROR: 12\r\n", 0, {"answer -2 '\\r\\nERROR: ' @9"}},
        ParserCase{"ErrorLine", "\r\nERROR\r\n", 0, {"answer -2 '\\r\\nERROR\\r\\n' @9"}},
        ParserCase{"NoAnswerWord", "\r\n$HTRDPB: NO!\r\n", 0, {"answer -2 '\\r\\n$HTRDPB: NO!\\r\\n' @16"}},
        ParserCase{"SearchAnswerEndingInDoubleColon", "\r\n$HTSRPB::x", 0, {"answer 1 '\\r\\n$HTSRPB::x' @12"}},
        ParserCase{"EchoedCommandIsPartOfTheAnswer", "AT\r\r\nOK\r\n", 0, {"answer 1 'AT\\r\\r\\nOK\\r\\n' @9"}},
        ParserCase{"NotificationWhilePendingIsSwallowed", "$HTCALL:RING,555\r\n\r\nOK\r\n", 0,
                   {"answer 1 '$HTCALL:RING,555\\r\\n\\r\\nOK\\r\\n' @24"}},
        // A notification already under way is finished before the answer collection starts.
        ParserCase{"NotificationInProgressFinishesFirst", "$HTCALL:RING,555\r\n\r\nOK\r\n", 5,
                   {"event 24 0 '555' @18", "answer 1 '\\r\\nOK\\r\\n' @24"}},
        ParserCase{"BytesAfterTheAnswerAreUnsolicited", "\r\nOK\r\n$HTREADY:\r\n", 0,
                   {"answer 1 '\\r\\nOK\\r\\n' @6", "event 6 0 @15"}}),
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
  EXPECT_EQ(log[0], "answer 1 '" + std::string(952, 'y') + "\\r\\nOK\\r\\n' @3006");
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
