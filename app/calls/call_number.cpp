/*
 * Maps keypad keys to the card's tone indices, checks that a number can be dialled, and shortens a
 * long number for the display so the newest digits stay visible.
 */
#include "calls/call_number.h"

namespace k2760 {
namespace {

constexpr int kStarTone = 10;
constexpr int kHashTone = 11;

}  // namespace

int KeyToneIndex(QChar key) {
  if (key >= u'0' && key <= u'9') return key.unicode() - u'0';
  if (key == u'*') return kStarTone;
  if (key == u'#') return kHashTone;
  return -1;
}

bool IsDiallableNumber(const QString& number) {
  if (number.isEmpty() || number.size() > kMaxDialDigits) return false;
  bool hasDigit = false;
  for (QChar c : number) {
    const bool digit = c >= u'0' && c <= u'9';
    if (!digit && c != u'*' && c != u'#' && c != u'+') return false;
    hasDigit = hasDigit || digit;
  }
  return hasDigit;
}

QString DisplayedNumber(const QString& digits) {
  // A 16-digit number shows "..." and its last 12 digits; a 15-digit number shows whole.
  if (digits.size() < kWholeNumberBelow) return digits;
  return QStringLiteral("...") + digits.right(kShownTailDigits);
}

}  // namespace k2760
