// PIN, alarm, call-record, card-list and TCP commands against a scripted card: what each sends,
// what it makes of real and broken answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "k2760.h"
#include "scripted_card.h"
#include "security_answers.h"

namespace {

using k2760::testing::ScriptedCard;

// Frames a line the way the card does. For example, Ok("$HTEPIN:1") is
// "\r\n$HTEPIN:1\r\n\r\nOK\r\n".
std::string Ok(const std::string& line) { return "\r\n" + line + "\r\n\r\nOK\r\n"; }
// An error answer with no trailing line end.
const std::string kError = "\r\nERROR";

// Turns the result a case expects into what the card is scripted to report. A -2 passes through as
// a card failure. Any other expected result, such as 1, 0 or -6, comes from a card that did
// answer, so the card reports 1. For example, CardResult(-6) is 1: the exchange succeeded but the
// parse failed.
int CardResult(int32_t result) { return result == -2 ? -2 : 1; }

TEST(PinSettings, SwitchOrReadByMode) {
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
  // Results here are raw numbers: 1 for success, -2 when the card refuses, and -6 for a mode
  // outside 0 to 2 or an empty reading.
  const Case cases[] = {
      {"protection on", At_PINSTATUS, 1, 1, "\r\nOK\r\n", 1, -77, "AT$HTEPIN=1\r"},
      {"protection off refused", At_PINSTATUS, 0, -2, kError, -2, -77, "AT$HTEPIN=0\r"},
      {"protection read on", At_PINSTATUS, 2, 1, Ok("$HTEPIN:1"), 1, 1, "AT$HTEPIN=2\r"},
      {"protection read off", At_PINSTATUS, 2, 1, Ok("$HTEPIN: 0"), 1, 0, "AT$HTEPIN=2\r"},
      {"protection read empty", At_PINSTATUS, 2, 1, Ok("$HTEPIN:"), -6, -77, "AT$HTEPIN=2\r"},
      {"protection read error", At_PINSTATUS, 2, -2, kError, -2, -77, "AT$HTEPIN=2\r"},
      {"protection mode 3", At_PINSTATUS, 3, 1, "", -6, -77, nullptr},
      {"protection mode -1", At_PINSTATUS, -1, 1, "", -6, -77, nullptr},
      {"entry set", At_PININPUTSTATUS, 1, 1, "\r\nOK\r\n", 1, -77, "AT$HTIPIN=1\r"},
      {"entry read", At_PININPUTSTATUS, 2, 1, Ok("$HTIPIN:1"), 1, 1, "AT$HTIPIN=2\r"},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    if (c.command != nullptr) card.Will(c.card_result, c.answer);
    int32_t value = -77;
    EXPECT_EQ(c.run(c.mode, &value), c.result) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    const std::vector<std::string> sent =
        c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{};
    EXPECT_EQ(card.commands(), sent) << c.name;
  }
  ScriptedCard card;
  // A null output is refused with -6 before anything is sent.
  EXPECT_EQ(At_PINSTATUS(2, nullptr), -6);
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
  // "INCORRECT:n" gives n attempts, and an answer without INCORRECT gives 3. A missing or
  // non-numeric count gives -6 and leaves -77 in place.
  const Case cases[] = {
      {"wrong PIN", 1, Ok("$HTPIN:INCORRECT:2"), 1, 2},
      {"wrong PIN, spaced", 1, Ok("$HTPIN: INCORRECT: 1"), 1, 1},
      {"last attempt used", 1, Ok("$HTPIN:INCORRECT:0"), 1, 0},
      {"right PIN", 1, "\r\nOK\r\n", 1, 3},
      {"right PIN with a line", 1, Ok("$HTPIN:READY"), 1, 3},
      {"count missing", 1, Ok("$HTPIN:INCORRECT"), -6, -77},
      {"count not a number", 1, Ok("$HTPIN:INCORRECT:X"), -6, -77},
      {"card error", -2, kError, -2, -77},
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
  // Each field keeps 19 characters: 25 'a's become 19, leaving room for the terminator in 20
  // bytes.
  const Case cases[] = {
      {Ok("$HTINFO:3,10"), 1, "3", "10"},
      {Ok("$HTINFO: 3, 10"), 1, "3", "10"},
      {Ok("$HTINFO:" + std::string(25, 'a') + "," + std::string(25, 'b')), 1,
       std::string(19, 'a'), std::string(19, 'b')},
      {Ok("$HTINFO:3"), -6, "#", "#"},
      {kError, -2, "#", "#"},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(CardResult(c.result), c.answer);
    // Eight guard bytes past the 20 usable ones must stay '#' in every case.
    char first[20 + 8], second[20 + 8];
    std::memset(first, '#', sizeof first);
    std::memset(second, '#', sizeof second);
    EXPECT_EQ(At_GETPINFO(first, second), c.result) << c.answer;
    if (c.result == 1) {
      EXPECT_EQ(std::string(first), c.first) << c.answer;
      EXPECT_EQ(std::string(second), c.second) << c.answer;
    } else {
      EXPECT_EQ(std::string(first, sizeof first), std::string(sizeof first, '#')) << c.answer;
      EXPECT_EQ(std::string(second, sizeof second), std::string(sizeof second, '#')) << c.answer;
    }
    EXPECT_EQ(std::string(first + 20, 8), std::string(8, '#')) << c.answer;
    EXPECT_EQ(std::string(second + 20, 8), std::string(8, '#')) << c.answer;
  }
}

// The list is filled with list[0] as the first number, list[1] as the count, and then count
// numbers, 2 + count integers in all. Every slot after those must stay -1.
TEST(CardList, WritesTwoPlusCountNumbersAndNoMore) {
  struct Case {
    std::string answer;
    int32_t result;
    std::vector<int32_t> written;  // the leading integers written; the rest stay -1
  };
  // "1,2,12,15,40" writes four integers and drops the 40. A count of 5 with three numbers, a
  // negative or huge count, a lone first number, or a non-number is refused with nothing written,
  // so the answer is checked as a whole before the list is touched.
  const Case cases[] = {
      {Ok("$HTRDSL:1,3,12,15,40"), 1, {1, 3, 12, 15, 40}},
      {Ok("$HTRDSL: 1, 3, 12, 15, 40"), 1, {1, 3, 12, 15, 40}},
      {Ok("$HTRDSL:1,2,12,15,40"), 1, {1, 2, 12, 15}},  // numbers past the count are ignored
      {Ok("$HTRDSL:7,0"), 1, {7, 0}},
      {Ok("$HTRDSL:1,5,12,15,40"), -6, {}},  // fewer numbers than the count
      {Ok("$HTRDSL:1,-1"), -6, {}},
      {Ok("$HTRDSL:1,99999999,1,2"), -6, {}},
      {Ok("$HTRDSL:1"), -6, {}},
      {Ok("$HTRDSL:1,2,12,X"), -6, {}},
      {kError, -2, {}},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(CardResult(c.result), c.answer);
    // Sixteen slots are preset to -1, more than any case writes.
    std::vector<int32_t> list(16, -1);
    EXPECT_EQ(At_RDSL(list.data()), c.result) << c.answer;
    std::vector<int32_t> expected = c.written;
    expected.resize(16, -1);
    EXPECT_EQ(list, expected) << c.answer;
  }
}

TEST(CardList, CountIsBoundedByWhatOneAnswerCarries) {
  // The fullest list an answer can hold: single-digit numbers, one separator each.
  const auto list_of = [](int32_t count) {
    // list_of(n) is ":1," followed by n and then n copies of ",7", so each number adds two bytes.
    std::string text = ":1," + std::to_string(count);
    for (int32_t i = 0; i < count; ++i) text += ",7";
    return text;
  };
  const std::string fullest = list_of(k2760::kMaxListCount);
  // Pins the fullest answer at 2047 bytes: ":1," is 3, a four-digit count is 4, and 1020 numbers
  // at two bytes each are 2040.
  ASSERT_EQ(fullest.size(), 2047u);
  {
    ScriptedCard card;
    // Given without the OK framing, and the list is still read.
    card.Will(1, fullest);
    // Room for the count's numbers plus the two leading integers, followed by four guard slots
    // that must stay -1.
    std::vector<int32_t> list(k2760::kMaxListCount + 2 + 4, -1);
    EXPECT_EQ(At_RDSL(list.data()), 1);
    EXPECT_EQ(list[1], k2760::kMaxListCount);
    EXPECT_EQ(list[k2760::kMaxListCount + 1], 7);
    // The first guard slot shows that the count is honoured exactly.
    EXPECT_EQ(list[k2760::kMaxListCount + 2], -1);
  }
  // One more does not fit in an answer; a count that claims it is refused outright.
  ScriptedCard card;
  // A count of kMaxListCount + 1 with one number after it is refused on the count alone, and
  // nothing is written.
  card.Will(1, ":1," + std::to_string(k2760::kMaxListCount + 1) + ",7");
  std::vector<int32_t> list(4, -1);
  EXPECT_EQ(At_RDSL(list.data()), -6);
  EXPECT_EQ(list, std::vector<int32_t>(4, -1));
}

TEST(CallRecords, FillTheRecordOrReportNone) {
  struct Case {
    const char* name;
    std::string answer;
    int32_t result;
    CardCallRecord record;  // first = -77: untouched
  };
  // A sentinel record; a first field of -77 marks it as untouched.
  const CardCallRecord untouched{-77, "#", -77, "#"};
  const std::string two_byte = "\xD5\xC5\xC8\xFD";  // two GBK characters
  // Long texts are cut: 30 nines become 19, and "123456789" becomes 7 in the last field. Eighteen
  // nines plus a 4-byte, two-character text would end at 19 bytes in the middle of a character, so
  // the cut falls at 18. "N" or "NONE" means there is no record: the result is 0 and the record is
  // untouched.
  const Case cases[] = {
      {"record", Ok("$HTRDCL:1,13012345678,35,0612"), 1, {1, "13012345678", 35, "0612"}},
      {"spaced", Ok("$HTRDCL: 2, 13012345678, 0, 0612"), 1, {2, "13012345678", 0, "0612"}},
      {"long texts cut", Ok("$HTRDCL:3," + std::string(30, '9') + ",4,123456789"), 1,
       {3, "9999999999999999999", 4, "1234567"}},
      {"cut keeps characters whole", Ok("$HTRDCL:3," + std::string(18, '9') + two_byte + ",4,x"),
       1, {3, "999999999999999999", 4, "x"}},
      {"no record", Ok("$HTRDCL:N"), 0, untouched},
      {"no record, spaced", Ok("$HTRDCL: NONE"), 0, untouched},
      {"first not a number", Ok("$HTRDCL:X,1,2,3"), -6, untouched},
      {"fields missing", Ok("$HTRDCL:1,13012345678"), -6, untouched},
      {"first only", Ok("$HTRDCL:5"), -6, untouched},
      {"no colon", "\r\nOK\r\n", -6, untouched},
      {"card error", kError, -2, untouched},
  };
  for (const Case& c : cases) {
    // Both readers run on every case and must parse the same answers the same way.
    for (auto read : {At_GetCallRec, At_SearchCallRec}) {
      ScriptedCard card;
      card.Will(CardResult(c.result), c.answer);
      // The sentinel is reset for each reader, so one call's writes cannot carry into the next
      // check.
      CardCallRecord record = untouched;
      EXPECT_EQ(read(3, &record), c.result) << c.name;
      EXPECT_EQ(record.first, c.record.first) << c.name;
      EXPECT_STREQ(record.text, c.record.text) << c.name;
      EXPECT_EQ(record.second, c.record.second) << c.name;
      EXPECT_STREQ(record.tail, c.record.tail) << c.name;
    }
  }
}

TEST(ServerAddress, SendsOnlyAQuotedDottedAddress) {
  struct Case {
    const char* address;
    bool sent;
  };
  // Accepted: exactly one quoted address of four dot-separated parts, each from 0 to 255 with no
  // sign and at most three digits, with nothing after the closing quote.
  const Case cases[] = {
      {"\"192.168.0.1\"", true},      {"\"0.0.0.0\"", true},
      {"\"255.255.255.255\"", true},  {"\"256.1.1.1\"", false},
      {"\"1.2.3.256\"", false},       {"192.168.0.1", false},
      {"\"192.168.0.1", false},       {"\"1.2.3\"", false},
      {"\"1.2.3.4.5\"", false},       {"\"1..3.4\"", false},
      {"\"1.2.3.4\"x", false},        {"\"1.2.3.-4\"", false},
      {"\"1234.1.1.1\"", false},      {"\"\"", false},
      {"\"", false},                  {"", false},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    if (c.sent) card.WillAnswerOk();
    // Returns 1 when the command is sent and -6 when it is refused. The address goes after
    // AT+GSIP= with its quotes kept.
    EXPECT_EQ(At_DIP(c.address), c.sent ? 1 : -6) << c.address;
    const std::vector<std::string> sent = c.sent
        ? std::vector<std::string>{std::string("AT+GSIP=") + c.address + "\r"}
        : std::vector<std::string>{};
    EXPECT_EQ(card.commands(), sent) << c.address;
  }
  ScriptedCard card;
  EXPECT_EQ(At_DIP(nullptr), -6);
  EXPECT_TRUE(card.commands().empty());
}

TEST(TcpReadings, ReadAddressAndPort) {
  {
    ScriptedCard card;
    card.WillAnswer("+CBIP: 10.0.0.172");
    // The 16 bytes the call may use, plus 4 guard bytes.
    char address[16 + 4];
    std::memset(address, '#', sizeof address);
    EXPECT_EQ(At_CBIP(address), 1);
    EXPECT_STREQ(address, "10.0.0.172");
  }
  {
    ScriptedCard card;
    // The 19 digits are cut to 15 so the terminator still fits in 16 bytes, and the guard bytes
    // stay '#'.
    card.WillAnswer("+CBIP: 1234567890123456789");
    char address[16 + 4];
    std::memset(address, '#', sizeof address);
    EXPECT_EQ(At_CBIP(address), 1);
    EXPECT_STREQ(address, "123456789012345");
    EXPECT_EQ(std::string(address + 16, 4), "####");
  }
  struct Case {
    std::string answer;
    int32_t result;
    int32_t port;
  };
  // A port label with no number is malformed, and the port keeps -77.
  const Case cases[] = {{Ok("+RPORT: 8080"), 1, 8080},
                        {Ok("+RPORT:"), -6, -77},
                        {kError, -2, -77}};
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(CardResult(c.result), c.answer);
    int32_t port = -77;
    EXPECT_EQ(At_RPORT(&port), c.result) << c.answer;
    EXPECT_EQ(port, c.port) << c.answer;
  }
}

TEST(SecurityTextArguments, RefuseWhatWouldBreakTheCommand) {
  int32_t attempts = -77;
  const std::string too_long(300, '1');
  struct Case {
    const char* name;
    std::function<int32_t()> send;
  };
  // Every call here is refused with -6 before sending: line ends inside a text, nulls, and
  // 300-character texts.
  const Case cases[] = {
      {"PIN with a line end", [&] { return At_INPIN("12\r34", &attempts); }},
      {"PIN without output", [] { return At_INPIN("1234", nullptr); }},
      {"PIN null", [&] { return At_INPIN(nullptr, &attempts); }},
      {"new PIN too long", [&] { return At_NEWPIN(too_long.c_str()); }},
      {"PUK with a line feed", [] { return At_PUK("12345678\n", "1234"); }},
      {"password with a line end", [] { return At_TCPIPPSW("pw\rAT$HTRST"); }},
      {"dial text null", [] { return AtD(nullptr); }},
      {"service code too long", [&] { return At_SVROPEN(too_long.c_str()); }},
      {"call record without record", [] { return At_GetCallRec(1, nullptr); }},
      {"card list without array", [] { return At_RDSL(nullptr); }},
      {"address without buffer", [] { return At_CBIP(nullptr); }},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    EXPECT_EQ(c.send(), -6) << c.name;
    EXPECT_TRUE(card.commands().empty()) << c.name;
  }
  EXPECT_EQ(attempts, -77);
}

TEST(SecurityCommands, SendTheirCommandText) {
  int32_t v = 0;
  int32_t list[8];
  char first[20], second[20];
  // Left uninitialized, since the calls only need somewhere to write.
  CardCallRecord record;
  struct Case {
    std::function<void()> call;
    const char* command;
  };
  // At_SetClock pads each field after the first to width 2 with spaces, so (1, 7, 5, 30, 0) gives
  // "1, 7, 5,30, 0". At_DPORT puts the port in quotes.
  const Case cases[] = {
      {[&] { At_PINSTATUS(1, &v); }, "AT$HTEPIN=1\r"},
      {[&] { At_PININPUTSTATUS(0, &v); }, "AT$HTIPIN=0\r"},
      {[&] { At_INPIN("1234", &v); }, "AT$HTPIN=1234\r"},
      {[] { At_NEWPIN("4321"); }, "AT$HTSPIN=4321\r"},
      {[] { At_RESETPIN("0000"); }, "AT$HTRPIN=0000\r"},
      {[] { At_PUK("12345678", "1234"); }, "AT$HTPUK=12345678,1234\r"},
      {[] { At_KEY("abc"); }, "AT$HTMPWD=abc\r"},
      {[&] { At_GETPINFO(first, second); }, "AT$HTINFO\r"},
      {[] { At_SVROPEN("123456"); }, "AT$HTSSP=123456\r"},
      {[] { At_SVRCLOSE(); }, "AT$HTFSP\r"},
      {[] { At_SetClock(1, 7, 5, 30, 0); }, "AT$HTARM=1, 7, 5,30, 0\r"},
      {[] { At_SetClock(0, 12, 31, 23, 59); }, "AT$HTARM=0,12,31,23,59\r"},
      {[] { At_DelClock(); }, "AT$HTARMR\r"},
      {[] { At_ENSL(4); }, "AT$HTENSL=4\r"},
      {[&] { At_RDSL(list); }, "AT$HTRDSL\r"},
      {[&] { At_GetCallRec(3, &record); }, "AT$HTRDCL=3\r"},
      {[&] { At_SearchCallRec(7, &record); }, "AT$HTSRCL=7\r"},
      {[] { At_DelCallRec(3); }, "AT$HTLDCL=3\r"},
      {[] { At_TCPIPACCOUNT("card"); }, "AT$TCPUID=card\r"},
      {[] { At_TCPIPPSW("secret"); }, "AT$TCPPASSWD=secret\r"},
      {[] { AtD("#777"); }, "ATD=#777\r"},
      {[] { AtOPENTCP("10.0.0.1", 8080); }, "AT$TCPOPEN=10.0.0.1,8080\r"},
      {[] { AtCLOSETCP(); }, "AT$TCPCLOSE\r"},
      {[] { AtEXITTCP(); }, "AT$TCPEXIT\r"},
      {[] { At_DIP("\"192.168.0.1\""); }, "AT+GSIP=\"192.168.0.1\"\r"},
      {[] { At_DPORT(8080); }, "AT+GSPORT=\"8080\"\r"},
      {[&] { At_CBIP(first); }, "AT+CBIP?\r"},
      {[&] { At_RPORT(&v); }, "AT+RPORT?\r"},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.WillAnswerOk();
    c.call();
    EXPECT_EQ(card.commands(), std::vector<std::string>{c.command}) << c.command;
  }
}

// With no ScriptedCard alive, every call returns -12 and leaves value and record as they were.
TEST(SecurityCommands, ReportThePortClosedWhenNoPortIsOpen) {
  int32_t value = -77;
  CardCallRecord record{-77, "#", -77, "#"};
  EXPECT_EQ(At_PINSTATUS(2, &value), -12);
  EXPECT_EQ(At_INPIN("1234", &value), -12);
  EXPECT_EQ(At_GetCallRec(1, &record), -12);
  EXPECT_EQ(At_SVRCLOSE(), -12);
  EXPECT_EQ(At_DIP("\"192.168.0.1\""), -12);
  EXPECT_EQ(value, -77);
  EXPECT_EQ(record.first, -77);
}

}  // namespace
