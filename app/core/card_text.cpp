#include "core/card_text.h"

#include <QStringDecoder>
#include <QList>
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

namespace {

// The GBK bytes of one code point; empty when GBK cannot carry it.
QByteArray CodePointBytes(char32_t codePoint) {
  const QString one = QString::fromUcs4(&codePoint, 1);
  bool ok = false;
  QByteArray bytes = ToCardText(one, &ok);
  return ok ? bytes : QByteArray();
}

}  // namespace

QString FirstCharacterGbkCannotCarry(const QString& text) {
  for (const char32_t codePoint : text.toUcs4()) {
    if (CodePointBytes(codePoint).isEmpty()) return QString::fromUcs4(&codePoint, 1);
  }
  return {};
}

qsizetype CardTextBytes(const QString& text) {
  qsizetype bytes = 0;
  for (const char32_t codePoint : text.toUcs4()) bytes += CodePointBytes(codePoint).size();
  return bytes;
}

QString CutToCardBytes(const QString& text, qsizetype maxBytes) {
  qsizetype bytes = 0;
  QString kept;
  for (const char32_t codePoint : text.toUcs4()) {
    bytes += CodePointBytes(codePoint).size();
    if (bytes > maxBytes) break;
    kept.append(QString::fromUcs4(&codePoint, 1));
  }
  return kept;
}

}  // namespace k2760
