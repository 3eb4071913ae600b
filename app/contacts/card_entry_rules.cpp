/*
 * Checks names and numbers against what a card phonebook entry can keep before anything is sent.
 * FitCardName refuses a name holding a character GBK cannot carry, otherwise cuts it to
 * kCardNameBytes with CutToCardBytes and flags whether that shortened it. CheckCardNumber strips
 * separators through ComparableNumber and classifies the rest, and the two text functions turn a
 * failed result into a message in the chosen language.
 */
#include "contacts/card_entry_rules.h"

#include "contacts/contact.h"
#include "core/card_text.h"

namespace k2760 {
namespace {

// Typed between digits for readability, never part of the number.
const QString& Separators() {
  // Built once; "+" is not among them, so it survives ComparableNumber.
  static const QString separators = QStringLiteral(" -()[]\t");
  return separators;
}

bool IsNumberCharacter(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') ||
         c == QLatin1Char('#');
}

}  // namespace

CardName FitCardName(const QString& name) {
  CardName fitted;
  const QString trimmed = name.trimmed();
  // The refusal check runs on the whole trimmed name before any cutting, and a refused name leaves
  // name empty.
  fitted.refused = FirstCharacterGbkCannotCarry(trimmed);
  if (!fitted.refused.isEmpty()) return fitted;
  fitted.name = CutToCardBytes(trimmed, kCardNameBytes);
  // Compared with the trimmed name, so trimming alone does not count as shortening.
  fitted.shortened = fitted.name != trimmed;
  return fitted;
}

QString ComparableNumber(const QString& number) {
  QString compact;
  compact.reserve(number.size());
  // For example "(010) 1234-5678" becomes "01012345678".
  for (QChar c : number)
    if (!Separators().contains(c)) compact.append(c);
  return compact;
}

NumberCheck CheckCardNumber(const QString& number) {
  NumberCheck check;
  check.number = ComparableNumber(number);
  if (check.number.isEmpty()) {
    check.problem = NumberCheck::Problem::kEmpty;
    return check;
  }
  // "+" passes only at index 0: "+8613" is accepted, "86+13" fails with bad set to "+"; the first
  // bad character found is the one reported.
  for (qsizetype i = 0; i < check.number.size(); ++i) {
    const QChar c = check.number[i];
    const bool leadingPlus = i == 0 && c == QLatin1Char('+');
    if (!IsNumberCharacter(c) && !leadingPlus) {
      check.problem = NumberCheck::Problem::kBadCharacter;
      check.bad = c;
      return check;
    }
  }
  // Length is counted after separators are removed and only once every character passed, and a
  // leading "+" counts towards the 20.
  if (check.number.size() > kCardNumberChars) check.problem = NumberCheck::Problem::kTooLong;
  return check;
}

QString NumberProblemText(const NumberCheck& check, bool english) {
  switch (check.problem) {
    case NumberCheck::Problem::kNone:
      return {};
    case NumberCheck::Problem::kEmpty:
      return Pick({"Please input the phone number!", "请输入电话号码!"}, english);
    case NumberCheck::Problem::kTooLong:
      return Pick({"The number \"%1\" is longer than 20 characters; the card cannot keep it.",
                   "号码\"%1\"超过20个字符,卡上无法保存。"},
                  english)
          .arg(check.number);
    case NumberCheck::Problem::kBadCharacter:
      return Pick({"A number may hold only digits, \"*\", \"#\" and a leading \"+\": \"%1\" is "
                   "not allowed.",
                   "号码只能包含数字、\"*\"、\"#\"和开头的\"+\": 不允许\"%1\"。"},
                  english)
          .arg(check.bad);
  }
  // Reached only for a problem value outside the enum.
  return {};
}

QString RefusedNameText(const CardName& name, bool english) {
  return Pick({"The name holds a character the card cannot keep: \"%1\".",
               "姓名中含有卡上无法保存的字符: \"%1\"。"},
              english)
      .arg(name.refused);
}

}  // namespace k2760
