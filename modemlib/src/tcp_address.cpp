/*
 * Checks a double-quoted dotted IPv4 address by peeling one part at a time off the text between
 * the quotes, validating its digits and range as it goes.
 */
#include "tcp_address.h"

namespace k2760 {

namespace {

// An IPv4 address: four parts, each one byte written in at most three decimal digits.
constexpr int kAddressParts = 4;
constexpr std::size_t kMaxPartDigits = 3;
constexpr int kMaxPartValue = 255;

}  // namespace

bool IsQuotedAddress(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  std::string_view inside = text.substr(1, text.size() - 2);
  for (int part = 0; part < kAddressParts; ++part) {
    const bool last = part == kAddressParts - 1;
    const std::size_t dot = inside.find('.');
    const std::string_view number = last ? inside : inside.substr(0, dot);
    // The first three parts need a following dot and the last must have none, so "1.2.3" and
    // "1.2.3.4.5" both fail here.
    if (last == (dot != inside.npos)) return false;
    // At most three digits keeps the sum below 1000, so it cannot overflow; "256" passes here and
    // fails the 255 check.
    if (number.empty() || number.size() > kMaxPartDigits) return false;
    int value = 0;
    for (char c : number) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > kMaxPartValue) return false;
    if (!last) inside.remove_prefix(dot + 1);
  }
  return true;
}

}  // namespace k2760
