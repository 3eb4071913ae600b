/*
 * Command lines are formatted into fixed 256-byte buffers and handed to Transact. FormatInto is
 * shared by FormatCommand and SendCommand. A failed or truncated vsnprintf therefore becomes
 * K2760_BAD_ARGUMENT before anything is sent.
 */
#include "command_text.h"

#include <cstdarg>
#include <cstdio>

#include "transaction.h"

namespace k2760 {

namespace {

// Bytes below this are control bytes, as is kDelete.
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;

}  // namespace

bool IsCommandText(const char* text, std::size_t max_length) {
  if (text == nullptr) return false;
  std::size_t length = 0;
  for (; text[length] != '\0'; ++length) {
    // A text of exactly max_length bytes passes; the check fires only on a further byte.
    if (length >= max_length) return false;
    const auto byte = static_cast<unsigned char>(text[length]);
    if (byte < kFirstPrintable || byte == kDelete) return false;
  }
  return true;
}

static bool FormatInto(char (&command)[kCommandSize], const char* format, std::va_list args) {
  const int length = std::vsnprintf(command, kCommandSize, format, args);
  // vsnprintf returns the length it needed. A 256-byte command equals kCommandSize, meaning its
  // NUL was cut, so it is refused.
  return length >= 0 && static_cast<std::size_t>(length) < kCommandSize;
}

bool FormatCommand(char (&command)[kCommandSize], const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const bool fits = FormatInto(command, format, args);
  va_end(args);
  return fits;
}

int32_t SendCommand(const char* format, ...) {
  char command[kCommandSize];
  std::va_list args;
  va_start(args, format);
  const bool fits = FormatInto(command, format, args);
  va_end(args);
  if (!fits) return K2760_BAD_ARGUMENT;
  char answer[kAnswerSize];
  // The answer is read into this buffer and dropped; only the result code is returned.
  return Transact(command, answer);
}

int32_t SendTextCommand(const char* format, const char* text) {
  // The caller text is checked on its own here; the whole formatted line is checked again for size
  // in SendCommand.
  if (!IsCommandText(text)) return K2760_BAD_ARGUMENT;
  return SendCommand(format, text);
}

}  // namespace k2760
