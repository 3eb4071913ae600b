/*
 * Implements the set-or-query helpers and the two common answer parsers. A set formats the prefix
 * and the value in decimal and sends it through SendCommand. A query goes through QueryCommand
 * with a lambda that runs the chosen parser on the answer. The parsers share ParseNumberField:
 * FieldAfter cuts the text between the start and end separators, and a strict decimal read must
 * accept it.
 */
#include "set_query.h"

#include "answer_text.h"
#include "k2760.h"
#include "command_text.h"

namespace k2760 {

int32_t QueryValue(const char* command, ValueParser parse, int32_t* value) {
  if (value == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand(command, [parse, value](std::string_view answer) -> int32_t {
    // Parsed into a local first, so a failed parse returns before the caller's value is written.
    int32_t parsed;
    if (!parse(answer, &parsed)) return K2760_BAD_ARGUMENT;
    *value = parsed;
    return K2760_OK;
  });
}

int32_t SetOrQuery(const SetQuery& command, int32_t* value, int32_t set) {
  if (value == nullptr) return K2760_BAD_ARGUMENT;
  if (set != 0) {
    // The accepts check runs only on the set path; queries never consult it.
    if (command.accepts != nullptr && !command.accepts(*value)) return K2760_BAD_ARGUMENT;
    return SendCommand("%s%d\r", command.set_prefix, *value);
  }
  return QueryValue(command.query, command.parse, value);
}

int32_t SetOrQueryPair(const SetQueryPair& command, int32_t* first, int32_t* second, int32_t set) {
  if (first == nullptr || second == nullptr) return K2760_BAD_ARGUMENT;
  if (set != 0) return SendCommand("%s%d,%d\r", command.set_prefix, *first, *second);
  // The lambda captures by reference and hands both caller pointers straight to the pair parser,
  // with no local copy in between.
  return QueryCommand(command.query, [&](std::string_view answer) -> int32_t {
    return command.parse(answer, first, second) ? K2760_OK : K2760_BAD_ARGUMENT;
  });
}

static bool ParseNumberField(std::string_view answer, std::string_view start, std::string_view end,
                             int32_t* value) {
  std::string_view field;
  int parsed;
  // Either step failing returns false before value is written.
  if (!FieldAfter(answer, start, end, &field) || !ParseDecimalStrict(field, &parsed)) return false;
  *value = parsed;
  return true;
}

bool ParseSettingValue(std::string_view answer, int32_t* value) {
  return ParseNumberField(answer, " :", " \r\n", value);
}

bool ParseNumberAfterColon(std::string_view answer, int32_t* value) {
  return ParseNumberField(answer, ":", "\r\n", value);
}

bool IsZeroOrOne(int32_t value) { return value == 0 || value == 1; }

}  // namespace k2760
