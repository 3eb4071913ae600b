// Phonebook commands: answer parsing on the card's real answer texts, and the exports over a
// scripted card.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "k2760.h"
#include "phonebook_answers.h"
#include "phonebook_entry.h"
#include "scripted_card.h"

namespace {

using k2760::testing::Entry;
using k2760::testing::ExpectEachSends;
using k2760::testing::ScriptedCard;
using k2760::testing::SentCase;

// Names in the card's code page (GBK).
const std::string kSevenChinese = "\xD5\xC5\xC8\xFD\xB7\xE1\xC0\xEE\xCB\xC4\xCD\xF5\xCE\xE5";  // 张三丰李四王五
// Four bytes holding two two-byte characters, used where a name well under the field size is
// needed.
const std::string kLiLei = "\xC0\xEE\xC0\xD7";                                                // 李雷

// Frames one answer line the way the card sends it. For example, Answer("$HTSRPB:0") is
// "\r\n$HTSRPB:0\r\n\r\nOK\r\n".
std::string Answer(const std::string& line) { return "\r\n" + line + "\r\n\r\nOK\r\n"; }


// One parse case: the answer text, the label the parser must look for, whether the parse should
// succeed, and the fields expected when it does. The fields are not checked when parsed is false.
struct EntryCase {
  const char* what;
  std::string answer;
  std::string_view label;
  bool parsed;
  int32_t index;
  std::string number;
  std::string name;
};

class EntryAnswer : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryAnswer, FillsTheEntryOrLeavesItAlone) {
  const EntryCase& c = GetParam();
  // The sentinel values -5 and "unchanged" show that a failed parse writes nothing into the entry.
  PbEntry entry = Entry(-5, "unchanged", "unchanged");
  // ASSERT is used so that a wrong success flag skips the field checks, which would only repeat
  // the failure.
  ASSERT_EQ(k2760::ParsePhonebookEntry(c.answer, c.label, &entry), c.parsed);
  if (!c.parsed) {
    EXPECT_EQ(entry.index, -5);
    EXPECT_STREQ(entry.number, "unchanged");
    EXPECT_STREQ(entry.name, "unchanged");
    return;
  }
  EXPECT_EQ(entry.index, c.index);
  EXPECT_EQ(entry.number, c.number);
  EXPECT_EQ(entry.name, c.name);
}

