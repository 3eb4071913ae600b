/*
 * Runs the PIN requests from the GUI side. Card work goes to the card queue, and the results come
 * back in callbacks. Apply and Unlock refuse while any request is pending; ReadCard refuses only
 * while a read is pending. Every result passes through TakeFacts and, after an accepted code,
 * OnUnlocked: these keep facts_ and AppState's UIM and modem state in step. The shared alive_
 * flag, cleared by the destructor, makes late callbacks do nothing. EndSession closes a service
 * mode this controller opened and re-reads the UIM status after a settle delay.
 */
#include "settings/pin_controller.h"

#include "core/app_context.h"
#include "core/app_startup.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/clock.h"
#include "core/event_dispatch.h"
#include "settings/pin_texts.h"

namespace k2760 {

PinController::PinController(AppContext& context, std::function<void()> refreshUimStatus,
                             QObject* parent)
    : QObject(parent), context_(context), refreshUimStatus_(std::move(refreshUimStatus)) {}

// Each queued callback holds its own copy of this shared_ptr, so the flag outlives the controller
// and those callbacks return before touching members.
PinController::~PinController() { *alive_ = false; }

QString PinController::Say(const TwinText& text) const {
  return Pick(text, context_.settings.English());
}

QString PinController::Unavailable() const {
  const ModemStateValue state = context_.state.modemState;
  // Online is checked first and wins. The PIN and PUK waits are let through because those commands
  // are exactly what a locked card answers.
  if (state == kModemOnline) return Pick(pin_text::kOnline, context_.settings.English());
  // A locked card answers the PIN commands: that is what they are for.
  if (state == kModemPinNeeded || state == kModemPukNeeded || CardCanBeAsked(state)) return {};
  return Pick(pin_text::kCardNotUsable, context_.settings.English());
}

void PinController::ReadCard() {
  if (reading_ || !Unavailable().isEmpty()) return;
  reading_ = true;
  context_.cardQueue.Submit<PinFacts>(
      [](const CardLibrary& card) { return ReadPinFacts(card); },
      [this, alive = alive_](PinFacts facts) {
        if (!*alive) return;
        reading_ = false;
        TakeFacts(facts);
      });
}

void PinController::Apply(const PinChanges& changes, std::function<void(const PinOutcome&)> done) {
  if (Busy()) return;
  // A refusal here calls `done` at once with a stopped outcome and the current facts. A busy
  // controller returns without calling it at all.
  if (const QString why = Unavailable(); !why.isEmpty()) {
    PinOutcome refused;
    refused.messages.push_back(why);
    refused.stopped = true;
    refused.facts = facts_;
    if (done) done(refused);
    return;
  }
  applying_ = true;
  // Copied into the card-side lambda by value, so the card queue never reads controller members.
  const PinFacts shown = facts_;
  const bool serviceOpen = serviceOpen_;
  const QString code = context_.settings.spc;
  const bool english = context_.settings.English();
  context_.cardQueue.Submit<PinOutcome>(
      [changes, shown, serviceOpen, code, english](const CardLibrary& card) {
        return ApplyPinChanges(card, changes, shown, serviceOpen, code, english);
      },
      [this, alive = alive_, done = std::move(done)](PinOutcome outcome) {
        if (!*alive) return;
        applying_ = false;
        // Only set here and only cleared by EndSession, which makes the service mode last for the
        // whole session.
        if (outcome.openedService) serviceOpen_ = true;
        // OnUnlocked runs first, so the modem state is already ready when TakeFacts runs.
        // TakeFacts then leaves it alone, and factsChanged listeners see the ready state.
        if (outcome.unlocked) OnUnlocked();
        TakeFacts(outcome.facts);
        if (done) done(outcome);
      });
}

void PinController::Unlock(const UnlockCodes& codes, std::function<void(const UnlockOutcome&)> done) {
  if (const QString why = Unavailable(); !why.isEmpty() || Busy()) {
    UnlockOutcome refused;
    // Unlike Apply, a busy controller still answers, with kBusy and the default kind kRefused.
    refused.message = why.isEmpty() ? Pick(pin_text::kBusy, context_.settings.English()) : why;
    if (done) done(refused);
    return;
  }
  applying_ = true;
  const bool english = context_.settings.English();
  context_.cardQueue.Submit<UnlockOutcome>(
      [codes, english](const CardLibrary& card) { return UnlockCard(card, codes, english); },
      [this, alive = alive_, done = std::move(done)](UnlockOutcome outcome) {
        if (!*alive) return;
        applying_ = false;
        if (outcome.kind == UnlockOutcome::Kind::kUnlocked) OnUnlocked();
        // Outcomes that stopped before reading the card carry uimStatus -1. Skipping them keeps
        // facts_ from being reset to unknowns.
        if (outcome.facts.uimStatus >= 0) TakeFacts(outcome.facts);
        if (done) done(outcome);
      });
}

void PinController::EndSession() {
  if (!serviceOpen_) return;
  serviceOpen_ = false;
  // Queued without waiting for an answer. serviceOpen_ is cleared first, so a second call returns
  // at once.
  context_.cardQueue.Run([](const CardLibrary& card) { card.At_SVRCLOSE(); });
  // The timer is created on first use and reused. Each close schedules one refresh after
  // kServiceCloseSettleMs.
  if (!settle_) settle_ = context_.clock.CreateTimer();
  settle_->StartSingleShot(kServiceCloseSettleMs, [this] {
    if (refreshUimStatus_) refreshUimStatus_();
  });
}

// The UIM status and the modem state follow only a known status (>= 0). For a card waiting for its
// PIN, facts with 0 PIN attempts switch the modem state to kModemPukNeeded.
void PinController::TakeFacts(const PinFacts& facts) {
  facts_ = facts;
  AppState& state = context_.state;
  if (facts.uimStatus >= 0) state.uimStatus = facts.uimStatus;
  // A locked card moves from PIN to PUK when the last PIN attempt fails.
  const bool locked = state.modemState == kModemPinNeeded || state.modemState == kModemPukNeeded;
  if (locked && facts.uimStatus >= 0) {
    state.modemState = facts.NeedsPuk() ? kModemPukNeeded : kModemPinNeeded;
  }
  emit factsChanged();
}

void PinController::OnUnlocked() {
  AppState& state = context_.state;
  // Set without asking the card: the accepted code is taken as proof.
  state.uimStatus = kUimReady;
  // A call or a send may have begun meanwhile (the card was usable already): it keeps its state.
  if (state.modemState == kModemPinNeeded || state.modemState == kModemPukNeeded ||
      state.modemState == kModemUnknown) {
    state.modemState = kModemReady;
  }
  emit unlocked();
}

}  // namespace k2760
