/*
 * Reads AT command arguments with std::from_chars. A number must fill the whole text: no spaces
 * and no leading "+". A value out of range fails instead of wrapping. SetOrQuery and
 * SetOrQueryPair answer through the reply helpers and change the target only after every check
 * passes.
 */
#include "command_args.h"

#include <charconv>

#include "card_replies.h"

namespace k2760sim {

std::optional<unsigned long long> ParseCount(std::string_view text) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // std::from_chars rejects a leading "-" for unsigned types, and an overflow gives
  // result_out_of_range; both give nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<std::string_view> AssignedValue(std::string_view args) {
  if (args.empty() || args.front() != '=') return std::nullopt;
  return args.substr(1);
}

// Always gives at least one part: "" gives {""}, and "a,,b" gives {"a", "", "b"}.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto comma = text.find(separator);
    parts.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    text.remove_prefix(comma + 1);
  }
}

// SplitFirstCommas("a,b,c", 2) gives {"a", "b,c"}. Fewer than count - 1 commas gives nothing, and
// a count of 1 or less returns the whole text.
std::optional<std::vector<std::string_view>> SplitFirstCommas(std::string_view text, int count) {
  std::vector<std::string_view> parts;
  for (int i = 1; i < count; ++i) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    parts.push_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  parts.push_back(text);
  return parts;
}

std::string SetOrQuery(std::string_view args, std::string_view label, int& value, int low, int high) {
  if (args == "?") return reply::Info(reply::Field(label, value));
  const auto assigned = AssignedValue(args);
  // A bare "=" reaches ParseInt with empty text and so answers ERROR.
  const auto number = assigned ? ParseInt(*assigned) : std::nullopt;
  if (!number || *number < low || *number > high) return reply::Error();
  value = *number;
  return reply::Ok();
}

std::string SetOrQueryPair(std::string_view args, std::string_view label, int& first, int& second, int low,
                           int high) {
  if (args == "?")
    return reply::Info(reply::Field(label, std::to_string(first) + "," + std::to_string(second)));
  const auto assigned = AssignedValue(args);
  if (!assigned) return reply::Error();
  const auto parts = SplitCommas(*assigned);
  // Exactly two values: "=1" and "=1,2,3" both answer ERROR, and neither target changes unless
  // both values are in range.
  if (parts.size() != 2) return reply::Error();
  const auto a = ParseInt(parts[0]);
  const auto b = ParseInt(parts[1]);
  if (!a || !b || *a < low || *a > high || *b < low || *b > high) return reply::Error();
  first = *a;
  second = *b;
  return reply::Ok();
}

}  // namespace k2760sim
