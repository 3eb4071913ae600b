// Building the command line an export sends. Every command is built into a fixed buffer; one
// that would not fit is refused before anything reaches the card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "k2760.h"
#include "transaction.h"

namespace k2760 {

// Longest command line the library sends, carriage return and NUL included.
inline constexpr std::size_t kCommandSize = 256;

// True when `text` can go inside a command: not null, no control byte (a carriage return
// inside it would end the command early and start another one), and at most `max_length`
// bytes when that is given.
bool IsCommandText(const char* text, std::size_t max_length = kCommandSize);

// Formats the command into `command`; false when it would not fit.
bool FormatCommand(char (&command)[kCommandSize], const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Formats the command and runs its transaction, the answer being of no interest.
// K2760_BAD_ARGUMENT (nothing sent) when the command would not fit; otherwise the transaction
// result.
int32_t SendCommand(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The commonest shape: one caller text in a command ("AT$HTSPIN=%s\r"). Text that is not
// command text (see IsCommandText) is refused with K2760_BAD_ARGUMENT and nothing is sent.
int32_t SendTextCommand(const char* format, const char* text);

// Runs a query; when the card answers OK, returns what `read` makes of the answer text (its
// result code), otherwise the transaction result.
template <typename Read>
int32_t QueryCommand(const char* command, Read read) {
  char answer[kAnswerSize];
  const int32_t result = Transact(command, answer);
  if (result != K2760_OK) return result;
  return read(std::string_view(answer));
}

}  // namespace k2760
