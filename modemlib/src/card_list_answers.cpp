#include "card_list_answers.h"

#include <cstring>

#include "answer_text.h"
#include "k2760.h"

namespace k2760 {

namespace {

// The list opens with two numbers of its own: the first number and the count.
constexpr int32_t kListHead = 2;

}  // namespace

int32_t ParseCardList(std::string_view answer, int32_t* list) {
  AnswerCursor cursor(answer);
  if (!cursor.SkipPast(":")) return K2760_BAD_ARGUMENT;
  int32_t values[kListHead + kMaxListCount];
  int32_t found = 0;
  int32_t wanted = kListHead;  // then the count's numbers as well
  while (found < wanted) {
    cursor.SkipAll(" ");
    int value;
    if (!ParseDecimalStrict(cursor.TakeUntilOrEnd(",\r\n"), &value)) return K2760_BAD_ARGUMENT;
    values[found++] = value;
    if (found == kListHead) {
      if (value < 0 || value > kMaxListCount) return K2760_BAD_ARGUMENT;
      wanted += value;
    }
  }
  std::memcpy(list, values, sizeof(int32_t) * found);
  return K2760_OK;
}

}  // namespace k2760
