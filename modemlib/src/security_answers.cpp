/*
 * Reads the answers of the PIN, card-list and call-record commands and checks a quoted dotted
 * address, as pure functions over the text built on AnswerCursor. Most of them return 1 on success
 * and -6 for a malformed answer, and they write their outputs only after the fields they need have
 * been read.
 */
#include "security_answers.h"

#include <cstring>

#include "answer_text.h"

namespace k2760 {

bool ParsePinAttempts(std::string_view answer, int32_t* attempts_left) {
  AnswerCursor cursor(answer);
  if (!cursor.SkipPastWord("INCORRECT")) {
    *attempts_left = 3;
    return true;
  }
  std::string_view field;
  int value;
  if (!FieldAfter(cursor.rest(), ":", "\r\n", &field) || !ParseDecimalStrict(field, &value))
    return false;
  *attempts_left = value;
  return true;
}

int32_t ParsePinInfo(std::string_view answer, char first[20], char second[20]) {
  AnswerCursor cursor(answer);
  std::string_view a;
  if (!cursor.SkipPast(":")) return -6;
  cursor.SkipAll(" ");
  if (!cursor.TakeUntil(",", &a) || a.find_first_of("\r\n") != a.npos) return -6;
  cursor.SkipAll(" ");
  const std::string_view b = cursor.TakeUntilOrEnd("\r\n");
  CopyField(a, first, 20);
  CopyField(b, second, 20);
  return 1;
}

int32_t ParseCardList(std::string_view answer, int32_t* list) {
  AnswerCursor cursor(answer);
  if (!cursor.SkipPast(":")) return -6;
  int32_t values[kMaxListCount + 2];
  int32_t found = 0;
  int32_t wanted = 2;  // the first number and the count, then the count's numbers
  while (found < wanted) {
    cursor.SkipAll(" ");
    int value;
    if (!ParseDecimalStrict(cursor.TakeUntilOrEnd(",\r\n"), &value)) return -6;
    values[found++] = value;
    // With "$HTRDSL:1,3,12,15,40", the first number is 1 and the count 3 raises wanted to 5, so
    // the loop reads 12, 15 and 40 and then copies five integers.
    if (found == 2) {
      // Bounding the count by kMaxListCount keeps found within the kMaxListCount + 2 slots of
      // values.
      if (value < 0 || value > kMaxListCount) return -6;
      wanted += value;
    }
  }
  std::memcpy(list, values, sizeof(int32_t) * found);
  return 1;
}

int32_t ParseCallRecord(std::string_view answer, CardCallRecord* record) {
  AnswerCursor cursor(answer);
  if (!cursor.SkipPast(":")) return -6;
  cursor.SkipAll(" ");
  // A first field that starts with 'N', such as NONE, means there is no record, so 0 is returned
  // before any field is read.
  if (!cursor.rest().empty() && cursor.rest().front() == 'N') return 0;
  std::string_view first, text, second;
  int first_number, second_number;
  if (!cursor.TakeUntil(",", &first) || !ParseDecimalStrict(first, &first_number)) return -6;
  cursor.SkipAll(" ");
  if (!cursor.TakeUntil(",", &text)) return -6;
  cursor.SkipAll(" ");
  if (!cursor.TakeUntil(",", &second) || !ParseDecimalStrict(second, &second_number)) return -6;
  cursor.SkipAll(" ");
  const std::string_view tail = cursor.TakeUntilOrEnd("\n\r");
  // Checked after the cuts: a field that runs across a line break came from a later line, so the
  // record is refused.
  for (std::string_view field : {first, text, second})
    if (field.find_first_of("\r\n") != field.npos) return -6;
  record->first = first_number;
  CopyField(text, record->text, 20);  // at most 19 characters in its 24-byte field
  record->second = second_number;
  CopyField(tail, record->tail, sizeof record->tail);
  return 1;
}

bool IsQuotedAddress(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  std::string_view inside = text.substr(1, text.size() - 2);
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = inside.find('.');
    const std::string_view number = part < 3 ? inside.substr(0, dot) : inside;
    // Parts 0 to 2 must end at a dot and part 3 must have none, so only addresses with exactly
    // three dots are accepted.
    if ((part < 3) != (dot != inside.npos)) return false;
    if (number.empty() || number.size() > 3) return false;
    int value = 0;
    for (char c : number) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    if (part < 3) inside.remove_prefix(dot + 1);
  }
  return true;
}

}  // namespace k2760
