// The card's short number list against a scripted card: what At_RDSL writes for real and broken
// answers, and never more than one answer can carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_list_answers.h"
#include "k2760.h"
#include "scripted_card.h"

namespace {

using k2760::testing::ExpectEachSends;
using k2760::testing::kError;
using k2760::testing::Ok;
using k2760::testing::ScriptedCard;
using k2760::testing::TransactionResultFor;

TEST(CardList, WritesTwoPlusCountNumbersAndNoMore) {
  struct Case {
    std::string answer;
    int32_t result;
    std::vector<int32_t> written;  // the leading integers written; the rest stay -1
  };
  const Case cases[] = {
      {Ok("$HTRDSL:1,3,12,15,40"), K2760_OK, {1, 3, 12, 15, 40}},
      {Ok("$HTRDSL: 1, 3, 12, 15, 40"), K2760_OK, {1, 3, 12, 15, 40}},
      {Ok("$HTRDSL:1,2,12,15,40"), K2760_OK, {1, 2, 12, 15}},  // numbers past the count are ignored
      {Ok("$HTRDSL:7,0"), K2760_OK, {7, 0}},
      {Ok("$HTRDSL:1,5,12,15,40"), K2760_BAD_ARGUMENT, {}},  // fewer numbers than the count
      {Ok("$HTRDSL:1,-1"), K2760_BAD_ARGUMENT, {}},
      {Ok("$HTRDSL:1,99999999,1,2"), K2760_BAD_ARGUMENT, {}},
      {Ok("$HTRDSL:1"), K2760_BAD_ARGUMENT, {}},
      {Ok("$HTRDSL:1,2,12,X"), K2760_BAD_ARGUMENT, {}},
      {kError, K2760_CARD_ERROR, {}},
  };
  for (const Case& c : cases) {
    ScriptedCard card;
    card.Will(TransactionResultFor(c.result), c.answer);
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
    std::string text = ":1," + std::to_string(count);
    for (int32_t i = 0; i < count; ++i) text += ",7";
    return text;
  };
  const std::string fullest = list_of(k2760::kMaxListCount);
  ASSERT_EQ(fullest.size(), 2047u);
  {
    ScriptedCard card;
    card.Will(K2760_OK, fullest);
    std::vector<int32_t> list(k2760::kMaxListCount + 2 + 4, -1);
    EXPECT_EQ(At_RDSL(list.data()), K2760_OK);
    EXPECT_EQ(list[1], k2760::kMaxListCount);
    EXPECT_EQ(list[k2760::kMaxListCount + 1], 7);
    EXPECT_EQ(list[k2760::kMaxListCount + 2], -1);
  }
  // One more does not fit in an answer; a count that claims it is refused outright.
  ScriptedCard card;
  card.Will(K2760_OK, ":1," + std::to_string(k2760::kMaxListCount + 1) + ",7");
  std::vector<int32_t> list(4, -1);
  EXPECT_EQ(At_RDSL(list.data()), K2760_BAD_ARGUMENT);
  EXPECT_EQ(list, std::vector<int32_t>(4, -1));
}

TEST(CardList, SendsItsCommandText) {
  int32_t list[8];
  ExpectEachSends({
      {"add", [] { return At_ENSL(4); }, "\r\nOK\r\n", "AT$HTENSL=4\r"},
      {"read", [&] { return At_RDSL(list); }, Ok("$HTRDSL:0,0"), "AT$HTRDSL\r"},
  });
}

TEST(CardList, RefusesAMissingArray) {
  ScriptedCard card;
  EXPECT_EQ(At_RDSL(nullptr), K2760_BAD_ARGUMENT);
  EXPECT_TRUE(card.commands().empty());
}

}  // namespace
