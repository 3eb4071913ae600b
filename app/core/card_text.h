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

// The first character GBK cannot carry (one code point: an emoji comes back whole), or an
// empty string when the whole text can go to the card. A text is refused naming it, never sent
// with a replacement.
QString FirstCharacterGbkCannotCarry(const QString& text);

// How many bytes the text takes in GBK (1 for ASCII and for the euro sign, 2 for a Chinese
// character). Characters GBK cannot carry count 0.
qsizetype CardTextBytes(const QString& text);

// The longest start of the text that fits in maxBytes GBK bytes without splitting a character.
QString CutToCardBytes(const QString& text, qsizetype maxBytes);

}  // namespace k2760
