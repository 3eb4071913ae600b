/*
 * Parses a pppd-style argument list into PppdOptions. Options that change nothing are skipped,
 * together with their value where one is taken. The device, speed, user and password descriptor
 * are collected, and the dialled number comes from "remotenumber", from "set K2760_NUMBER=..." or
 * from a connect script, with a later source replacing an earlier one. The first error returns no
 * options and a message; after the loop, a device and a number made only of digits, "*", "#" and
 * "+" are required.
 */
#include "k2760sim/pppd_options.h"

#include <charconv>
#include <string_view>

namespace k2760sim {
namespace {

// Unprivileged pppd options that change nothing in the simulation.
constexpr std::string_view kIgnoredFlags[] = {
    "noauth", "defaultroute", "usepeerdns", "noipdefault", "debug",  "crtscts", "nocrtscts",
    "local",  "modem",        "lock",       "persist",     "noccp",  "novj",    "hide-password",
    "updetach", "replacedefaultroute", "noipv6", "ipcp-accept-local", "ipcp-accept-remote",
};
// These options take the next word as their value; it is consumed and ignored.
constexpr std::string_view kIgnoredWithValue[] = {
    "call",     "linkname", "ipparam", "logfd", "mtu", "mru", "lcp-echo-interval", "lcp-echo-failure",
    "maxfail",  "holdoff",  "idle",    "remotename", "name", "logfile",
};

// Accepts only a whole, non-negative decimal int: "115200" gives 115200, while "", "12x" and "-1"
// give nothing.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// A plain linear search over the fixed list.
template <std::size_t N>
bool Listed(const std::string_view (&list)[N], std::string_view word) {
  for (std::string_view item : list)
    if (item == word) return true;
  return false;
}

// The number a connect script dials: what follows "ATD" (and a "T" or "P"), up to a blank,
// quote or the end.
std::optional<std::string> NumberFromConnect(std::string_view script) {
  // Only the first "ATD" counts. For "'' ATDT*99# CONNECT", the rest after ATD is "T*99# CONNECT";
  // the T is dropped and the scan stops at the blank, giving "*99#".
  const std::size_t at = script.find("ATD");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = script.substr(at + 3);
  if (!rest.empty() && (rest.front() == 'T' || rest.front() == 'P')) rest.remove_prefix(1);
  const std::size_t end = rest.find_first_not_of("0123456789*#+");
  const std::string number(rest.substr(0, end));
  if (number.empty()) return std::nullopt;
  return number;
}

}  // namespace

PppdParse ParsePppdOptions(const std::vector<std::string>& args) {
  PppdOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Says whether a following word exists for options that take a value.
    const bool has_value = i + 1 < args.size();
    auto missing = [&word] { return PppdParse{std::nullopt, "option '" + word + "' requires an argument"}; };
    if (word == "nodetach") {
      options.nodetach = true;
    } else if (word == "user") {
      if (!has_value) return missing();
      options.user = args[++i];
    } else if (word == "plugin") {
      if (!has_value) return missing();
      // args[++i] and the later args[i] name the same word; a plugin whose path lacks
      // "passwordfd.so" is an error.
      if (args[++i].find("passwordfd.so") == std::string::npos)
        return {std::nullopt, "Couldn't load plugin " + args[i]};
    } else if (word == "passwordfd") {
      if (!has_value) return missing();
      const auto fd = Number(args[++i]);
      if (!fd) return {std::nullopt, "invalid number: " + args[i]};
      options.password_fd = *fd;
    } else if (word == "remotenumber") {
      if (!has_value) return missing();
      options.number = args[++i];
    } else if (word == "set") {
      // The program hands the number to its chat script as a script variable.
      if (!has_value) return missing();
      constexpr std::string_view kNumberVariable = "K2760_NUMBER=";
      const std::string& assignment = args[++i];
      // rfind with position 0 is a prefix test; other variables given to "set" are accepted and
      // ignored.
      if (assignment.rfind(kNumberVariable, 0) == 0) options.number = assignment.substr(kNumberVariable.size());
    } else if (word == "connect") {
      if (!has_value) return missing();
      const auto number = NumberFromConnect(args[++i]);
      if (number) options.number = *number;
    } else if (Listed(kIgnoredFlags, word)) {
    } else if (Listed(kIgnoredWithValue, word)) {
      if (!has_value) return missing();
      ++i;
    } else if (const auto speed = Number(word)) {
      options.speed = *speed;
    } else if (!word.empty() && (word.front() == '/' || word.rfind("tty", 0) == 0)) {
      options.device = word;
    } else {
      return {std::nullopt, "unrecognized option '" + word + "'"};
    }
  }
  if (options.device.empty()) return {std::nullopt, "no device specified"};
  // The number rule is stricter than the phonebook's: "12P3" is rejected here.
  if (options.number.empty() || options.number.find_first_not_of("0123456789*#+") != std::string::npos)
    return {std::nullopt, "bad number '" + options.number + "'"};
  return {options, {}};
}

}  // namespace k2760sim
