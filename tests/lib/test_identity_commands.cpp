// Identity, status and line-setting commands against a scripted card: what each sends, what it
// makes of real and broken answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "identity_answers.h"
#include "k2760.h"
#include "scripted_card.h"

namespace {

using k2760::testing::kError;
using k2760::testing::Ok;
using k2760::testing::ScriptedCard;
using k2760::testing::TransactionResultFor;

// A caller buffer with a fence behind it, to see both what was written and that nothing more.
struct FencedBuffer {
  // The first size bytes stand for the caller's buffer and the 16 bytes after them are the fence;
  // every byte starts as '#', so any byte the call writes shows up as a different value.
  explicit FencedBuffer(std::size_t size) : size(size), bytes(size + 16, '#') {}
  char* data() { return bytes.data(); }
  // Reads up to the first NUL, so a call that wrote no terminator yields a text that runs into the
  // '#' bytes and fails the comparison.
  std::string text() const { return std::string(bytes.data()); }
  // Covers the fence too: a call that fails must not have written even one byte anywhere.
  bool untouched() const { return bytes.find_first_not_of('#') == std::string::npos; }
  // Checks only from index size onward, so a write of exactly size bytes, terminator included,
  // passes and one byte more fails.
  bool fence_intact() const { return bytes.find_first_not_of('#', size) == std::string::npos; }
  std::size_t size;
  std::string bytes;
};

// Each case scripts one answer, calls one reader on a fenced buffer of the given size, and checks
// the result code together with the exact bytes written.
TEST(IdentityTexts, ReadsCutsAndRefusesAnswers) {
  struct Case {
    const char* name;
    int32_t (*read)(char*);
    std::size_t size;
    std::string answer;
    int32_t result;
    std::string text;  // empty with a result below 0: the buffer stays untouched
  };
  // Eighty characters, longer than the 60-byte buffer the GMR cases use, so the cut case has
  // something to cut.
  const std::string long_revision(80, 'r');
  // 58 bytes, then a two-byte character that would end past the 59 the buffer holds.
  const std::string split_character = std::string(58, 'a') + "\xD6\xD0" + "b";
  // Positive results are text lengths where the reader returns one: "K2760-V1.02 2005/06/01" is 11
  // + 1 + 10 = 22 bytes, and the 80-character revision is cut to 59 so the terminator still fits
  // in 60. A 70-digit AINF answer in a 65-byte buffer keeps 64 digits and returns 1 rather than a
  // length.
  const Case cases[] = {
      {"GMI", At_GMI, 99, Ok("+GMI: TARVO TECHNOLOGY"), K2760_OK, "TARVO TECHNOLOGY"},
      {"GMI without colon", At_GMI, 99, Ok("TARVO"), K2760_BAD_ARGUMENT, ""},
      {"GMI card error", At_GMI, 99, kError, K2760_CARD_ERROR, ""},
      {"GMR length", At_GMR, 60, Ok("+GMR: K2760-V1.02 2005/06/01"), 22, "K2760-V1.02 2005/06/01"},
      {"GMR cut", At_GMR, 60, Ok("+GMR: " + long_revision), 59, long_revision.substr(0, 59)},
      {"GMR keeps characters whole", At_GMR, 60, Ok("+GMR: " + split_character), 58,
       std::string(58, 'a')},
      {"MDN", At_MDN, 20, Ok("$HTGTNO: 13012345678"), 11, "13012345678"},
      {"MDN unspaced", At_MDN, 20, Ok("$HTGTNO:13012345678"), 11, "13012345678"},
      {"MDN empty", At_MDN, 20, Ok("$HTGTNO:"), 0, ""},
      {"MIN", At_MIN, 20, Ok("+MIN: 4601234567"), 10, "4601234567"},
      {"MIN cut", At_MIN, 20, Ok("+MIN: 1234567890123456789012345"), 19, "1234567890123456789"},
      {"GSN", At_GSN, 25, Ok("+GSN: 0x8F3A21B4"), K2760_OK, "0x8F3A21B4"},
      {"GSN first word", At_GSN, 25, Ok("+GSN: 8F3A21B4 SPARE"), K2760_OK, "8F3A21B4"},
      {"GSN without space", At_GSN, 25, Ok("+GSN:8F3A21B4"), K2760_BAD_ARGUMENT, ""},
      {"ESN", At_ESN, 25, Ok("$HTRDESN: 8F3A21B4"), K2760_OK, "8F3A21B4"},
      {"AINF", At_AINF, 65, Ok("+AINF: 460030912345678"), K2760_OK, "460030912345678"},
      {"AINF cut", At_AINF, 65, Ok("+AINF: " + std::string(70, '7')), 1, std::string(64, '7')},
  };
  // A fresh ScriptedCard for each case keeps one case's scripted answer and recorded commands out
  // of the next.
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
    FencedBuffer buffer(c.size);
    EXPECT_EQ(c.read(buffer.data()), c.result) << c.name;
    // Only results of 0 or more are checked against text; a negative result must leave the whole
    // buffer as it was.
    if (c.result >= 0)
      EXPECT_EQ(buffer.text(), c.text) << c.name;
    else
      EXPECT_TRUE(buffer.untouched()) << c.name;
    // Checked in every case, whether or not the read succeeded.
    EXPECT_TRUE(buffer.fence_intact()) << c.name;
  }
}

