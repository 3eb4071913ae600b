#include "call_record_answers.h"

#include <cstddef>

#include "answer_text.h"

namespace k2760 {

namespace {

// The record's text keeps at most 19 bytes and its NUL, although its field has room for 24:
// readers of the record have always had it so.
constexpr std::size_t kRecordTextSize = 20;
static_assert(kRecordTextSize <= sizeof(CardCallRecord::text));

// The card answers a missing record with a word ("NONE", "NO RECORD") instead of a number.
constexpr char kNoRecordMark = 'N';

}  // namespace

int32_t ParseCallRecord(std::string_view answer, CardCallRecord* record) {
  AnswerCursor cursor(answer);
  if (!cursor.SkipPast(":")) return K2760_BAD_ARGUMENT;
  cursor.SkipAll(" ");
  if (!cursor.rest().empty() && cursor.rest().front() == kNoRecordMark) return K2760_NO_RECORD;
  std::string_view first, text, second;
  int first_number, second_number;
  if (!cursor.TakeUntil(",", &first) || !ParseDecimalStrict(first, &first_number)) return K2760_BAD_ARGUMENT;
  cursor.SkipAll(" ");
  if (!cursor.TakeUntil(",", &text)) return K2760_BAD_ARGUMENT;
  cursor.SkipAll(" ");
  if (!cursor.TakeUntil(",", &second) || !ParseDecimalStrict(second, &second_number)) return K2760_BAD_ARGUMENT;
  cursor.SkipAll(" ");
  const std::string_view tail = cursor.TakeUntilOrEnd("\n\r");
  for (std::string_view field : {first, text, second})
    if (field.find_first_of("\r\n") != field.npos) return K2760_BAD_ARGUMENT;
  record->first = first_number;
  CopyField(text, record->text, kRecordTextSize);
  record->second = second_number;
  CopyField(tail, record->tail, sizeof record->tail);
  return K2760_OK;
}

}  // namespace k2760
