// Reading the arguments of AT commands, and the set-or-query shape shared by many of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k2760sim {

// A whole decimal number (optional leading "-"); nothing for anything else.
std::optional<int> ParseInt(std::string_view text);

// A whole unsigned decimal count (64-bit); nothing for anything else.
std::optional<unsigned long long> ParseCount(std::string_view text);

// "=<value>" -> value; nothing when the text has another form.
std::optional<std::string_view> AssignedValue(std::string_view args);

// Splits at every `separator`.
std::vector<std::string_view> Split(std::string_view text, char separator);
inline std::vector<std::string_view> SplitCommas(std::string_view text) { return Split(text, ','); }

// Splits at the first `count - 1` commas, the last part keeping any further commas (a name or
// message text may hold commas).
std::optional<std::vector<std::string_view>> SplitFirstCommas(std::string_view text, int count);

// The set-or-query shape: "=<n>" stores n when it lies in [low, high] and answers OK; "?"
// answers "<label>:<value>". Anything else, or a value out of range, answers ERROR.
std::string SetOrQuery(std::string_view args, std::string_view label, int& value, int low, int high);

// The same for a pair "=<a>,<b>", answered "<label>:<a>,<b>".
std::string SetOrQueryPair(std::string_view args, std::string_view label, int& first, int& second, int low,
                           int high);

}  // namespace k2760sim