// Each reader gets a pointer to -77; a failed read must leave that value alone, which the table
// records as -77.
TEST(IdentityNumbers, ReadsStatusAndSettingValues) {
  struct Case {
    const char* name;
    std::function<int32_t(int32_t*)> read;
    std::string answer;
    int32_t result;
    int32_t value;  // -77: left as it was
  };
  // Wraps the two-argument commands in read mode by passing 0 as the second argument; the
  // command-text test below shows that 0 sends the "?" query and 1 sends the "=value" form.
  const auto query = [](int32_t (*export_fn)(int32_t*, int32_t)) {
    return [export_fn](int32_t* v) { return export_fn(v, 0); };
  };
  const Case cases[] = {
      {"RUIM", At_RUIM, Ok("$HTUSTS:2"), K2760_OK, 2},
      {"RUIM spaced", At_RUIM, Ok("$HTUSTS: 3"), K2760_OK, 3},
      {"RUIM empty", At_RUIM, Ok("$HTUSTS:"), K2760_BAD_ARGUMENT, -77},
      {"RUIM not a number", At_RUIM, Ok("$HTUSTS:READY"), K2760_BAD_ARGUMENT, -77},
      {"RUIM no colon", At_RUIM, "\r\nOK\r\n", K2760_BAD_ARGUMENT, -77},
      {"RUIM card error", At_RUIM, kError, K2760_CARD_ERROR, -77},
      {"CDMA", At_CDMA, Ok("$HTPING:2"), K2760_OK, 2},
      {"RSSI", At_RSSI, Ok("$HTRSSI:75"), K2760_OK, 75},
      {"ROAM", At_ROAM, Ok("$HTROAM:1"), K2760_OK, 1},
      {"SKTTIME", At_SKTTIME, Ok("*SKT*TIME: 1230"), K2760_OK, (16 + 2) * 3600 + (48 + 0) * 60 + 18},
      {"SKTTIME short", At_SKTTIME, Ok("*SKT*TIME: 12"), K2760_BAD_ARGUMENT, -77},
      {"SKTTIME not digits", At_SKTTIME, Ok("*SKT*TIME: 12A4"), K2760_BAD_ARGUMENT, -77},
      {"SLEEP", query(At_SLEEP), Ok("+SLEEP: 1"), K2760_OK, 1},
      {"SLEEP missing", query(At_SLEEP), Ok("+SLEEP:"), K2760_BAD_ARGUMENT, -77},
      {"IPR", query(At_IPR), Ok("+IPR: 115200"), K2760_OK, 115200},
      {"CRM", query(At_CRM), Ok("+CRM: 2"), K2760_OK, 2},
      {"CTA", query(At_CTA), Ok("+CTA:30"), K2760_OK, 30},
      {"SCT", query(At_SCT), Ok("+SCT: 0"), K2760_OK, 0},
      {"SCT card error", query(At_SCT), kError, K2760_CARD_ERROR, -77},
      {"CREG", [](int32_t* v) { return At_CREG(1, v); }, Ok("+CREG: 1,5"), K2760_OK, 5},
      {"CREG without status", [](int32_t* v) { return At_CREG(1, v); }, Ok("+CREG: 1"), K2760_BAD_ARGUMENT, -77},
  };
  // The expected result also decides how the card's transaction is scripted, so the card-error
  // rows script a card error.
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
    int32_t value = -77;
    EXPECT_EQ(c.read(&value), c.result) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

// Readers that fill two numbers; both start at -1 so the failure rows can show that neither was
// written.
TEST(IdentityNumbers, ReadsNumberPairs) {
  struct Case {
    const char* name;
    std::function<int32_t(int32_t*, int32_t*)> read;
    std::string answer;
    int32_t result, first, second;
  };
  // At_CSQ takes a two-element array, so the adapter copies the two values in and back out to fit
  // the shared two-pointer form of the table.
  const auto csq = [](int32_t* a, int32_t* b) {
    // Copies the starting values into the array, so a refused answer still hands back -1, -1.
    int32_t q[2] = {*a, *b};
    const int32_t result = At_CSQ(q);
    *a = q[0];
    *b = q[1];
    return result;
  };
  const Case cases[] = {
      {"CSQ", csq, Ok("+CSQ: 20,99"), K2760_OK, 20, 99},
      {"CSQ spaced", csq, Ok("+CSQ: 20, 99"), K2760_OK, 20, 99},
      {"CSQ one number", csq, Ok("+CSQ: 20"), K2760_BAD_ARGUMENT, -1, -1},
      {"CSQ second missing", csq, Ok("+CSQ: 20,"), K2760_BAD_ARGUMENT, -1, -1},
      {"ICF", [](int32_t* a, int32_t* b) { return At_ICF(a, b, 0); }, Ok("+ICF: 3,3"), K2760_OK, 3, 3},
      {"IFC", [](int32_t* a, int32_t* b) { return At_IFC(a, b, 0); }, Ok("+IFC: 2,0"), K2760_OK, 2, 0},
      {"IFC card error", [](int32_t* a, int32_t* b) { return At_IFC(a, b, 0); }, kError, K2760_CARD_ERROR, -1,
       -1},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
    int32_t first = -1, second = -1;
    EXPECT_EQ(c.read(&first, &second), c.result) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
    EXPECT_EQ(second, c.second) << c.name;
  }
}

// At_TIME's result depends on the process time zone, so each test starts from UTC and the caller's
// TZ is put back afterwards.
class NetworkTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    // Kept apart from the saved text so that an unset TZ is unset again rather than set to an
    // empty string.
    had_zone_ = zone != nullptr;
    if (had_zone_) saved_zone_ = zone;
    UseZone("UTC0");
  }
  // Restores the saved zone or removes TZ, then calls tzset so the C library rereads it for
  // whatever runs next.
  void TearDown() override {
    if (had_zone_)
      setenv("TZ", saved_zone_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // tzset is needed after setenv because the C time functions keep the zone they read earlier
  // until told to reread it.
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool had_zone_ = false;
  std::string saved_zone_;
};

// The result is calendar seconds since 1970 in the local zone, UTC here: 2005-06-12 14:30:05 is
// 1118586605. 2038-01-19 03:14:07 is 2147483647, the largest 32-bit signed value, so the next
// second is refused. Invalid dates, out-of-range fields, short or non-digit texts and the all-zero
// time are refused with nothing written.
TEST_F(NetworkTime, WritesTheDateAndReturnsCalendarSeconds) {
  struct Case {
    std::string answer;
    int32_t result;
    const char* text;  // null: the buffer stays untouched
  };
  const Case cases[] = {
      {Ok("$HTTIME: 20050612143005"), 1118586605, "2005-06-12 14:30:05"},
      {Ok("$HTTIME:20040229235959"), 1078099199, "2004-02-29 23:59:59"},
      {Ok("$HTTIME: 20380119031407"), 2147483647, "2038-01-19 03:14:07"},
      {Ok("$HTTIME: 20380119031408"), K2760_BAD_ARGUMENT, nullptr},  // past what the result can carry
      {Ok("$HTTIME: 19691231235959"), K2760_BAD_ARGUMENT, nullptr},  // before 1970
      {Ok("$HTTIME: 20050230120000"), K2760_BAD_ARGUMENT, nullptr},  // 30 February
      {Ok("$HTTIME: 20051312120000"), K2760_BAD_ARGUMENT, nullptr},
      {Ok("$HTTIME: 20050600120000"), K2760_BAD_ARGUMENT, nullptr},
      {Ok("$HTTIME: 20050612243005"), K2760_BAD_ARGUMENT, nullptr},
      {Ok("$HTTIME: 20050612146005"), K2760_BAD_ARGUMENT, nullptr},
      {Ok("$HTTIME: 20050612143060"), K2760_BAD_ARGUMENT, nullptr},
      {Ok("$HTTIME: 00000000000000"), K2760_BAD_ARGUMENT, nullptr},  // the card has no network time yet
      {Ok("$HTTIME: 2005061214300"), K2760_BAD_ARGUMENT, nullptr},
      {Ok("$HTTIME: 2005O612143005"), K2760_BAD_ARGUMENT, nullptr},
      {Ok("$HTTIME:"), K2760_BAD_ARGUMENT, nullptr},
      {kError, K2760_CARD_ERROR, nullptr},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
    // Twenty bytes is exactly "YYYY-MM-DD HH:MM:SS" plus its terminator, so the fence catches any
    // extra byte.
    FencedBuffer buffer(20);
    EXPECT_EQ(At_TIME(buffer.data()), c.result) << c.answer;
    if (c.text != nullptr)
      EXPECT_EQ(buffer.text(), c.text) << c.answer;
    else
      EXPECT_TRUE(buffer.untouched()) << c.answer;
    EXPECT_TRUE(buffer.fence_intact()) << c.answer;
  }
}

// In POSIX TZ syntax "CST-8" is eight hours ahead of UTC, so the same wall-clock time is 8 * 3600
// seconds earlier, while the text stays the card's date as sent.
TEST_F(NetworkTime, ConvertsAsLocalTime) {
  UseZone("CST-8");
  ScriptedCard card;
  card.WillAnswer("$HTTIME: 20050612143005");
  char text[20];
  EXPECT_EQ(At_TIME(text), 1118586605 - 8 * 3600);
  EXPECT_STREQ(text, "2005-06-12 14:30:05");
}

// At_CAD returns the digit itself as its result, or an error code when the byte at that position
// is missing or not a digit.
TEST(ServiceDigit, ReadsTheNinthByte) {
  struct Case {
    std::string answer;
    int32_t result;
  };
  // "\r\nOK\r\n" is only six bytes long, too short to hold a ninth byte.
  const Case cases[] = {
      {Ok("+CAD: 1"), 1},
      {Ok("+CAD: 0"), 0},
      {"\r\nOK\r\n", K2760_BAD_ARGUMENT},      // too short to hold the digit
      {Ok("+CAD: X"), K2760_BAD_ARGUMENT},
      {Ok("+CAD:1"), K2760_BAD_ARGUMENT},      // the digit is not where echo-off answers put it
      {kError, K2760_CARD_ERROR},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
    EXPECT_EQ(At_CAD(), c.result) << c.answer;
  }
}

// Model answers are split into two space-separated words, each written to its own 25-byte buffer;
// runs of spaces are skipped and words after the second are ignored.
TEST(ModelText, SplitsTheWords) {
  struct Case {
    std::string answer;
    int32_t result;
    std::string first, second;
  };
  // A 30-character first word keeps 24 characters, leaving room for the terminator; an answer with
  // a single word, with or without a trailing space, is refused.
  const Case cases[] = {
      {Ok("+GMM: K2760 CDMA1X"), 6, "K2760", "CDMA1X"},
      {Ok("+GMM:  K2760  CDMA1X EXTRA"), 6, "K2760", "CDMA1X"},
      {Ok("+GMM: K2760 " + std::string(19, 'n')), 19, "K2760", std::string(19, 'n')},
      {Ok("+GMM: K2760 " + std::string(20, 'n')), 10, "K2760", std::string(10, 'n')},
      {Ok("+GMM: " + std::string(30, 'm') + " X"), 1, std::string(24, 'm'), "X"},
      {Ok("+GMM: K2760"), K2760_BAD_ARGUMENT, "", ""},
      {Ok("+GMM: K2760 "), K2760_BAD_ARGUMENT, "", ""},
      {kError, K2760_CARD_ERROR, "", ""},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
    FencedBuffer first(25), second(25);
    EXPECT_EQ(At_GMM(first.data(), second.data()), c.result) << c.answer;
    // Here every success is a positive value, so only positive results are checked against the
    // words; otherwise both buffers must stay untouched.
    if (c.result > 0) {
      EXPECT_EQ(first.text(), c.first) << c.answer;
      EXPECT_EQ(second.text(), c.second) << c.answer;
    } else {
      EXPECT_TRUE(first.untouched() && second.untouched()) << c.answer;
    }
    EXPECT_TRUE(first.fence_intact() && second.fence_intact()) << c.answer;
  }
}

// Seven comma-separated fields fill seven 10-byte rows; the 12-digit last field comes back as its
// first 8 digits, as the expected table states.
TEST(NamParameters, FillsSevenCutFields) {
  ScriptedCard card;
  card.WillAnswer("$HTDRNI: 460,03,1,13,5,1,123456789012");
  char nam[7][10];
  ASSERT_EQ(At_NAM(nam), K2760_OK);
  const char* expected[7] = {"460", "03", "1", "13", "5", "1", "12345678"};
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(nam[i], expected[i]) << i;
}

// Six fields, a bare tag, or a card error must not write even one row: all 70 bytes are set to '#'
// first and compared afterwards.
TEST(NamParameters, LeavesTheRecordOnAShortAnswer) {
  for (const std::string& answer : {Ok("$HTDRNI: 460,03,1,13,5,1"), Ok("$HTDRNI"), kError}) {
    ScriptedCard card;
    card.Will(answer == kError ? K2760_CARD_ERROR : K2760_OK, answer);
    char nam[7][10];
    std::memset(nam, '#', sizeof nam);
    EXPECT_EQ(At_NAM(nam), answer == kError ? K2760_CARD_ERROR : K2760_BAD_ARGUMENT) << answer;
    EXPECT_EQ(std::string(&nam[0][0], sizeof nam), std::string(sizeof nam, '#')) << answer;
  }
}

// All seven numbers or none: the last three rows have a missing, non-numeric or empty field and
// must leave every element at -1, so nothing is written before the whole answer has parsed.
TEST(NetworkInformation, ReadsSevenNumbersOrNothing) {
  struct Case {
    std::string answer;
    int32_t result;
    std::vector<int32_t> info;
  };
  const std::vector<int32_t> untouched(7, -1);
  // Spaces after commas and a negative value are accepted.
  const Case cases[] = {
      {Ok("$HTRNET: 13824,1,283,460,3,0,2"), K2760_OK, {13824, 1, 283, 460, 3, 0, 2}},
      {Ok("$HTRNET:13824, 1, 283, 460, 3, 0, -2"), K2760_OK, {13824, 1, 283, 460, 3, 0, -2}},
      {Ok("$HTRNET: 13824,1,283,460,3,0"), K2760_BAD_ARGUMENT, untouched},
      {Ok("$HTRNET: 13824,1,283,460,3,0,X"), K2760_BAD_ARGUMENT, untouched},
      {Ok("$HTRNET: 13824,1,,460,3,0,2"), K2760_BAD_ARGUMENT, untouched},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(K2760_OK, c.answer);
    std::vector<int32_t> info(7, -1);
    EXPECT_EQ(At_NETINFO(info.data()), c.result) << c.answer;
    EXPECT_EQ(info, c.info) << c.answer;
  }
}

// The first character after the colon is the kind; text is copied only for an 'O' kind, cut to 19
// characters for the 20-byte buffer, while an 'R' kind gives empty text even with letters after
// it.
TEST(CardType, TakesTheKindAndTheTextOfAnOKind) {
  struct Case {
    std::string answer;
    int32_t result;
    char kind;
    std::string text;
  };
  const Case cases[] = {
      {Ok("=CTYPE: OUIM"), K2760_OK, 'O', "UIM"},
      {Ok("=CTYPE: R"), K2760_OK, 'R', ""},
      {Ok("=CTYPE: RUIM"), K2760_OK, 'R', ""},
      {Ok("=CTYPE: O" + std::string(30, 'u')), K2760_OK, 'O', std::string(19, 'u')},
      {Ok("=CTYPE:"), K2760_BAD_ARGUMENT, '#', "#"},
      {kError, K2760_CARD_ERROR, '#', "#"},
  };
  // On failure the kind stays '#' and the text buffer is untouched.
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
    char kind = '#';
    FencedBuffer text(20);
    EXPECT_EQ(At_CTYPE(&kind, text.data()), c.result) << c.answer;
    EXPECT_EQ(kind, c.kind) << c.answer;
    if (c.result == K2760_OK)
      EXPECT_EQ(text.text(), c.text) << c.answer;
    else
      EXPECT_TRUE(text.untouched()) << c.answer;
    EXPECT_TRUE(text.fence_intact()) << c.answer;
  }
}

