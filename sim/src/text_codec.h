// Conversions between the control socket's UTF-8 and the card's GBK bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k2760sim {

// UTF-8 to GBK; nothing when the text is not valid UTF-8 or holds a character GBK lacks.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// GBK to UTF-8 for display; a byte sequence that is not GBK becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// Position of `needle` in `haystack` starting on a character boundary (a GBK lead byte is
// never matched by the second half of a two-byte character), or npos.
std::size_t GbkFind(std::string_view haystack, std::string_view needle);

}  // namespace k2760sim
