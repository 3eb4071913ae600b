/*
 * Turns the text of the PIN answers into values: the attempts left from a $HTPIN answer, and the
 * two comma-separated fields of a $HTINFO answer.
 */
#include "pin_answers.h"

#include "answer_text.h"
#include "k2760.h"

namespace k2760 {

bool ParsePinAttempts(std::string_view answer, int32_t* attempts_left) {
  AnswerCursor cursor(answer);
  if (!cursor.SkipPastWord("INCORRECT")) {
    *attempts_left = kPinAttempts;
    return true;
  }
  std::string_view field;
  int value;
  if (!FieldAfter(cursor.rest(), ":", "\r\n", &field) || !ParseDecimalStrict(field, &value))
    return false;
  *attempts_left = value;
  return true;
}

int32_t ParsePinInfo(std::string_view answer, char first[kPinInfoFieldSize],
                     char second[kPinInfoFieldSize]) {
  AnswerCursor cursor(answer);
  std::string_view a;
  if (!cursor.SkipPast(":")) return K2760_BAD_ARGUMENT;
  cursor.SkipAll(" ");
  // A line break inside the first field means the ',' was on a later line, so the answer is
  // refused before either buffer is written.
  if (!cursor.TakeUntil(",", &a) || a.find_first_of("\r\n") != a.npos) return K2760_BAD_ARGUMENT;
  cursor.SkipAll(" ");
  const std::string_view b = cursor.TakeUntilOrEnd("\r\n");
  CopyField(a, first, kPinInfoFieldSize);
  CopyField(b, second, kPinInfoFieldSize);
  return K2760_OK;
}

}  // namespace k2760