// AtV hands back the whole answer, line ends and the final OK included, rather than just a value
// after a colon.
TEST(ConfigurationListing, CopiesTheWholeAnswer) {
  const std::string listing = "\r\nACTIVE PROFILE:\r\nE0 Q0 V1 X4 &C1 &D2\r\n\r\nOK\r\n";
  {
    ScriptedCard card;
    card.Will(K2760_OK, listing);
    std::vector<char> buffer(2048, '#');
    EXPECT_EQ(AtV(buffer.data()), K2760_OK);
    EXPECT_STREQ(buffer.data(), listing.c_str());
  }
  // A card error must leave all 2048 bytes as they were.
  ScriptedCard card;
  card.WillAnswerError();
  std::vector<char> buffer(2048, '#');
  EXPECT_EQ(AtV(buffer.data()), K2760_CARD_ERROR);
  EXPECT_EQ(buffer, std::vector<char>(2048, '#'));
}

// At_SETMIN sends the code and then the MIN, and its result names the step that failed; sent
// counts the commands that actually reached the card.
TEST(SetMin, ReportsWhichStepFailed) {
  struct Case {
    const char* name;
    const char* code;
    const char* min;
    std::vector<int> results;  // the card's result for each command, in order
    int32_t result;
    size_t sent;
  };
  // A code too long is refused with nothing sent; a MIN too long is caught after the code was
  // accepted, so one command was sent. A timeout on the MIN gives SETMIN_FAILED, while a card
  // error gives SETMIN_MIN_REFUSED.
  const Case cases[] = {
      {"both accepted", "000000", "4601234567", {K2760_OK, K2760_OK}, K2760_OK, 2},
      {"wrong code", "999999", "4601234567", {K2760_CARD_ERROR}, K2760_SETMIN_CODE_REFUSED, 1},
      {"code too long", "1234567890123456789012", "4601234567", {}, K2760_SETMIN_CODE_REFUSED, 0},
      {"MIN refused", "000000", "4601234567", {K2760_OK, K2760_CARD_ERROR}, K2760_SETMIN_MIN_REFUSED, 2},
      {"MIN unanswered", "000000", "4601234567", {K2760_OK, K2760_TIMEOUT}, K2760_SETMIN_FAILED, 2},
      {"MIN too long", "000000", "123456789012345678901", {K2760_OK}, K2760_SETMIN_FAILED, 1},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    // Scripts one transaction per listed result, with the OK text for success and the error text
    // for anything else, the timeout included.
    for (int r : c.results) card.Will(r, r == K2760_OK ? "\r\nOK\r\n" : kError);
    EXPECT_EQ(At_SETMIN(c.code, c.min), c.result) << c.name;
    EXPECT_EQ(card.commands().size(), c.sent) << c.name;
  }
}

