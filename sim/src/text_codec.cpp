#include "text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace k2760sim {
namespace {

// One iconv conversion; on an invalid or unconvertible sequence either gives up (replacement
// empty) or writes the replacement and skips one input byte.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   std::string_view replacement) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  char buffer[256];
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  std::optional<std::string> result;
  for (;;) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t rc = iconv(cd, src_left ? &src : nullptr, &src_left, &dst, &dst_left);
    out.append(buffer, dst - buffer);
    if (rc != static_cast<size_t>(-1)) {
      if (src_left == 0) {
        result = std::move(out);
        break;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a cut sequence at the end).
    if (replacement.empty()) break;
    out.append(replacement);
    ++src;
    --src_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return result;
}

}  // namespace

std::optional<std::string> Utf8ToGbk(std::string_view utf8) { return Convert("GBK", "UTF-8", utf8, {}); }

std::string GbkToUtf8(std::string_view gbk) {
  return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD").value_or(std::string());
}

std::size_t GbkFind(std::string_view haystack, std::string_view needle) {
  for (std::size_t at = 0; at + needle.size() <= haystack.size();) {
    if (haystack.compare(at, needle.size(), needle) == 0) return at;
    const bool two_bytes = static_cast<unsigned char>(haystack[at]) >= 0x81 && at + 1 < haystack.size();
    at += two_bytes ? 2 : 1;
  }
  return std::string_view::npos;
}

}  // namespace k2760sim
