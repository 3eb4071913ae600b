// What a phone number may hold and how the call page shows it: the keypad's keys, the numbers a
// dial accepts, and the number display that keeps the last digits in view.
#pragma once

#include <QChar>
#include <QString>

namespace k2760 {

// The most digits the keypad takes and a dial accepts.
inline constexpr int kMaxDialDigits = 29;

// The number display holds 15 characters; a longer number shows "..." and its last 12 digits,
// the ones the user has just typed.
inline constexpr int kWholeNumberBelow = 16;
inline constexpr int kShownTailDigits = 12;

// The card's key-tone index of a keypad key: 0-9 for the digits, 10 for "*", 11 for "#";
// -1 for any other character.
int KeyToneIndex(QChar key);

// True for 1 to 29 characters of digits, "*", "#" and "+" with at least one digit: a number of
// only "*" and "#" dials nothing.
bool IsDiallableNumber(const QString& number);

// The number display's text for the digits typed so far.
QString DisplayedNumber(const QString& digits);

}  // namespace k2760