// Each pair is the longest accepted argument and one byte more. A refused argument, a carriage
// return that would end the command early, a null pointer, or an out-of-range SLEEP value must
// return BAD_ARGUMENT without sending anything.
TEST(TextArguments, RefusesWhatWouldNotFitOrWouldBreakTheCommand) {
  const std::string fits21(21, '1'), fits20(20, '2'), fits31(31, '3');
  struct Case {
    const char* name;
    std::function<int32_t()> send;
    bool sent;
  };
  const Case cases[] = {
      {"SPC 21", [&] { return At_SPC(fits21.c_str()); }, true},
      {"SPC 22", [&] { return At_SPC((fits21 + "1").c_str()); }, false},
      {"WMIN 20", [&] { return At_WMIN(fits20.c_str()); }, true},
      {"WMIN 21", [&] { return At_WMIN((fits20 + "2").c_str()); }, false},
      {"RSP 31", [&] { return At_RSP(fits31.c_str()); }, true},
      {"RSP 32", [&] { return At_RSP((fits31 + "3").c_str()); }, false},
      {"MDN with a line end", [] { return At_SET_MDN("130\rAT$HTRST"); }, false},
      {"MDN null", [] { return At_SET_MDN(nullptr); }, false},
      {"AINF too long", [] { return At_SetAINF(std::string(130, 'a').c_str(),
                                               std::string(130, 'b').c_str()); }, false},
      {"SLEEP 2", [] { int32_t v = 2; return At_SLEEP(&v, 1); }, false},
      {"SLEEP -1", [] { int32_t v = -1; return At_SLEEP(&v, 1); }, false},
      {"SLEEP null", [] { return At_SLEEP(nullptr, 0); }, false},
      {"ICF null", [] { int32_t a = 1; return At_ICF(&a, nullptr, 1); }, false},
      {"RUIM null", [] { return At_RUIM(nullptr); }, false},
      {"GMI null", [] { return At_GMI(nullptr); }, false},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    // Only cases expected to go out get a scripted answer.
    if (c.sent) card.WillAnswerOk();
    EXPECT_EQ(c.send(), c.sent ? K2760_OK : K2760_BAD_ARGUMENT) << c.name;
    EXPECT_EQ(card.commands().size(), c.sent ? 1u : 0u) << c.name;
  }
}

