// The name under which a number is kept and the number kept under a name, for calls, messages
// and the contact pages. The PC contacts (Wab) are searched first, on the GUI thread; then, when
// the card can be asked, the UIM phonebook in one request on the card thread. The first exact
// match answers; empty when there is none.
#pragma once

#include "core/feature_links.h"

#include <QString>

#include <functional>

namespace k2760 {

struct AppContext;

// A number as it is compared: blanks and dashes removed, then the local area prefix when the
// number begins with it. Two numbers are the same number when their local forms are equal, so
// "010 6234-5678" and "62345678" match with prefix "010", and "10086" never matches "8610086123".
QString LocalNumber(const QString& number, const QString& areaCode);

class NumberLookup final : public NumberNames {
 public:
  explicit NumberLookup(AppContext& context);

  // An empty number (a hidden caller) answers empty at once.
  void FindName(const QString& number, std::function<void(const QString& name)> done) override;
  // The contact's main number, or its home or office number when it keeps no main number.
  void FindNumber(const QString& name, std::function<void(const QString& number)> done) override;

 private:
  AppContext& context_;
};

}  // namespace k2760
