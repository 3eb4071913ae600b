#include "core/card_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace k2760 {

QString FromCardText(const char* text, int maxBytes) {
  if (text == nullptr || maxBytes <= 0) return {};
  const auto length = static_cast<qsizetype>(strnlen(text, static_cast<size_t>(maxBytes)));
  QStringDecoder decoder("GBK");
  return decoder.decode(QByteArrayView(text, length));
}

QByteArray ToCardText(const QString& text, bool* ok) {
  QStringEncoder encoder("GBK", QStringConverter::Flag::ConvertInvalidToNull);
  QByteArray bytes = encoder.encode(text);
  // A character GBK cannot carry comes out as a NUL byte (or the encoder reports an error).
  const bool carried = !encoder.hasError() && !bytes.contains('\0');
  if (ok != nullptr) *ok = carried;
  return bytes;
}

}  // namespace k2760
