/*
 * Builds and parses the text lines of the data call's wire exchange. A PAP request is the request
 * verb followed by user and password, each hex-encoded, with "-" standing for an empty field. A
 * stats line is the stats verb followed by rx and tx as decimal numbers. Both parsers use
 * TwoWordsAfter and reject anything that is not exactly two fields.
 */
#include "k2760sim/data_wire.h"

#include "command_args.h"

namespace k2760sim::wire {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr int kNibbleBits = 4;
constexpr unsigned kNibbleMask = 0xF;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "VERB a b" -> a and b; nothing unless there are exactly two words after the verb.
std::optional<std::pair<std::string_view, std::string_view>> TwoWordsAfter(std::string_view verb,
                                                                           std::string_view line) {
  // The line must start with the verb followed directly by a space.
  if (line.size() <= verb.size() || line.substr(0, verb.size()) != verb || line[verb.size()] != ' ')
    return std::nullopt;
  const std::string_view rest = line.substr(verb.size() + 1);
  const std::size_t blank = rest.find(' ');
  // Exactly one more space is allowed, so "a b c", "a  b" and a trailing space all fail.
  if (blank == std::string_view::npos || rest.find(' ', blank + 1) != std::string_view::npos) return std::nullopt;
  return std::make_pair(rest.substr(0, blank), rest.substr(blank + 1));
}

}  // namespace

std::string HexEncode(std::string_view bytes) {
  std::string hex;
  for (unsigned char byte : bytes) {
    // The high nibble comes first, in lowercase, e.g. byte 0x4F gives "4f".
    hex += kHexDigits[byte >> kNibbleBits];
    hex += kHexDigits[byte & kNibbleMask];
  }
  return hex;
}

std::optional<std::string> HexDecode(std::string_view hex) {
  // An odd length cannot be whole bytes; digits of either case are accepted.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>((high << kNibbleBits) | low);
  }
  return bytes;
}

// An empty field is sent as "-" so the line keeps its two words.
std::string PapRequestLine(std::string_view user, std::string_view password) {
  auto field = [](std::string_view text) { return text.empty() ? std::string("-") : HexEncode(text); };
  return std::string(kPapRequest) + " " + field(user) + " " + field(password);
}

std::optional<std::pair<std::string, std::string>> ParsePapRequest(std::string_view line) {
  const auto words = TwoWordsAfter(kPapRequest, line);
  if (!words) return std::nullopt;
  // "-" reads back as an empty field, the reverse of PapRequestLine.
  auto field = [](std::string_view word) { return word == "-" ? std::optional<std::string>("") : HexDecode(word); };
  auto user = field(words->first);
  auto password = field(words->second);
  if (!user || !password) return std::nullopt;
  return std::make_pair(std::move(*user), std::move(*password));
}

std::string StatsLine(Counters counters) {
  return std::string(kStats) + " " + std::to_string(counters.rx) + " " + std::to_string(counters.tx);
}

std::optional<Counters> ParseStats(std::string_view line) {
  const auto words = TwoWordsAfter(kStats, line);
  if (!words) return std::nullopt;
  const auto rx = ParseCount(words->first);
  const auto tx = ParseCount(words->second);
  if (!rx || !tx) return std::nullopt;
  return Counters{*rx, *tx};
}

}  // namespace k2760sim::wire
