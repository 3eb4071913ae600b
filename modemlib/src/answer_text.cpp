/*
 * Each AnswerCursor step reads the front of a string_view and either advances past what it finds
 * or, on failure, leaves the view as it was. FieldAfter and the parsers of the answer files chain
 * these steps. ParseDigits is the one number reader behind both ParseDecimal variants. GbkFit
 * decides where CopyField cuts text so that a two-byte character is never split.
 */
#include "answer_text.h"

#include <climits>
#include <cstring>

namespace k2760 {

bool AnswerCursor::SkipPast(std::string_view set) {
  const std::size_t at = rest_.find_first_of(set);
  if (at == std::string_view::npos) return false;
  // The `+ 1` drops the separator byte itself, so the next read starts just after it.
  rest_.remove_prefix(at + 1);
  return true;
}

bool AnswerCursor::SkipPastWord(std::string_view word) {
  const std::size_t at = rest_.find(word);
  if (at == std::string_view::npos) return false;
  rest_.remove_prefix(at + word.size());
  return true;
}

bool AnswerCursor::TakeUntil(std::string_view set, std::string_view* field) {
  const std::size_t at = rest_.find_first_of(set);
  if (at == std::string_view::npos) return false;
  *field = rest_.substr(0, at);
  rest_.remove_prefix(at + 1);
  return true;
}

std::string_view AnswerCursor::TakeUntilOrEnd(std::string_view set) {
  std::string_view field;
  if (TakeUntil(set, &field)) return field;
  field = rest_;
  rest_ = {};
  return field;
}

void AnswerCursor::SkipAll(std::string_view set) {
  const std::size_t start = rest_.find_first_not_of(set);
  rest_.remove_prefix(start == std::string_view::npos ? rest_.size() : start);
}

bool FieldAfter(std::string_view text, std::string_view start, std::string_view end,
                std::string_view* field) {
  AnswerCursor cursor(text);
  if (!cursor.SkipPast(start)) return false;
  cursor.SkipAll(" ");
  *field = cursor.TakeUntilOrEnd(end);
  return true;
}

bool TextAfterLabel(std::string_view answer, std::string_view label, std::string_view* after) {
  for (std::size_t at = answer.find(label); at != std::string_view::npos;
       at = answer.find(label, at + 1)) {
    if (at == 0 || answer[at - 1] == '\n' || answer[at - 1] == '\r') {
      *after = answer.substr(at + label.size());
      return true;
    }
  }
  return false;
}

static bool ParseDigits(std::string_view text, int* value) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long n = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    if (n < INT_MAX) n = n * 10 + (text[i] - '0');
  }
  if (n > INT_MAX) n = INT_MAX;
  *value = any ? static_cast<int>(negative ? -n : n) : 0;
  return any;
}

int ParseDecimal(std::string_view text) {
  int value;
  // ParseDigits writes 0 on failure, so value is always set here.
  ParseDigits(text, &value);
  return value;
}

bool ParseDecimalStrict(std::string_view text, int* value) { return ParseDigits(text, value); }

// A byte above this leads a two-byte GBK character; 0x80 itself stands alone in the code page.
static constexpr unsigned char kLastSingleByte = 0x80;

std::size_t GbkFit(std::string_view text, std::size_t limit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // A lead byte counts as two only when a trail byte follows. For "a\xB0\xA1" with limit 2: 'a'
    // fits (i=1), then the pair needs i=3 > 2, so the result is 1.
    const std::size_t width = (b > kLastSingleByte && i + 1 < text.size()) ? 2 : 1;
    if (i + width > limit) break;
    i += width;
  }
  return i;
}

std::size_t CopyField(std::string_view text, char* field, std::size_t size) {
  if (size == 0) return 0;
  // size - 1 keeps a byte for the NUL; a size of 1 copies nothing and writes only the NUL.
  const std::size_t n = GbkFit(text, size - 1);
  if (n > 0) std::memcpy(field, text.data(), n);  // an empty view may have no data at all
  field[n] = '\0';
  return n;
}

}  // namespace k2760
