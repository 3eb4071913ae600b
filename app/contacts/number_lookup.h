// The name under which a number is kept and the number kept under a name, for calls, messages
// and the contact pages. The PC contacts (Wab) are searched first, on the GUI thread; then, when
// the card can be asked, the UIM phonebook in one request on the card thread. The first exact
// match answers; empty when there is none.
//
// Lists of many numbers use NameTable() instead, which never asks the card: the UIM phonebook is
// read once per run into a copy (the first time a list asks, in steps of a few entries, each one
// request on the card thread, so other card work goes on between them) and read again after
// Refresh().
#pragma once

#include "core/feature_links.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace k2760 {

class Timer;
struct AppContext;

// A number as it is compared: blanks and dashes removed, then the local area prefix when the
// number begins with it. Two numbers are the same number when their local forms are equal, so
// "010 6234-5678" and "62345678" match with prefix "010", and "10086" never matches "8610086123".
QString LocalNumber(const QString& number, const QString& areaCode);

class NumberLookup final : public NumberNames {
 public:
  explicit NumberLookup(AppContext& context);
  ~NumberLookup() override;

  // An empty number (a hidden caller) answers empty at once.
  void FindName(const QString& number, std::function<void(const QString& name)> done) override;
  // The contact's main number, or its home or office number when it keeps no main number.
  void FindNumber(const QString& name, std::function<void(const QString& number)> done) override;

  // PC names as they are now, then the UIM names of the copy (empty until it has been read).
  std::function<QString(const QString& number)> NameTable() override;
  void WatchNames(std::function<void()> changed) override;
  // A UIM phonebook entry was changed: read the copy again.
  void Refresh();

 private:
  void StartCardRead();
  void ReadCardStep();

  AppContext& context_;
  QHash<QString, QString> cardNames_;  // UIM names by local number
  QHash<QString, QString> readingNames_;
  bool cardRead_ = false;      // a copy was asked for (read, or being read)
  bool reading_ = false;
  bool readAgain_ = false;     // a change came while reading
  int nextEntry_ = 0;
  std::unique_ptr<Timer> step_;
  std::vector<std::function<void()>> watchers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k2760
