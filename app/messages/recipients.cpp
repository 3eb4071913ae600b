#include "messages/recipients.h"

#include <QRegularExpression>

namespace k2760 {

QStringList RecipientLines(const QString& text) {
  static const QRegularExpression kLineBreak(QStringLiteral("[\r\n]"));
  QStringList lines;
  for (const QString& line : text.split(kLineBreak)) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) lines << trimmed;
  }
  return lines;
}

int CountRecipientLines(const QString& text) {
  return static_cast<int>(RecipientLines(text).size());
}

bool IsPhoneNumber(const QString& number) {
  if (number.isEmpty() || number.size() > kMaxNumberLength) return false;
  const qsizetype first = number.startsWith(QLatin1Char('+')) ? 1 : 0;
  if (first == number.size()) return false;
  for (qsizetype i = first; i < number.size(); ++i) {
    const QChar c = number[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

RecipientList ParseRecipients(const QString& text) {
  RecipientList list;
  for (const QString& line : RecipientLines(text)) {
    if (!IsPhoneNumber(line)) {
      list.refused = line;
      return list;
    }
    if (line.size() < kShortestNumber || list.numbers.contains(line)) continue;
    list.numbers << line;
  }
  return list;
}

}  // namespace k2760
