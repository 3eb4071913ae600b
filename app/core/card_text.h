// The card speaks GBK; the program holds QString. Conversions at the card boundary.
#pragma once

#include <QByteArray>
#include <QString>

namespace k2760 {

// Decodes a NUL-terminated GBK text of at most maxBytes bytes.
QString FromCardText(const char* text, int maxBytes);

// Encodes for the card. Sets *ok to false (and returns what could be encoded) when the text
// holds a character GBK cannot carry.
QByteArray ToCardText(const QString& text, bool* ok = nullptr);

}  // namespace k2760
