/*
 * Converts between C-style escaped text and raw bytes. Every escape that EncodeEscapes writes (\\,
 * \r, \n, \t and uppercase \xHH) is one that DecodeEscapes accepts, so encoded bytes decode back
 * unchanged.
 */
#include "escapes.h"

#include <cstdio>

namespace k2760sim {
namespace {

// Gives -1 for any character that is not a hex digit, which the \x case treats as a bad escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> DecodeEscapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the very end of the text is a bad escape.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '0':
        out += '\0';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'x': {
        // One hex digit is required and a second is taken when present, with no more after that:
        // "\x41B" gives "AB", and "\x4G" gives byte 0x04 followed by "G".
        int value = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        if (value < 0) return std::nullopt;
        ++i;
        if (i + 1 < text.size() && HexValue(text[i + 1]) >= 0) value = value * 16 + HexValue(text[++i]);
        out += static_cast<char>(value);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string EncodeEscapes(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (byte >= 0x20 && byte < 0x7f)
      out += c;
    else {
      char hex[5];
      // Five bytes hold the backslash, the "x", two digits and the terminating NUL.
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

}  // namespace k2760sim
