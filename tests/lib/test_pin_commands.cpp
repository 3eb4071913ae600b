// PIN commands against a scripted card: what each sends, what it makes of real and broken
// answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "k2760.h"
#include "scripted_card.h"

namespace {

using k2760::testing::kError;
using k2760::testing::Ok;
using k2760::testing::ScriptedCard;
using k2760::testing::TransactionResultFor;

TEST(PinSettings, SwitchOrReadByMode) {
  // run is the export under test. card_result and answer are what the card is scripted to return,
  // and value is the output expected after the call.
  struct Case {
    const char* name;
    int32_t (*run)(int32_t, int32_t*);
    int32_t mode;
    int card_result;
    std::string answer;
    int32_t result;
    int32_t value;  // -77: left as it was
    const char* command;  // null: nothing sent
  };
  // Modes 0 and 1 set the state and leave the output alone. Mode 2 reads the state and accepts a
  // space after the colon. Modes outside 0 to 2 are refused without sending, and an empty reading
  // is treated as malformed.
  const Case cases[] = {
      {"protection on", At_PINSTATUS, 1, K2760_OK, "\r\nOK\r\n", K2760_OK, -77, "AT$HTEPIN=1\r"},
      {"protection off refused", At_PINSTATUS, 0, K2760_CARD_ERROR, kError, K2760_CARD_ERROR, -77,
       "AT$HTEPIN=0\r"},
      {"protection read on", At_PINSTATUS, 2, K2760_OK, Ok("$HTEPIN:1"), K2760_OK, 1, "AT$HTEPIN=2\r"},
      {"protection read off", At_PINSTATUS, 2, K2760_OK, Ok("$HTEPIN: 0"), K2760_OK, 0, "AT$HTEPIN=2\r"},
      {"protection read empty", At_PINSTATUS, 2, K2760_OK, Ok("$HTEPIN:"), K2760_BAD_ARGUMENT, -77,
       "AT$HTEPIN=2\r"},
      {"protection read error", At_PINSTATUS, 2, K2760_CARD_ERROR, kError, K2760_CARD_ERROR, -77,
       "AT$HTEPIN=2\r"},
      {"protection mode 3", At_PINSTATUS, 3, K2760_OK, "", K2760_BAD_ARGUMENT, -77, nullptr},
      {"protection mode -1", At_PINSTATUS, -1, K2760_OK, "", K2760_BAD_ARGUMENT, -77, nullptr},
      {"entry set", At_PININPUTSTATUS, 1, K2760_OK, "\r\nOK\r\n", K2760_OK, -77, "AT$HTIPIN=1\r"},
      {"entry read", At_PININPUTSTATUS, 2, K2760_OK, Ok("$HTIPIN:1"), K2760_OK, 1, "AT$HTIPIN=2\r"},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    // Cases that should send nothing script no answer, so any command they did send would show up
    // in commands().
    if (c.command != nullptr) card.Will(c.card_result, c.answer);
    int32_t value = -77;
    EXPECT_EQ(c.run(c.mode, &value), c.result) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    const std::vector<std::string> sent =
        c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{};
    EXPECT_EQ(card.commands(), sent) << c.name;
  }
  ScriptedCard card;
  // A null output is refused even for a read, and before anything is sent.
  EXPECT_EQ(At_PINSTATUS(2, nullptr), K2760_BAD_ARGUMENT);
  EXPECT_TRUE(card.commands().empty());
}

TEST(PinEntry, ReportsAttemptsLeft) {
  struct Case {
    const char* name;
    int card_result;
    std::string answer;
    int32_t result;
    int32_t attempts;  // -77: left as it was
  };
  // "INCORRECT:n" reports n attempts left, with spaces allowed. An answer without INCORRECT,
  // whether a bare OK or READY, reports 3. A missing or non-numeric count is malformed and leaves
  // the output as it was.
  const Case cases[] = {
      {"wrong PIN", K2760_OK, Ok("$HTPIN:INCORRECT:2"), K2760_OK, 2},
      {"wrong PIN, spaced", K2760_OK, Ok("$HTPIN: INCORRECT: 1"), K2760_OK, 1},
      {"last attempt used", K2760_OK, Ok("$HTPIN:INCORRECT:0"), K2760_OK, 0},
      {"right PIN", K2760_OK, "\r\nOK\r\n", K2760_OK, 3},
      {"right PIN with a line", K2760_OK, Ok("$HTPIN:READY"), K2760_OK, 3},
      {"count missing", K2760_OK, Ok("$HTPIN:INCORRECT"), K2760_BAD_ARGUMENT, -77},
      {"count not a number", K2760_OK, Ok("$HTPIN:INCORRECT:X"), K2760_BAD_ARGUMENT, -77},
      {"card error", K2760_CARD_ERROR, kError, K2760_CARD_ERROR, -77},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(c.card_result, c.answer);
    int32_t attempts = -77;
    EXPECT_EQ(At_INPIN("1234", &attempts), c.result) << c.name;
    EXPECT_EQ(attempts, c.attempts) << c.name;
  }
}

TEST(PinInfo, ReadsTwoFields) {
  struct Case {
    std::string answer;
    int32_t result;
    std::string first, second;  // "#": untouched
  };
  // Each field is cut to 19 characters, so 25 'a's become 19, leaving room for the terminator in
  // 20 bytes.
  const Case cases[] = {
      {Ok("$HTINFO:3,10"), K2760_OK, "3", "10"},
      {Ok("$HTINFO: 3, 10"), K2760_OK, "3", "10"},
      {Ok("$HTINFO:" + std::string(25, 'a') + "," + std::string(25, 'b')), K2760_OK,
       std::string(19, 'a'), std::string(19, 'b')},
      {Ok("$HTINFO:3"), K2760_BAD_ARGUMENT, "#", "#"},
      {kError, K2760_CARD_ERROR, "#", "#"},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
    // Eight guard bytes lie past the 20 bytes the call may use. All of them start as '#', and the
    // checks after the branch show that nothing is written beyond byte 20.
    char first[20 + 8], second[20 + 8];
    std::memset(first, '#', sizeof first);
    std::memset(second, '#', sizeof second);
    EXPECT_EQ(At_GETPINFO(first, second), c.result) << c.answer;
    if (c.result == K2760_OK) {
      EXPECT_EQ(std::string(first), c.first) << c.answer;
      EXPECT_EQ(std::string(second), c.second) << c.answer;
    } else {
      // On failure the whole buffer, guard bytes included, must still be '#'.
      EXPECT_EQ(std::string(first, sizeof first), std::string(sizeof first, '#')) << c.answer;
      EXPECT_EQ(std::string(second, sizeof second), std::string(sizeof second, '#')) << c.answer;
    }
    EXPECT_EQ(std::string(first + 20, 8), std::string(8, '#')) << c.answer;
    EXPECT_EQ(std::string(second + 20, 8), std::string(8, '#')) << c.answer;
  }
}

TEST(PinCommands, RefuseWhatWouldBreakTheCommand) {
  int32_t attempts = -77;
  const std::string too_long(300, '1');
  struct Case {
    const char* name;
    std::function<int32_t()> send;
  };
  // Each of these is refused before anything is sent: a line end inside a text, a missing output
  // or input, and a text of 300 characters.
  const Case cases[] = {
      {"PIN with a line end", [&] { return At_INPIN("12\r34", &attempts); }},
      {"PIN without output", [] { return At_INPIN("1234", nullptr); }},
      {"PIN null", [&] { return At_INPIN(nullptr, &attempts); }},
      {"new PIN too long", [&] { return At_NEWPIN(too_long.c_str()); }},
      {"PUK with a line feed", [] { return At_PUK("12345678\n", "1234"); }},
      {"info without buffers", [] { return At_GETPINFO(nullptr, nullptr); }},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    EXPECT_EQ(c.send(), K2760_BAD_ARGUMENT) << c.name;
    EXPECT_TRUE(card.commands().empty()) << c.name;
  }
  // Refused calls must not write the attempts output either.
  EXPECT_EQ(attempts, -77);
}

TEST(PinCommands, SendTheirCommandText) {
  int32_t v = 0;
  char first[20], second[20];
  struct Case {
    std::function<void()> call;
    const char* command;
  };
  const Case cases[] = {
      {[&] { At_PINSTATUS(1, &v); }, "AT$HTEPIN=1\r"},
      {[&] { At_PININPUTSTATUS(0, &v); }, "AT$HTIPIN=0\r"},
      {[&] { At_INPIN("1234", &v); }, "AT$HTPIN=1234\r"},
      {[] { At_NEWPIN("4321"); }, "AT$HTSPIN=4321\r"},
      {[] { At_RESETPIN("0000"); }, "AT$HTRPIN=0000\r"},
      {[] { At_PUK("12345678", "1234"); }, "AT$HTPUK=12345678,1234\r"},
      {[] { At_KEY("abc"); }, "AT$HTMPWD=abc\r"},
      {[&] { At_GETPINFO(first, second); }, "AT$HTINFO\r"},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    // Every command is answered with OK. Only the bytes sent are checked, not the results.
    card.WillAnswerOk();
    c.call();
    EXPECT_EQ(card.commands(), std::vector<std::string>{c.command}) << c.command;
  }
}

TEST(PinCommands, ReportThePortClosedWhenNoPortIsOpen) {
  // No ScriptedCard is alive here, and the calls report K2760_PORT_CLOSED without touching the
  // output.
  int32_t value = -77;
  EXPECT_EQ(At_PINSTATUS(2, &value), K2760_PORT_CLOSED);
  EXPECT_EQ(At_INPIN("1234", &value), K2760_PORT_CLOSED);
  EXPECT_EQ(value, -77);
}

}  // namespace
