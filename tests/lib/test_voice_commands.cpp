// Voice-call, audio and call-forwarding commands: answer parsing on the card's real answer
// texts, and the exports over a scripted card.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "k2760.h"
#include "scripted_card.h"
#include "voice_answers.h"

namespace {

using k2760::testing::RecordingWindow;
using k2760::testing::ExpectEachSends;
using k2760::testing::ScriptedCard;
using k2760::testing::SentCase;

// Frames one information line as the card answers: CR LF, the line, CR LF, then a blank line and
// OK.
std::string Answer(const std::string& line) { return "\r\n" + line + "\r\n\r\nOK\r\n"; }

using Parser = bool (*)(std::string_view, int32_t*);

// The expected return is `parsed`, and `value` is what must then be written; on false the output
// must keep its initial value.
struct ParseCase {
  const char* what;
  Parser parse;
  std::string answer;
  bool parsed;
  int32_t value;
};

class VoiceAnswer : public ::testing::TestWithParam<ParseCase> {};

TEST_P(VoiceAnswer, ReadsTheValueOrLeavesIt) {
  const ParseCase& c = GetParam();
  // -99 marks an untouched output, since a failed parse must not write it.
  int32_t value = -99;
  ASSERT_EQ(c.parse(c.answer, &value), c.parsed);
  EXPECT_EQ(value, c.parsed ? c.value : -99);
}

// ParseVolume takes the last character of the value, so "LEVEL5" gives 5 and "5A" succeeds with 0.
// ParseMicrophoneGain takes the second field, but for a second field of 7 or 4 it takes the
// fourth. A bare OK is a duration of 0, and an echoed "ATS0?" ahead of the auto answer is skipped.
INSTANTIATE_TEST_SUITE_P(
    Answers, VoiceAnswer,
    ::testing::Values(
        ParseCase{"duration", k2760::ParseCallDuration, Answer("35 s"), true, 35},
        ParseCase{"duration without space", k2760::ParseCallDuration, Answer("125s"), true, 125},
        ParseCase{"duration OK only", k2760::ParseCallDuration, "\r\nOK\r\n", true, 0},
        ParseCase{"duration empty", k2760::ParseCallDuration, "", false, 0},
        ParseCase{"volume", k2760::ParseVolume, Answer("$HTSTEV: 5"), true, 5},
        ParseCase{"volume no space", k2760::ParseVolume, Answer("$HTSTEV:3"), true, 3},
        ParseCase{"volume text ends in digit", k2760::ParseVolume, Answer("$HTSTEV: LEVEL5"), true, 5},
        ParseCase{"volume text ends in letter", k2760::ParseVolume, Answer("$HTSTEV: 5A"), true, 0},
        ParseCase{"volume missing", k2760::ParseVolume, "\r\nOK\r\n", false, 0},
        ParseCase{"gain second field", k2760::ParseMicrophoneGain, Answer("+MICG: 0,2,0,5"), true, 2},
        ParseCase{"gain seven takes fourth", k2760::ParseMicrophoneGain, Answer("+MICG: 0,7,0,5"), true, 5},
        ParseCase{"gain four takes fourth", k2760::ParseMicrophoneGain, Answer("+MICG:0,4,1,3"), true, 3},
        ParseCase{"gain fourth missing", k2760::ParseMicrophoneGain, Answer("+MICG: 0,7"), false, 0},
        ParseCase{"gain second missing", k2760::ParseMicrophoneGain, Answer("+MICG: 0"), false, 0},
        ParseCase{"auto answer", k2760::ParseAutoAnswer, Answer("003"), true, 3},
        ParseCase{"auto answer echo on", k2760::ParseAutoAnswer, "ATS0?\r" + Answer("001"), true, 1},
        ParseCase{"auto answer missing", k2760::ParseAutoAnswer, "\r\nOK\r\n", false, 0}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Test names may hold only letters, digits and underscores, so every other character of the
      // description becomes '_'.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

class HangUp : public ::testing::Test {
 protected:
  void SetUp() override { ModemEventNotify(&window_, 2025, 1); }
  // Clearing the registration keeps later tests from posting to a window that no longer exists.
  void TearDown() override { ModemEventNotify(nullptr, 0, 0); }

  ScriptedCard card_;
  RecordingWindow window_;
};

TEST_F(HangUp, PostsTheDurationTheCardReports) {
  card_.Will(K2760_OK, "\r\n35 s\r\n\r\nOK\r\n");
  card_.Will(K2760_OK, "\r\nOK\r\n");
  EXPECT_EQ(At_CHV(), K2760_OK);
  EXPECT_EQ(At_CHV(), K2760_OK);
  const auto events = window_.events();
  ASSERT_EQ(events.size(), 2u);
  // Each hang-up posts one event with code 23 whose param is the duration read: 35 for "35 s", and
  // 0 for a bare OK.
  EXPECT_EQ(events[0].code, 23u);
  EXPECT_EQ(events[0].param, 35);
  EXPECT_EQ(events[1].code, 23u);
  EXPECT_EQ(events[1].param, 0);
  EXPECT_EQ(card_.commands(), (std::vector<std::string>{"AT+CHV\r", "AT+CHV\r"}));
}

TEST_F(HangUp, FailureOrEmptyAnswerPostsNothing) {
  card_.WillAnswerError();
  card_.Will(K2760_OK, "");
  EXPECT_EQ(At_CHV(), K2760_CARD_ERROR);
  // A card error passes through unchanged, while an OK with empty answer text is reported as a bad
  // argument; neither posts an event.
  EXPECT_EQ(At_CHV(), K2760_BAD_ARGUMENT);
  EXPECT_TRUE(window_.events().empty());
}

struct ForwardCase {
  int32_t code;
  const char* number;
  int32_t set;
  int32_t result;
  const char* command;  // null: nothing is sent
};

TEST(Forwarding, SendsTheFeatureCodeThroughTheDialCommand) {
  // Code 72 appends the number when set is 1 and sends 0 when set is 0. Code 73 refuses set 1, and
  // code 74 sends the bare code whatever the number. Code 90 sends 0 for set 0 and refuses set 1
  // without a number or with one holding a line end.
  const ForwardCase cases[] = {
      {72, "555", 1, K2760_OK, "AT+CDV*72555\r"},
      {72, "555", 0, K2760_OK, "AT+CDV*720\r"},
      {73, "555", 1, K2760_BAD_ARGUMENT, nullptr},
      {73, "555", 0, K2760_OK, "AT+CDV*730\r"},
      {74, "555", 1, K2760_OK, "AT+CDV*74\r"},
      {74, nullptr, 1, K2760_OK, "AT+CDV*74\r"},
      {90, nullptr, 0, K2760_OK, "AT+CDV*900\r"},
      {90, nullptr, 1, K2760_BAD_ARGUMENT, nullptr},
      {90, "555\rAT$HTDLAM=1", 1, K2760_BAD_ARGUMENT, nullptr},
  };
  for (const ForwardCase& c : cases) {
    ScriptedCard card;
    // An OK is scripted even for refused cases, so a refused case that still sent would appear in
    // commands().
    card.WillAnswerOk();
    EXPECT_EQ(At_FORWARD(c.code, c.number, c.set), c.result) << c.code << " " << c.set;
    const std::vector<std::string> sent =
        c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{};
    EXPECT_EQ(card.commands(), sent) << c.code << " " << c.set;
  }
}

TEST(VoiceSetting, RefusesAValueOtherThanZeroOrOneUnsent) {
  ScriptedCard card;
  int32_t value = 2;
  EXPECT_EQ(At_SETVOC(&value, 1), K2760_BAD_ARGUMENT);
  // A null value is refused even when the second argument is 0, as for a query.
  EXPECT_EQ(At_MUTE(nullptr, 0), K2760_BAD_ARGUMENT);
  EXPECT_TRUE(card.commands().empty());
}

TEST(VolumeQuery, ReadsTheLastCharacterWhileVmuteReadsTheNumber) {
  ScriptedCard card;
  card.WillAnswer("$HTSTEV: 15");
  card.WillAnswer("$HTSTEV: 15");
  int32_t volume = 0;
  // At_VOL takes only the last character of "15", giving 5, while At_VMUTE reads the whole number;
  // both send the same query.
  EXPECT_EQ(At_VOL(&volume, 0), K2760_OK);
  EXPECT_EQ(volume, 5);
  EXPECT_EQ(At_VMUTE(&volume, 0), K2760_OK);
  EXPECT_EQ(volume, 15);
}

TEST(MicrophoneGain, QueryGivesSecondFieldOrFourth) {
  ScriptedCard card;
  card.WillAnswer("+MICG: 0,2,0,5");
  card.WillAnswer("+MICG: 0,7,0,5");
  int32_t gain = -1;
  EXPECT_EQ(At_MICG(&gain, 0), K2760_OK);
  EXPECT_EQ(gain, 2);
  // A second field of 7 makes the same query give the fourth field, 5, instead.
  EXPECT_EQ(At_MICG(&gain, 0), K2760_OK);
  EXPECT_EQ(gain, 5);
}

TEST(CallText, RefusesLineEndsAndMissingTextUnsent) {
  ScriptedCard card;
  EXPECT_EQ(At_CDV("138\rAT$HTDLAM=1"), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_CDV(nullptr), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_DTMF("1\r"), K2760_BAD_ARGUMENT);
  // A 300-digit text is refused even though it holds no line end.
  EXPECT_EQ(At_DTMF(std::string(300, '1').c_str()), K2760_BAD_ARGUMENT);
  EXPECT_TRUE(card.commands().empty());
}

TEST(VoiceCommands, SendExactlyTheseBytes) {
  // Being static, value is reachable from the capture-less lambdas, so set and get cases share it.
  static int32_t value;
  const std::vector<SentCase> cases = {
      {"dial", [] { return At_CDV("13800138000"); }, "\r\nOK\r\n", "AT+CDV\"13800138000\"\r"},
      {"answer", [] { return AtQCCAV(); }, "\r\nOK\r\n", "AT$QCCAV\r"},
      {"hang up", [] { return At_CHV(); }, Answer("3 s"), "AT+CHV\r"},
      {"dtmf", [] { return At_DTMF("5"); }, "\r\nOK\r\n", "AT$HTDTMF=5\r"},
      {"tone", [] { return At_TONE(0, 0, 11); }, "\r\nOK\r\n", "AT+TONE=0,0,11\r"},
      {"set mute", [] { value = 1; return At_MUTE(&value, 1); }, "\r\nOK\r\n", "AT$HTMUTE=1\r"},
      {"get mute", [] { return At_MUTE(&value, 0); }, Answer("$HTMUTE: 1"), "AT$HTMUTE?\r"},
      {"set volume", [] { value = 4; return At_VOL(&value, 1); }, "\r\nOK\r\n", "AT$HTSTEV=4\r"},
      {"get volume", [] { return At_VOL(&value, 0); }, Answer("$HTSTEV: 4"), "AT$HTSTEV?\r"},
      {"set volume number", [] { value = 3; return At_VMUTE(&value, 1); }, "\r\nOK\r\n", "AT$HTSTEV=3\r"},
      {"get volume number", [] { return At_VMUTE(&value, 0); }, Answer("$HTSTEV: 3"), "AT$HTSTEV?\r"},
      {"set gain", [] { value = 2; return At_MICG(&value, 1); }, "\r\nOK\r\n", "AT+MICG=2\r"},
      {"get gain", [] { return At_MICG(&value, 0); }, Answer("+MICG: 0,2,0,2"), "AT+MICG?\r"},
      {"set ring mode", [] { value = 1; return At_VIB(&value, 1); }, "\r\nOK\r\n", "AT$HTRNG=1\r"},
      {"get ring mode", [] { return At_VIB(&value, 0); }, Answer("$HTRNG: 1"), "AT$HTRNG?\r"},
      {"set earphone key", [] { value = 0; return At_EARKEY(&value, 1); }, "\r\nOK\r\n", "AT+EARKEY=0\r"},
      {"get earphone key", [] { return At_EARKEY(&value, 0); }, Answer("+EARKEY: 0"), "AT+EARKEY?\r"},
      {"set caller id", [] { value = 1; return At_CID(&value, 1); }, "\r\nOK\r\n", "AT+CID=1\r"},
      {"get caller id", [] { return At_CID(&value, 0); }, Answer("+CID: 1"), "AT+CID?\r"},
      {"set voice", [] { value = 1; return At_SETVOC(&value, 1); }, "\r\nOK\r\n", "AT+SETVOC=1\r"},
      {"get voice", [] { return At_SETVOC(&value, 0); }, Answer("+SETVOC: 0"), "AT+SETVOC?\r"},
      {"set auto answer", [] { value = 2; return AtS0(&value, 1); }, "\r\nOK\r\n", "ATS0=2\r"},
      {"get auto answer", [] { return AtS0(&value, 0); }, Answer("002"), "ATS0?\r"},
      {"hook", [] { return At_DIALVOX(1); }, "\r\nOK\r\n", "AT$FXHOOK=1\r"},
      {"forward", [] { return At_FORWARD(90, "13800138000", 1); }, "\r\nOK\r\n", "AT+CDV*9013800138000\r"},
  };
  ExpectEachSends(cases);
}

}  // namespace
