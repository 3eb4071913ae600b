// Reading fields out of a card's answer text. The card's answers are located by separators
// ("the text after ':' up to '\r'"), so every export splits its answer with these few steps.
#pragma once

#include <cstddef>
#include <string_view>

namespace k2760 {

class AnswerCursor {
 public:
  explicit AnswerCursor(std::string_view text) : rest_(text) {}

  // Moves just past the first byte that is in `set`; false (cursor unchanged) when none is.
  bool SkipPast(std::string_view set);
  // Moves just past the first occurrence of `word`; false when it does not occur.
  bool SkipPastWord(std::string_view word);
  // The bytes up to the first byte in `set`; the cursor moves past that byte.
  // False (cursor unchanged) when no byte of `set` follows.
  bool TakeUntil(std::string_view set, std::string_view* field);
  // As TakeUntil, but a field that runs to the end of the text is accepted too.
  std::string_view TakeUntilOrEnd(std::string_view set);
  // Moves past the leading bytes that are in `set` (the padding before a field).
  void SkipAll(std::string_view set);

  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// The usual field of an information line: the text after the first byte in `start`, spaces
// before it skipped, up to the first byte in `end` or the end of the text. False when no byte of
// `start` occurs.
bool FieldAfter(std::string_view text, std::string_view start, std::string_view end,
                std::string_view* field);

// The text that follows `label` where the label opens a line of the answer ("$HTRDPB:" in
// "\r\n$HTRDPB:3,..."), up to the end of the answer. An echoed command or a notification line
// the card slipped into the answer before it is passed over. False when no line opens with it.
bool TextAfterLabel(std::string_view answer, std::string_view label, std::string_view* after);

// Decimal number after leading white space, with an optional sign; 0 when there are no digits
// (the way the card's numbers have always been read). Saturates instead of overflowing.
int ParseDecimal(std::string_view text);
// As ParseDecimal, but false when the text holds no digits.
bool ParseDecimalStrict(std::string_view text, int* value);

// Copies `text` into a fixed field of `size` bytes (NUL included), cutting so that a two-byte
// GBK character is never split. Returns the number of bytes copied.
std::size_t CopyField(std::string_view text, char* field, std::size_t size);

// Number of bytes of `text` that fit in `limit` bytes without splitting a GBK character.
std::size_t GbkFit(std::string_view text, std::size_t limit);

}  // namespace k2760
