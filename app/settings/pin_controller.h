// The PIN work of the program, shared by the PIN page and `k2760 unlock`: what the card holds
// about its PIN, the apply sequence, unlocking, and the card's service mode for one opening of
// the Setting window. An unlock the card takes makes the program ready. The service mode is
// opened only when a change needs it and closed when the Setting window closes, only when it was
// opened here; the UIM status is then read again, as the card sends no ready line for it.
#pragma once

#include "core/twin_text.h"
#include "settings/pin_card.h"

#include <QObject>

#include <functional>
#include <memory>

namespace k2760 {

class Timer;
struct AppContext;

// After the service mode closes the card may restart; its state is read once it has settled.
inline constexpr int kServiceCloseSettleMs = 3000;

class PinController : public QObject {
  Q_OBJECT

 public:
  // refreshUimStatus reads the UIM status and sets ModemState from it (the event dispatch's).
  PinController(AppContext& context, std::function<void()> refreshUimStatus,
                QObject* parent = nullptr);
  ~PinController() override;

  // Reads what the card holds (the PIN page opened, or its Reset). Nothing while the card cannot
  // be asked: a data connection holds the port, or there is no card.
  void ReadCard();
  const PinFacts& Facts() const { return facts_; }
  bool Reading() const { return reading_; }
  // A read, an apply or an unlock waits for the card; the page's buttons wait too.
  bool Busy() const { return reading_ || applying_; }
  // A text in the language in force.
  QString Say(const TwinText& text) const;
  // Why the card cannot be asked now, in the language in force; empty when it can.
  QString Unavailable() const;

  // The PIN page's Apply. `done` runs on the GUI thread (not when a request is already running:
  // then nothing happens).
  void Apply(const PinChanges& changes, std::function<void(const PinOutcome&)> done);
  // `k2760 unlock`: the same unlock as the page's.
  void Unlock(const UnlockCodes& codes, std::function<void(const UnlockOutcome&)> done);

  // The Setting window closed: closes the service mode when this program opened it.
  void EndSession();
  bool ServiceOpen() const { return serviceOpen_; }

 signals:
  // What the card holds was read again; a locked card's ModemState follows it (PIN or PUK).
  void factsChanged();
  // The card took the PIN or the PUK: the program is ready.
  void unlocked();

 private:
  void TakeFacts(const PinFacts& facts);
  void OnUnlocked();

  AppContext& context_;
  std::function<void()> refreshUimStatus_;
  std::unique_ptr<Timer> settle_;
  PinFacts facts_;
  bool reading_ = false;
  bool applying_ = false;
  bool serviceOpen_ = false;  // opened by this program and not yet closed
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k2760
