#include "messages/message_parts.h"

namespace k2760 {
namespace {

// A part with a two-byte character closes before a further one once it holds this many
// characters, and after a single byte that makes it one more.
constexpr int kWideCharacters = 69;
// A part of single bytes alone closes after this many and one more.
constexpr int kNarrowCharacters = kPartBytes - 1;

bool IsLeadByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x81 && value <= 0xFE;
}

}  // namespace

std::vector<QByteArray> SplitIntoParts(const QByteArray& gbk) {
  std::vector<QByteArray> parts;
  const qsizetype length = gbk.size();
  qsizetype start = 0;
  int count = 0;      // characters in the part being filled
  bool wide = false;  // it holds a two-byte character
  qsizetype i = 0;
  while (i < length) {
    // A lead byte at the very end has no second byte: it is sent as it is, on its own.
    if (IsLeadByte(gbk[i]) && i + 1 < length) {
      if (count >= kWideCharacters) {
        parts.push_back(gbk.mid(start, i - start));
        start = i;
        count = 1;
      } else {
        ++count;
      }
      wide = true;
      i += 2;
      continue;
    }
    const int closeAt = wide ? kWideCharacters : kNarrowCharacters;
    if (count == closeAt) {
      parts.push_back(gbk.mid(start, i + 1 - start));
      start = i + 1;
      count = 0;
      wide = false;
    } else {
      ++count;
    }
    ++i;
  }
  if (count > 0) parts.push_back(gbk.mid(start));
  return parts;
}

QString WithCardLineEnds(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines;
}

}  // namespace k2760
