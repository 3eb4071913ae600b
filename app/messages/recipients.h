// The composer's recipient box: one number per line. A line is a recipient when it is a phone
// number: at most 20 characters, digits only after an optional leading "+". Lines shorter than
// three characters are no number anyone can be sent to and are passed over; anything else that
// is not a number refuses the whole send, so no number is ever cut or sent half.
#pragma once

#include <QString>
#include <QStringList>

namespace k2760 {

inline constexpr int kMaxNumberLength = 20;
inline constexpr int kShortestNumber = 3;

// The lines that hold something, as the "%d phone" label counts them.
int CountRecipientLines(const QString& text);

struct RecipientList {
  QStringList numbers;  // in the order typed, each once
  QString refused;      // the first line that is not a phone number; empty when none
};

RecipientList ParseRecipients(const QString& text);

// 1 to 20 characters, digits after an optional leading "+".
bool IsPhoneNumber(const QString& number);

// The box's lines, each without surrounding blanks, empty ones left out.
QStringList RecipientLines(const QString& text);

}  // namespace k2760
