// What a card phonebook entry can keep, checked before anything is sent to the card: a name of
// at most 14 GBK bytes, cut at a character boundary (the user sees the shortened name before it
// is saved) and never holding a character GBK cannot carry; a number of at most 20 characters
// out of digits, "*", "#" and a leading "+", never cut.
#pragma once

#include "core/twin_text.h"

#include <QString>

namespace k2760 {

struct CardName {
  QString name;       // what the card will keep: the name trimmed, cut to 14 GBK bytes
  bool shortened = false;
  QString refused;    // the first character GBK cannot carry; empty when the name can go
};

CardName FitCardName(const QString& name);

struct NumberCheck {
  enum class Problem { kNone, kEmpty, kTooLong, kBadCharacter };
  QString number;  // the number without spaces, dashes and brackets
  Problem problem = Problem::kNone;
  QString bad;     // the character refused (kBadCharacter)

  bool ok() const { return problem == Problem::kNone; }
};

// Removes what people type between digits (spaces, dashes, brackets), then checks the rest.
NumberCheck CheckCardNumber(const QString& number);

// A number as two numbers are compared for "already there": the separators removed.
QString ComparableNumber(const QString& number);

// The message for a refused number, and for a name holding a character the card cannot keep.
QString NumberProblemText(const NumberCheck& check, bool english);
QString RefusedNameText(const CardName& name, bool english);

}  // namespace k2760