// Each call must send exactly one command, ending in a carriage return; setters put their values
// after "=", and with 0 the same functions send the "?" query instead.
TEST(IdentityCommands, SendTheirCommandText) {
  int32_t v = 1, w = 2;
  char buf[2048];
  char kind;
  char nam[7][10];
  int32_t numbers[7];
  struct Case {
    std::function<void()> call;
    const char* command;
  };
  const Case cases[] = {
      {[] { At(); }, "AT\r"},
      {[] { AtEx(0); }, "ATE0\r"},
      {[] { At_CAD(); }, "AT+CAD?\r"},
      {[&] { At_GMI(buf); }, "AT+GMI\r"},
      {[&] { At_GMM(buf, buf + 100); }, "AT+GMM\r"},
      {[&] { At_GMR(buf); }, "AT+GMR\r"},
      {[&] { At_GSN(buf); }, "AT+GSN\r"},
      {[&] { At_ESN(buf); }, "AT$HTRDESN\r"},
      {[&] { At_MIN(buf); }, "AT+MIN?\r"},
      {[&] { At_MDN(buf); }, "AT$HTGTNO\r"},
      {[] { At_SET_MDN("13012345678"); }, "AT$HTSTNO=13012345678\r"},
      {[] { At_SPC("000000"); }, "AT$HTSPC=000000\r"},
      {[] { At_WMIN("4601234567"); }, "AT+WMIN=4601234567\r"},
      {[] { At_RESET(); }, "AT$HTRST\r"},
      {[&] { At_TIME(buf); }, "AT$HTTIME\r"},
      {[&] { At_CSQ(numbers); }, "AT+CSQ?\r"},
      {[&] { At_SLEEP(&v, 1); }, "AT+SLEEP=1\r"},
      {[&] { At_SLEEP(&v, 0); }, "AT+SLEEP?\r"},
      {[] { int32_t baud = 115200; At_IPR(&baud, 1); }, "AT+IPR=115200\r"},
      {[&] { At_IPR(&v, 0); }, "AT+IPR?\r"},
      {[] { int32_t a = 3, b = 0; At_ICF(&a, &b, 1); }, "AT+ICF=3,0\r"},
      {[&] { At_ICF(&v, &w, 0); }, "AT+ICF?\r"},
      {[] { int32_t a = 2, b = 2; At_IFC(&a, &b, 1); }, "AT+IFC=2,2\r"},
      {[&] { At_IFC(&v, &w, 0); }, "AT+IFC?\r"},
      {[] { AtCx(1); }, "AT&C1\r"},
      {[] { AtDx(2); }, "AT&D2\r"},
      {[&] { AtV(buf); }, "AT&V\r"},
      {[] { At_RSP("HELLO"); }, "AT+RSP=HELLO\r"},
      {[] { int32_t crm = 2; At_CRM(&crm, 1); }, "AT+CRM=2\r"},
      {[&] { At_CRM(&v, 0); }, "AT+CRM?\r"},
      {[&] { At_AINF(buf); }, "AT+AINF?\r"},
      {[] { At_SetAINF("user", "secret"); }, "AT+AINF=user,secret\r"},
      {[] { int32_t cta = 30; At_CTA(&cta, 1); }, "AT+CTA=30\r"},
      {[&] { At_CTA(&v, 0); }, "AT+CTA?\r"},
      {[] { int32_t sct = 0; At_SCT(&sct, 1); }, "AT+SCT=0\r"},
      {[&] { At_SCT(&v, 0); }, "AT+SCT?\r"},
      {[&] { At_SKTTIME(&v); }, "AT*SKT*TIME\r"},
      {[&] { At_CTYPE(&kind, buf); }, "AT=CTYPE?\r"},
      {[&] { At_CREG(1, &v); }, "AT+CREG=1\r"},
      {[&] { At_RUIM(&v); }, "AT$HTUSTS\r"},
      {[&] { At_ROAM(&v); }, "AT$HTROAM\r"},
      {[&] { At_CDMA(&v); }, "AT$HTPING\r"},
      {[&] { At_NAM(nam); }, "AT$HTDRNI\r"},
      {[&] { At_RSSI(&v); }, "AT$HTRSSI\r"},
      {[&] { At_NETINFO(numbers); }, "AT$HTRNET\r"},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.WillAnswerOk();
    c.call();
    EXPECT_EQ(card.commands(), std::vector<std::string>{c.command}) << c.command;
  }
  // At_SETMIN is the one call here that sends two commands, so it is checked apart from the table,
  // with both commands in order.
  ScriptedCard card;
  card.WillAnswerOk();
  card.WillAnswerOk();
  At_SETMIN("000000", "4601234567");
  EXPECT_EQ(card.commands(),
            (std::vector<std::string>{"AT$HTSPC=000000\r", "AT+WMIN=4601234567\r"}));
}

// No ScriptedCard exists here, so no port is open and every call that reaches the port returns
// PORT_CLOSED while leaving its outputs alone.
TEST(IdentityCommands, ReportThePortClosedWhenNoPortIsOpen) {
  int32_t value = -77;
  char buf[99] = "untouched";
  EXPECT_EQ(At(), K2760_PORT_CLOSED);
  EXPECT_EQ(At_RUIM(&value), K2760_PORT_CLOSED);
  EXPECT_EQ(At_SLEEP(&value, 0), K2760_PORT_CLOSED);
  // Argument checks run before the port is asked, so -77 as a SLEEP value is refused first.
  EXPECT_EQ(At_SLEEP(&value, 1), K2760_BAD_ARGUMENT);  // -77 is refused before the port is asked
  EXPECT_EQ(At_GMI(buf), K2760_PORT_CLOSED);
  EXPECT_EQ(At_TIME(buf), K2760_PORT_CLOSED);
  EXPECT_EQ(At_SETMIN("000000", "4601234567"), K2760_PORT_CLOSED);
  EXPECT_EQ(value, -77);
  EXPECT_STREQ(buf, "untouched");
}

}  // namespace
