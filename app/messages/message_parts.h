// Cutting a message text into the parts the card sends one by one. The card takes at most 140
// bytes of GBK text per message; a part never ends inside a two-byte character. A part that holds
// a two-byte character is closed at 69 characters when a two-byte character would come next
// and at 70 when the 70th is a single byte; a part of single bytes holds up to 140, and a run
// of 69 or more single bytes followed by a two-byte character is closed as its own part.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace k2760 {

inline constexpr int kPartBytes = 140;
inline constexpr int kMaxParts = 10;
// The composer's content limit; with it every text fits the ten parts.
inline constexpr int kContentMaxCharacters = 280;

// The parts of a GBK text, in order; none for an empty text. Only 0x81-0xFE lead a two-byte
// character: 0x80 is the euro sign on its own.
std::vector<QByteArray> SplitIntoParts(const QByteArray& gbk);

// The text as the card is given it: every line end (CR LF, a lone CR) a line feed, because a
// carriage return would end the card's command inside the text.
QString WithCardLineEnds(const QString& text);

}  // namespace k2760