// Names run to the line end, so "Li, Ming" keeps its comma, and an echoed command or a ring line
// before the label is skipped. The number keeps the first 20 of its 25 digits. The 14-byte name
// fits whole, but "a" plus those 14 bytes is 15 and is cut to 13, because a cut at 14 would end
// inside the seventh character.
INSTANTIATE_TEST_SUITE_P(
    Answers, EntryAnswer,
    ::testing::Values(
        EntryCase{"memory", Answer("$HTRDPB:3,13800138000,Li Lei"), k2760::kMemoryEntryLabel, true, 3,
                  "13800138000", "Li Lei"},
        EntryCase{"uim free", Answer("$HTRDUIMPB:4,EMPTY,"), k2760::kUimEntryLabel, true, 4, "EMPTY", ""},
        EntryCase{"comma in name", Answer("$HTRDPB:5,10086,Li, Ming"), k2760::kMemoryEntryLabel, true, 5,
                  "10086", "Li, Ming"},
        EntryCase{"echo on", "AT$HTRDPB=6\r" + Answer("$HTRDPB:6,110,Police"), k2760::kMemoryEntryLabel,
                  true, 6, "110", "Police"},
        EntryCase{"ring slipped in", "\r\n$HTCALL:RING,13900000000" + Answer("$HTRDUIMPB:7,120,Ambulance"),
                  k2760::kUimEntryLabel, true, 7, "120", "Ambulance"},
        EntryCase{"number cut to 20", Answer("$HTRDPB:8,1234567890123456789012345,X"),
                  k2760::kMemoryEntryLabel, true, 8, "12345678901234567890", "X"},
        EntryCase{"seven chinese fit", Answer("$HTRDPB:9,1," + kSevenChinese), k2760::kMemoryEntryLabel, true,
                  9, "1", kSevenChinese},
        EntryCase{"cut before a half character", Answer("$HTRDPB:9,1,a" + kSevenChinese),
                  k2760::kMemoryEntryLabel, true, 9, "1", "a" + kSevenChinese.substr(0, 12)},
        EntryCase{"only OK", "\r\nOK\r\n", k2760::kMemoryEntryLabel, false, 0, "", ""},
        EntryCase{"index alone", Answer("$HTRDPB:3"), k2760::kMemoryEntryLabel, false, 0, "", ""},
        EntryCase{"no index digits", Answer("$HTRDPB:,138,Li"), k2760::kMemoryEntryLabel, false, 0, "", ""},
        EntryCase{"other book's label", Answer("$HTRDUIMPB:3,138,Li"), k2760::kMemoryEntryLabel, false, 0, "",
                  ""}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // '_'. For example, "uim free" gives "uim_free". Two descriptions that differ only in such
      // characters would produce the same name.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(PhonebookSearchAnswer, ReadsOneRecordPerLineWithTheNameToTheLineEnd) {
  // The second name holds a comma, a colon and a space, yet each record still ends at its own line
  // end.
  const std::string answer =
      "\r\n$HTSRPB:3,13800138000,Li Lei\r\n"
      "$HTSRPB:17,13900139000,Li, Ming: home\r\n"
      "$HTSRPB:21,13700137000," + kLiLei + "\r\n\r\nOK\r\n";
  PbEntry out[4]{};
  // The return value is the number of records written: three here, with room for four.
  ASSERT_EQ(k2760::ParsePhonebookSearch(answer, out, 4), 3);
  EXPECT_EQ(out[0].index, 3);
  EXPECT_STREQ(out[0].number, "13800138000");
  EXPECT_STREQ(out[0].name, "Li Lei");
  EXPECT_EQ(out[1].index, 17);
  EXPECT_STREQ(out[1].number, "13900139000");
  EXPECT_STREQ(out[1].name, "Li, Ming: home");
  EXPECT_EQ(out[2].index, 21);
  EXPECT_STREQ(out[2].number, "13700137000");
  EXPECT_EQ(out[2].name, kLiLei);
}

TEST(PhonebookSearchAnswer, NothingFoundAndNoLabelCountZero) {
  PbEntry out[1]{};
  // A label carrying only a zero count yields no records, and so does an answer with no label at
  // all.
  EXPECT_EQ(k2760::ParsePhonebookSearch("\r\n$HTSRPB:0\r\n\r\nOK\r\n", out, 1), 0);
  EXPECT_EQ(k2760::ParsePhonebookSearch("\r\nOK\r\n", out, 1), 0);
}

TEST(PhonebookSearchAnswer, WritesNoMoreRecordsThanTheOutputHolds) {
  std::string answer = "\r\n";
  // The indices run from 0 to K2760_PHONEBOOK_ENTRIES + 49, which is fifty more records than the
  // header's capacity.
  for (int i = 0; i < K2760_PHONEBOOK_ENTRIES + 50; ++i) answer += "$HTSRPB:" + std::to_string(i) + ",555,N\r\n";
  answer += "\r\nOK\r\n";
  // Exactly the size the header promises, on the heap, so a record past it is an overflow.
  std::vector<PbEntry> out(K2760_PHONEBOOK_ENTRIES);
  ASSERT_EQ(k2760::ParsePhonebookSearch(answer, out.data(), K2760_PHONEBOOK_ENTRIES), K2760_PHONEBOOK_ENTRIES);
  // Records are taken in answer order, so the last slot holds index K2760_PHONEBOOK_ENTRIES - 1
  // and the extra fifty are dropped.
  EXPECT_EQ(out.back().index, K2760_PHONEBOOK_ENTRIES - 1);
  PbEntry two[2]{};
  // The limit passed in decides the count, not the header constant. With room for two, indices 0
  // and 1 are kept.
  EXPECT_EQ(k2760::ParsePhonebookSearch(answer, two, 2), 2);
  EXPECT_EQ(two[1].index, 1);
}

TEST(PhonebookSearchAnswer, CutsLongNamesAtACharacterBoundary) {
  PbEntry out[1]{};
  // The same boundary rule as the single-entry parse applies: "a" plus 14 bytes is cut to 13
  // bytes.
  ASSERT_EQ(k2760::ParsePhonebookSearch(Answer("$HTSRPB:2,1,a" + kSevenChinese), out, 1), 1);
  EXPECT_EQ(out[0].name, "a" + kSevenChinese.substr(0, 12));
}

TEST(UimCapacityAnswer, ReadsTheNumberBeforeTheComma) {
  int32_t capacity = 0;
  // Only the number before the comma is read; the 14 after it is ignored.
  ASSERT_TRUE(k2760::ParseUimCapacity(Answer("$HTMAXUIMNUM:250,14"), &capacity));
  EXPECT_EQ(capacity, 250);
  // Set to 7 so the two failing parses below can be shown to leave it untouched.
  capacity = 7;
  EXPECT_FALSE(k2760::ParseUimCapacity(Answer("$HTMAXUIMNUM:,14"), &capacity));
  EXPECT_FALSE(k2760::ParseUimCapacity("\r\nOK\r\n", &capacity));
  EXPECT_EQ(capacity, 7);
}

TEST(ReadEntry, CardErrorAndMalformedAnswerLeaveTheEntry) {
  ScriptedCard card;
  // Answers are used in order, one per command: first an error, then a label with an index and no
  // fields.
  card.WillAnswerError();
  card.WillAnswer("$HTRDPB:3");
  PbEntry entry = Entry(-5, "keep", "keep");
  EXPECT_EQ(At_RDPB(0, 3, &entry), K2760_CARD_ERROR);
  // A malformed answer reports K2760_BAD_ARGUMENT even though the call's arguments were valid.
  EXPECT_EQ(At_RDPB(0, 3, &entry), K2760_BAD_ARGUMENT);
  EXPECT_EQ(entry.index, -5);
  EXPECT_STREQ(entry.number, "keep");
  // A null entry is refused before anything is sent, so only the first two calls reach the card.
  EXPECT_EQ(At_RDPB(0, 3, nullptr), K2760_BAD_ARGUMENT);
  EXPECT_EQ(card.commands().size(), 2u);
}

// Book 1 reads through $HTRDUIMPB and book 0 through $HTRDPB, as the byte checks at the end also
// show.
TEST(FirstFreeEntry, EntryZeroFreeTakesOneCommand) {
  ScriptedCard card;
  card.WillAnswer("$HTRDUIMPB:0,EMPTY,");
  int32_t index = 99;
  EXPECT_EQ(At_QryFirstFreePb(1, &index), K2760_OK);
  EXPECT_EQ(index, 0);
  // Index 0 is free, so the search sends exactly one read.
  EXPECT_EQ(card.commands(), std::vector<std::string>{"AT$HTRDUIMPB=0\r"});
}

TEST(FirstFreeEntry, FreeMarkIsCaseBlind) {
  ScriptedCard card;
  // Entries 0 to 2 hold numbers, and entry 3 holds the free mark in lower case.
  for (int i = 0; i < 3; ++i) card.WillAnswer("$HTRDPB:" + std::to_string(i) + ",1380013800" + std::to_string(i) + ",N");
  card.WillAnswer("$HTRDPB:3,empty,");
  int32_t index = 99;
  EXPECT_EQ(At_QryFirstFreePb(0, &index), K2760_OK);
  EXPECT_EQ(index, 3);
  // One read is sent per index, up to and including the first free one: 0, 1, 2 and 3.
  EXPECT_EQ(card.commands().size(), 4u);
  EXPECT_EQ(card.commands().back(), "AT$HTRDPB=3\r");
}

TEST(FirstFreeEntry, FullBookGivesMinusOneAndSuccess) {
  ScriptedCard card;
  // All 250 reads answer with an occupied entry, so the scan stops after index 249.
  for (int i = 0; i < 250; ++i) card.WillAnswer("$HTRDPB:" + std::to_string(i) + ",10086,Full");
  int32_t index = 99;
  EXPECT_EQ(At_QryFirstFreePb(0, &index), K2760_OK);
  // A full book is not an error: the call succeeds and reports -1.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(card.commands().size(), 250u);
  EXPECT_EQ(card.commands().back(), "AT$HTRDPB=249\r");
}

TEST(FirstFreeEntry, FailingReadEndsTheSearchWithItsResult) {
  {
    ScriptedCard silent;
    // An empty answer with K2760_TIMEOUT stands for a card that never replies. The timeout is
    // returned unchanged and the index is left alone.
    silent.Will(K2760_TIMEOUT, "");
    int32_t index = 99;
    EXPECT_EQ(At_QryFirstFreePb(1, &index), K2760_TIMEOUT);
    EXPECT_EQ(index, 99);
  }
  ScriptedCard card;
  card.WillAnswer("$HTRDPB:0,10086,A");
  card.WillAnswerError();
  int32_t index = 99;
  // The second read fails, so the search stops there with the card error instead of going on to
  // index 2.
  EXPECT_EQ(At_QryFirstFreePb(0, &index), K2760_CARD_ERROR);
  EXPECT_EQ(index, 99);
  EXPECT_EQ(card.commands().size(), 2u);
}

TEST(PhonebookSearch, TwoRecordsGiveCountTwo) {
  ScriptedCard card;
  card.Will(K2760_OK, "\r\n$HTSRPB:3,13800138000,Li Lei\r\n$HTSRPB:9,13900139000,Li Ming\r\n\r\nOK\r\n");
  // The count is both input and output. Its input becomes the first field of the search command,
  // as the "search" case at the end shows, and on return it holds the number of records found.
  int32_t count = 1;
  // The output is sized to the header's capacity, the most room the search is given.
  std::vector<PbEntry> out(K2760_PHONEBOOK_ENTRIES);
  EXPECT_EQ(At_QRYPB(&count, "Li", out.data()), K2760_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(out[0].index, 3);
  EXPECT_STREQ(out[1].number, "13900139000");
  EXPECT_STREQ(out[1].name, "Li Ming");
}

TEST(PhonebookSearch, NameWithSpaceCommaColonDoesNotShiftTheNextRecord) {
  ScriptedCard card;
  // A name with a space, a comma and a colon must not push its fields into the next record.
  card.Will(K2760_OK, "\r\n$HTSRPB:4,10086,A b,c:d\r\n$HTSRPB:5,10010,Next\r\n\r\nOK\r\n");
  int32_t count = 0;
  std::vector<PbEntry> out(K2760_PHONEBOOK_ENTRIES);
  EXPECT_EQ(At_QRYPB(&count, "1", out.data()), K2760_OK);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(out[0].name, "A b,c:d");
  EXPECT_EQ(out[1].index, 5);
  EXPECT_STREQ(out[1].number, "10010");
  EXPECT_STREQ(out[1].name, "Next");
}

TEST(PhonebookSearch, NothingFoundGivesCountZero) {
  ScriptedCard card;
  card.WillAnswer("$HTSRPB:0");
  int32_t count = 1;
  std::vector<PbEntry> out(K2760_PHONEBOOK_ENTRIES);
  EXPECT_EQ(At_QRYPB(&count, "Nobody", out.data()), K2760_OK);
  EXPECT_EQ(count, 0);
}

TEST(PhonebookSearch, FailuresLeaveTheCountAndSendNothingForBadText) {
  ScriptedCard card;
  card.WillAnswerError();
  int32_t count = 1;
  std::vector<PbEntry> out(K2760_PHONEBOOK_ENTRIES);
  EXPECT_EQ(At_QRYPB(&count, "Li", out.data()), K2760_CARD_ERROR);
  EXPECT_EQ(count, 1);
  // A carriage return would end the search command early and send the rest as a second command.
  // This text, an over-long text and null are all refused without sending, so only the first call
  // reaches the card.
  EXPECT_EQ(At_QRYPB(&count, "Li\rAT$HTDLPB=0", out.data()), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_QRYPB(&count, std::string(300, '1').c_str(), out.data()), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_QRYPB(&count, nullptr, out.data()), K2760_BAD_ARGUMENT);
  EXPECT_EQ(card.commands().size(), 1u);
}

TEST(UimCapacity, EndsItsCommandWithALineFeed) {
  ScriptedCard card;
  card.WillAnswer("$HTMAXUIMNUM:250,12");
  // A label with no colon or value is malformed, and the capacity keeps the 250 from the first
  // call.
  card.WillAnswer("$HTMAXUIMNUM");
  int32_t capacity = 0;
  EXPECT_EQ(At_MAXUIMNUM(&capacity), K2760_OK);
  EXPECT_EQ(capacity, 250);
  EXPECT_EQ(At_MAXUIMNUM(&capacity), K2760_BAD_ARGUMENT);
  EXPECT_EQ(capacity, 250);
  // Unlike the other phonebook commands, this one ends with a line feed rather than a carriage
  // return.
  EXPECT_EQ(card.commands().front(), "AT$HTMAXUIMNUM\n");
}

TEST(WriteEntry, RefusesUnterminatedFieldsAndLineEndsWithoutSending) {
  ScriptedCard card;
  PbEntry unterminated = Entry(1, "", "Li");
  // Fills the number field to its full size with no terminator, so the write must refuse it rather
  // than read past the field.
  std::memset(unterminated.number, '1', sizeof unterminated.number);
  EXPECT_EQ(At_WRPB(0, &unterminated), K2760_BAD_ARGUMENT);
  // A carriage return in the name would split the command in two.
  const PbEntry injected = Entry(1, "10086", "x\rAT$HTDLAM");
  EXPECT_EQ(At_WRPB(0, &injected), K2760_BAD_ARGUMENT);
  EXPECT_EQ(At_WRPB(0, nullptr), K2760_BAD_ARGUMENT);
  EXPECT_TRUE(card.commands().empty());
}

TEST(PhonebookCommands, SendExactlyTheseBytes) {
  // Static storage lets the capture-less lambdas below reach these objects; the two const entries
  // are captured by reference instead.
  static int32_t value;
  static PbEntry entry;
  static PbEntry out[K2760_PHONEBOOK_ENTRIES];
  const PbEntry chinese = Entry(3, "13800138000", kLiLei.c_str());
  const PbEntry plain = Entry(0, "10086", "Li Lei");
  // Each case pairs a call with the answer scripted for it and the exact bytes it must send.
  const std::vector<SentCase> cases = {
      {"read uim", [] { return At_RDPB(1, 3, &entry); }, Answer("$HTRDUIMPB:3,1,A"), "AT$HTRDUIMPB=3\r"},
      {"read memory", [] { return At_RDPB(0, 249, &entry); }, Answer("$HTRDPB:249,1,A"), "AT$HTRDPB=249\r"},
      {"write uim", [&] { return At_WRPB(1, &chinese); }, "\r\nOK\r\n", "AT$HTADUIMPB=3,13800138000," + kLiLei + "\r"},
      {"write memory", [&] { return At_WRPB(0, &plain); }, "\r\nOK\r\n", "AT$HTADPB=0,10086,Li Lei\r"},
      {"delete uim", [] { return At_DelPbRecord(1, 7); }, "\r\nOK\r\n", "AT$HTDLUIMPB=7\r"},
      {"delete memory", [] { return At_DelPbRecord(0, 7); }, "\r\nOK\r\n", "AT$HTDLPB=7\r"},
      {"first free", [] { return At_QryFirstFreePb(0, &value); }, Answer("$HTRDPB:0,EMPTY,"), "AT$HTRDPB=0\r"},
      {"search", [] { value = 1; return At_QRYPB(&value, "Li", out); }, Answer("$HTSRPB:0"), "AT$HTSRPB=1,Li\r"},
      {"capacity", [] { return At_MAXUIMNUM(&value); }, Answer("$HTMAXUIMNUM:250,0"), "AT$HTMAXUIMNUM\n"},
  };
  ExpectEachSends(cases);
}

}  // namespace
