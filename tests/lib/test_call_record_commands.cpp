// The card's call records against a scripted card: what each command sends, what a read makes of
// real and broken answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "k2760.h"
#include "scripted_card.h"

namespace {

using k2760::testing::ExpectEachSends;
using k2760::testing::kError;
using k2760::testing::Ok;
using k2760::testing::ScriptedCard;
using k2760::testing::TransactionResultFor;

// Each answer goes through both read exports. The record starts as the untouched sentinel, so a
// failed read must leave every field as it was.
TEST(CallRecords, FillTheRecordOrReportNone) {
  struct Case {
    const char* name;
    std::string answer;
    int32_t result;
    CardCallRecord record;  // first = -77: untouched
  };
  // -77 and "#" are the sentinel values no parse produces here.
  const CardCallRecord untouched{-77, "#", -77, "#"};
  const std::string two_byte = "\xD5\xC5\xC8\xFD";  // two GBK characters
  // The "cut" cases show the number holds at most 19 characters and the tail 7: 30 nines become
  // 19, and 123456789 becomes 1234567. Eighteen nines plus a two-byte character would need 20
  // bytes, so the character is dropped whole and 18 nines are left.
  const Case cases[] = {
      {"record", Ok("$HTRDCL:1,13012345678,35,0612"), K2760_OK, {1, "13012345678", 35, "0612"}},
      {"spaced", Ok("$HTRDCL: 2, 13012345678, 0, 0612"), K2760_OK, {2, "13012345678", 0, "0612"}},
      {"long texts cut", Ok("$HTRDCL:3," + std::string(30, '9') + ",4,123456789"), K2760_OK,
       {3, "9999999999999999999", 4, "1234567"}},
      {"cut keeps characters whole", Ok("$HTRDCL:3," + std::string(18, '9') + two_byte + ",4,x"),
       K2760_OK, {3, "999999999999999999", 4, "x"}},
      {"no record", Ok("$HTRDCL:N"), K2760_NO_RECORD, untouched},
      {"no record, spaced", Ok("$HTRDCL: NONE"), K2760_NO_RECORD, untouched},
      {"first not a number", Ok("$HTRDCL:X,1,2,3"), K2760_BAD_ARGUMENT, untouched},
      {"fields missing", Ok("$HTRDCL:1,13012345678"), K2760_BAD_ARGUMENT, untouched},
      {"first only", Ok("$HTRDCL:5"), K2760_BAD_ARGUMENT, untouched},
      {"no colon", "\r\nOK\r\n", K2760_BAD_ARGUMENT, untouched},
      {"card error", kError, K2760_CARD_ERROR, untouched},
  };
  for (const Case& c : cases) {
    for (auto read : {At_GetCallRec, At_SearchCallRec}) {
      // A fresh scripted card for each call, so each read gets exactly the one queued answer.
      ScriptedCard card;
      // A card error passes through as the transaction's result; every other case arrives as an OK
      // transaction carrying the answer text.
      card.Will(TransactionResultFor(c.result), c.answer);
      CardCallRecord record = untouched;
      EXPECT_EQ(read(3, &record), c.result) << c.name;
      EXPECT_EQ(record.first, c.record.first) << c.name;
      EXPECT_STREQ(record.text, c.record.text) << c.name;
      EXPECT_EQ(record.second, c.record.second) << c.name;
      EXPECT_STREQ(record.tail, c.record.tail) << c.name;
    }
  }
}

TEST(CallRecords, SendTheirCommandText) {
  CardCallRecord record;
  const std::string line = Ok("$HTRDCL:1,13012345678,35,0612");
  // Read and search send different commands for the same answer; delete needs only a bare OK.
  ExpectEachSends({
      {"read", [&] { return At_GetCallRec(3, &record); }, line, "AT$HTRDCL=3\r"},
      {"search", [&] { return At_SearchCallRec(7, &record); }, line, "AT$HTSRCL=7\r"},
      {"delete", [] { return At_DelCallRec(3); }, "\r\nOK\r\n", "AT$HTLDCL=3\r"},
  });
}

TEST(CallRecords, RefuseAMissingRecordAndReportAClosedPort) {
  {
    // A null record is refused before any command is sent.
    ScriptedCard card;
    EXPECT_EQ(At_GetCallRec(1, nullptr), K2760_BAD_ARGUMENT);
    EXPECT_EQ(At_SearchCallRec(1, nullptr), K2760_BAD_ARGUMENT);
    EXPECT_TRUE(card.commands().empty());
  }
  // With no scripted card installed and no port open, the read reports the port closed and leaves
  // the record untouched.
  CardCallRecord record{-77, "#", -77, "#"};
  EXPECT_EQ(At_GetCallRec(1, &record), K2760_PORT_CLOSED);
  EXPECT_EQ(record.first, -77);
}

}  // namespace
