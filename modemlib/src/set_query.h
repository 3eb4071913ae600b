// The "set or query" shape shared by many exports: `(int32_t* value, int32_t set)`.
// Flag non-zero sends the set form "<prefix><value>\r" and returns the transaction result;
// flag 0 sends the query, reads the value back out of the answer and returns K2760_OK
// (K2760_BAD_ARGUMENT when the answer lacks the value; the value is then left as it was).
#pragma once

#include <cstdint>
#include <string_view>

namespace k2760 {

// Reads the value out of a query's answer text; false when the field is missing.
using ValueParser = bool (*)(std::string_view answer, int32_t* value);
using PairParser = bool (*)(std::string_view answer, int32_t* first, int32_t* second);
// Values the set form may send; the others are refused with K2760_BAD_ARGUMENT before anything is
// sent.
using ValueCheck = bool (*)(int32_t value);

struct SetQuery {
  const char* set_prefix;        // "AT+SLEEP=": the set form is this, the value in decimal, "\r"
  const char* query;             // "AT+SLEEP?\r", sent as it is
  ValueParser parse;             // applied to the query's answer
  ValueCheck accepts = nullptr;  // null: any value may be set
};

struct SetQueryPair {
  const char* set_prefix;  // "AT+ICF=": the set form is this, "<first>,<second>", "\r"
  const char* query;
  PairParser parse;
};

// Sends `command` (a whole command line) and reads one number out of its answer into `value`:
// K2760_OK, K2760_BAD_ARGUMENT when the answer lacks it (value untouched), or the transaction
// result.
int32_t QueryValue(const char* command, ValueParser parse, int32_t* value);

// A null pointer is refused with K2760_BAD_ARGUMENT and nothing is sent.
int32_t SetOrQuery(const SetQuery& command, int32_t* value, int32_t set);
int32_t SetOrQueryPair(const SetQueryPair& command, int32_t* first, int32_t* second, int32_t set);

// The two answer shapes most settings share.
// ---> AT+SLEEP?        <--- +SLEEP: 1
// The number after the first space or ':', up to the next space or carriage return.
bool ParseSettingValue(std::string_view answer, int32_t* value);
// ---> AT$HTUSTS        <--- $HTUSTS:2
// The number after the first ':', up to carriage return or line feed.
bool ParseNumberAfterColon(std::string_view answer, int32_t* value);

bool IsZeroOrOne(int32_t value);

}  // namespace k2760
