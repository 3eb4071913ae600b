#include "command_text.h"

#include <cstdarg>
#include <cstdio>

#include "transaction.h"

namespace k2760 {

bool IsCommandText(const char* text, std::size_t max_length) {
  if (text == nullptr) return false;
  std::size_t length = 0;
  for (; text[length] != '\0'; ++length) {
    if (length >= max_length) return false;
    if (static_cast<unsigned char>(text[length]) < 0x20 || text[length] == 0x7f) return false;
  }
  return true;
}

static bool FormatInto(char (&command)[kCommandSize], const char* format, std::va_list args) {
  const int length = std::vsnprintf(command, kCommandSize, format, args);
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
  if (!fits) return -6;
  char answer[kAnswerSize];
  return Transact(command, answer);
}

int32_t SendTextCommand(const char* format, const char* text) {
  if (!IsCommandText(text)) return -6;
  return SendCommand(format, text);
}

}  // namespace k2760
