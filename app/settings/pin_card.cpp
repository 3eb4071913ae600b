/*
 * Runs the PIN page's card command sequences and reports each one as user messages plus the card's
 * state. ReadPinFacts gathers the UIM status, the PIN and PUK attempt counts and the two PIN
 * settings into PinFacts. UnlockCard checks the UIM status and the PIN count, then sends either
 * the PIN or the PUK with a new PIN. ApplyPinChanges runs the protection, change, unlock and
 * automatic-entry steps in order. Those steps share one ServiceMode, which opens service mode at
 * most once per call, and one PinOutcome that collects their messages. ModifyStop and UnlockStop
 * return the message and field for a stop, and a stop keeps the later steps from running.
 */
#include "settings/pin_card.h"

#include "core/app_startup.h"
#include "core/card_library.h"
#include "settings/pin_texts.h"

#include <optional>
#include <utility>

namespace k2760 {
namespace {

// At_PINSTATUS / At_PININPUTSTATUS modes.
constexpr int32_t kSetOff = 0;
constexpr int32_t kSetOn = 1;
constexpr int32_t kRead = 2;
// At_PININPUTSTATUS values: the card enters the PIN by itself, or the user does.
constexpr int32_t kAutomaticEntry = 0;
constexpr int32_t kManualEntry = 1;
// The value At_PINSTATUS reads back when protection is on. Any other value, or a failed read,
// counts as off.
constexpr int32_t kProtectionOnValue = 1;
// Room for each field of At_GETPINFO.
constexpr int kPinInfoFieldSize = 20;

QString Say(const TwinText& text, bool english) { return Pick(text, english); }

// A field of At_GETPINFO as a count; -1 when it is not one.
int Count(const char* field) {
  // The field is trimmed first, so padding around the digits is accepted: " 3 " gives 3. An empty
  // field fails toInt and gives -1. A negative number such as "-2" also gives -1, so -1 always
  // means "not known".
  bool ok = false;
  const int value = QByteArray(field).trimmed().toInt(&ok);
  return ok && value >= 0 ? value : -1;
}

// The outcome's facts stay at their defaults (uimStatus -1). PinController::Unlock relies on that:
// it skips TakeFacts for such outcomes rather than wipe what it holds.
UnlockOutcome Outcome(UnlockOutcome::Kind kind, QString message, PinField focus = PinField::kNone) {
  UnlockOutcome outcome;
  outcome.kind = kind;
  outcome.message = std::move(message);
  outcome.focus = focus;
  return outcome;
}

// Missing codes are refused before anything is sent. After At_PUK the facts are read again on
// every path, so even a failure carries the card's current counts.
UnlockOutcome UnlockWithPuk(const CardLibrary& card, const UnlockCodes& codes, bool english) {
  if (codes.puk.isEmpty() || codes.newPin.isEmpty()) {
    return Outcome(UnlockOutcome::Kind::kRefused, Say(pin_text::kNeedsPuk, english), PinField::kPuk);
  }
  // The codes have passed IsCardCode, so they are ASCII digits and survive toLatin1 unchanged. The
  // temporary byte arrays live until the end of this statement, which keeps both pointers valid
  // during the call.
  const int32_t result = card.At_PUK(codes.puk.toLatin1().constData(), codes.newPin.toLatin1().constData());
  UnlockOutcome outcome;
  outcome.facts = ReadPinFacts(card);
  if (result == K2760_OK) {
    outcome.kind = UnlockOutcome::Kind::kUnlocked;
    outcome.message = Say(pin_text::kPukPassed, english);
    return outcome;
  }
  // Only K2760_CARD_ERROR is taken as a rejected PUK. Any other failure is reported as no answer,
  // with no attempt count.
  if (result != K2760_CARD_ERROR) {
    outcome.kind = UnlockOutcome::Kind::kFailed;
    outcome.message = Say(pin_text::kNoAnswer, english);
    return outcome;
  }
  outcome.kind = UnlockOutcome::Kind::kWrong;
  outcome.attemptsLeft = outcome.facts.pukAttempts;
  outcome.focus = PinField::kPuk;
  // If the re-read reports 7 PUK attempts left, the message is kWrongPuk with "7". A blocked UIM
  // status or 0 attempts left gives the blocked text instead.
  outcome.message = outcome.facts.uimStatus == kUimBlocked || outcome.facts.pukAttempts == 0
                        ? UimStatusText(kUimBlocked, english)
                        : Say(pin_text::kWrongPuk, english).arg(outcome.facts.pukAttempts);
  return outcome;
}

UnlockOutcome UnlockWithPin(const CardLibrary& card, const UnlockCodes& codes, bool english) {
  if (codes.pin.isEmpty()) {
    return Outcome(UnlockOutcome::Kind::kRefused, Say(pin_text::kInputPin, english), PinField::kPin);
  }
  int32_t left = -1;
  const int32_t result = card.At_INPIN(codes.pin.toLatin1().constData(), &left);
  UnlockOutcome outcome;
  outcome.facts = ReadPinFacts(card);
  // A failed At_INPIN is reported as no answer whatever `left` holds. Only a successful call whose
  // count equals kPinAccepted counts as unlocked.
  if (result != K2760_OK) {
    outcome.kind = UnlockOutcome::Kind::kFailed;
    outcome.message = Say(pin_text::kNoAnswer, english);
    return outcome;
  }
  if (left == kPinAccepted) {
    outcome.kind = UnlockOutcome::Kind::kUnlocked;
    outcome.message = Say(pin_text::kPinPassed, english);
    return outcome;
  }
  // The card's own count: At_INPIN's is missing from some answers.
  outcome.kind = UnlockOutcome::Kind::kWrong;
  // If the re-read reports 2 PIN attempts, 2 is shown. If At_GETPINFO failed (-1), At_INPIN's own
  // count is used.
  outcome.attemptsLeft = outcome.facts.pinAttempts >= 0 ? outcome.facts.pinAttempts : left;
  outcome.focus = PinField::kPin;
  // With 0 attempts left, the blocked text and the PUK instruction are joined by CRLF. Otherwise
  // the wrong-PIN text and the attempt count are joined the same way.
  outcome.message = outcome.attemptsLeft == 0
                        ? Say(pin_text::kPinBlocked, english) + QStringLiteral("\r\n") +
                              Say(pin_text::kNeedsPuk, english)
                        : Say(pin_text::kWrongPin, english) + QStringLiteral("\r\n") +
                              Say(pin_text::kAttemptsLeft, english).arg(outcome.attemptsLeft);
  return outcome;
}

// Validation of the change step; nothing when the fields are good.
std::optional<std::pair<TwinText, PinField>> ModifyStop(const PinChanges& changes) {
  // The checks run in this order, so a mismatch is reported before the format. New PIN "12"
  // confirmed as "12" reaches the last check and gets kPinFormat.
  if (changes.newPin.isEmpty()) return std::pair{pin_text::kInputNewPin, PinField::kNewPin};
  if (changes.confirm.isEmpty()) return std::pair{pin_text::kInputConfirm, PinField::kConfirm};
  if (changes.newPin != changes.confirm) return std::pair{pin_text::kNewPinsDiffer, PinField::kNewPin};
  if (!IsCardCode(changes.newPin)) return std::pair{pin_text::kPinFormat, PinField::kNewPin};
  return std::nullopt;
}

// Validation of the unlock step, for the code the card waits for.
std::optional<std::pair<TwinText, PinField>> UnlockStop(const PinChanges& changes, bool puk) {
  // The PIN route checks only the PIN field. The PUK route checks the PUK, then checks its own
  // new-PIN pair in the same order as ModifyStop.
  if (!puk) {
    if (changes.pin.isEmpty()) return std::pair{pin_text::kInputPin, PinField::kPin};
    if (!IsCardCode(changes.pin)) return std::pair{pin_text::kPinFormat, PinField::kPin};
    return std::nullopt;
  }
  if (changes.puk.isEmpty()) return std::pair{pin_text::kInputPuk, PinField::kPuk};
  if (!IsCardCode(changes.puk)) return std::pair{pin_text::kPukFormat, PinField::kPuk};
  if (changes.pukNewPin.isEmpty()) return std::pair{pin_text::kInputNewPin, PinField::kPukNewPin};
  if (changes.pukConfirm.isEmpty()) return std::pair{pin_text::kInputConfirm, PinField::kPukConfirm};
  if (changes.pukNewPin != changes.pukConfirm) {
    return std::pair{pin_text::kNewPinsDiffer, PinField::kPukNewPin};
  }
  if (!IsCardCode(changes.pukNewPin)) return std::pair{pin_text::kPinFormat, PinField::kPukNewPin};
  return std::nullopt;
}

// Opens the service mode the first time a step needs it; says so once when it would not open.
class ServiceMode {
 public:
  // Holds references to the code and the outcome, so both must outlive it; in ApplyPinChanges both
  // live for the whole call. `open` starts as the caller's knowledge that service mode is already
  // open.
  ServiceMode(const CardLibrary& card, bool open, const QString& code, PinOutcome& outcome,
              bool english)
      : card_(card), open_(open), code_(code), outcome_(outcome), english_(english) {}

  // At_SVROPEN is tried only once. After a failed try every later call returns false without
  // sending again or adding a second message. openedService becomes true only when this call
  // opened the mode.
  bool Ensure() {
    if (open_) return true;
    if (!tried_) {
      tried_ = true;
      open_ = card_.At_SVROPEN(code_.toLatin1().constData()) == K2760_OK;
      outcome_.openedService = open_;
      if (!open_) outcome_.messages.push_back(Say(pin_text::kServiceClosed, english_));
    }
    return open_;
  }

 private:
  const CardLibrary& card_;
  bool open_;
  const QString& code_;
  PinOutcome& outcome_;
  bool english_;
  bool tried_ = false;
};

}  // namespace

bool IsCardCode(const QString& text) {
  // Each character is compared with ASCII '0' to '9', so other Unicode digits are rejected. "12a4"
  // and "123" both fail, and so does an empty string.
  if (text.size() < kMinCodeDigits || text.size() > kMaxCodeDigits) return false;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// A count of -1 (not known) is not 0, so an unread count never makes the card need its PUK.
bool PinFacts::NeedsPuk() const { return uimStatus == kUimNeedsPuk || pinAttempts == 0; }

bool PinFacts::Locked() const { return uimStatus == kUimNeedsPin || NeedsPuk(); }

// Each read stands alone: a command that fails leaves its fields at the defaults, and the other
// reads still run.
PinFacts ReadPinFacts(const CardLibrary& card) {
  PinFacts facts;
  int32_t uim = -1;
  if (card.At_RUIM(&uim) == K2760_OK) facts.uimStatus = uim;
  char pinField[kPinInfoFieldSize] = {};
  char pukField[kPinInfoFieldSize] = {};
  if (card.At_GETPINFO(pinField, pukField) == K2760_OK) {
    facts.pinAttempts = Count(pinField);
    facts.pukAttempts = Count(pukField);
  }
  int32_t protection = 0;
  // These start values read as protection off and manual entry. Both flags below also require a
  // successful read.
  int32_t entry = kManualEntry;
  const bool protectionRead = card.At_PINSTATUS(kRead, &protection) == K2760_OK;
  const bool entryRead = card.At_PININPUTSTATUS(kRead, &entry) == K2760_OK;
  // Only the two PIN settings decide `read`; the UIM status and the counts do not.
  facts.read = protectionRead && entryRead;
  facts.protection = protectionRead && protection == kProtectionOnValue;
  facts.autoEntry = entryRead && entry == kAutomaticEntry;
  return facts;
}

// Reads the UIM status and the PIN count itself, whatever the caller believed. If At_GETPINFO
// fails, pinUsedUp stays false and the UIM status alone picks the route. A card waiting for its
// PIN with a PIN count of 0 goes to the PUK route.
UnlockOutcome UnlockCard(const CardLibrary& card, const UnlockCodes& codes, bool english) {
  int32_t uim = -1;
  const int32_t result = card.At_RUIM(&uim);
  if (result != K2760_OK) return Outcome(UnlockOutcome::Kind::kFailed, Say(pin_text::kNoAnswer, english));
  if (uim == kUimAbsent || uim == kUimBlocked) {
    return Outcome(UnlockOutcome::Kind::kRefused, UimStatusText(uim, english));
  }
  char pinField[kPinInfoFieldSize] = {};
  char pukField[kPinInfoFieldSize] = {};
  const bool counted = card.At_GETPINFO(pinField, pukField) == K2760_OK;
  const bool pinUsedUp = counted && Count(pinField) == 0;
  if (uim == kUimNeedsPuk || pinUsedUp) return UnlockWithPuk(card, codes, english);
  // A PIN tried on a card that does not wait for it only costs an attempt.
  if (uim != kUimNeedsPin) return Outcome(UnlockOutcome::Kind::kRefused, Say(pin_text::kNotLocked, english));
  return UnlockWithPin(card, codes, english);
}

PinOutcome ApplyPinChanges(const CardLibrary& card, const PinChanges& changes,
                           const PinFacts& shown, bool serviceOpen, const QString& serviceCode,
                           bool english) {
  PinOutcome outcome;
  ServiceMode service(card, serviceOpen, serviceCode, outcome, english);
  const auto say = [&](const TwinText& text) { outcome.messages.push_back(Say(text, english)); };
  // A stop records its message and the field to return to, and marks the sequence stopped for
  // steps 3 and 4.
  const auto stop = [&](const std::pair<TwinText, PinField>& why) {
    say(why.first);
    outcome.focus = why.second;
    outcome.stopped = true;
  };

  // What the card holds for automatic entry as the steps go.
  bool autoEntryHeld = shown.autoEntry;

  // 1. Protection on or off.
  if (changes.protection != shown.protection && service.Ensure()) {
    int32_t unused = 0;
    if (changes.protection) {
      if (card.At_PINSTATUS(kSetOn, &unused) != K2760_OK) {
        say(pin_text::kProtectionOnFailed);
      } else if (card.At_PININPUTSTATUS(kManualEntry, &unused) == K2760_OK) {
        say(pin_text::kProtectionOn);
        autoEntryHeld = false;
      } else {
        say(pin_text::kProtectionOnEntryFailed);
      }
    } else {
      say(card.At_PINSTATUS(kSetOff, &unused) == K2760_OK ? pin_text::kProtectionOff
                                                           : pin_text::kProtectionOffFailed);
    }
  }

  // 2. Change of PIN.
  if (changes.modify) {
    // A PIN count of 0 on the page stops everything after it without validating the fields; focus
    // stays kNone.
    if (shown.pinAttempts == 0) {
      say(pin_text::kPinUsedUp);
      outcome.stopped = true;
    } else if (const auto why = ModifyStop(changes)) {
      stop(*why);
    } else {
      if (service.Ensure()) {
        say(card.At_NEWPIN(changes.newPin.toLatin1().constData()) == K2760_OK ? pin_text::kModified
                                                                                : pin_text::kModifyFailed);
      }
      // Set once validation passes, whether or not service mode opened or At_NEWPIN succeeded.
      outcome.modifyDone = true;
    }
  }

  // 3. Unlock (no service mode needed).
  if (!outcome.stopped && changes.unlock) {
    // The route comes from the page's facts, but UnlockCard reads the card again. If the page
    // showed a PIN wait and the count has since reached 0, UnlockCard takes the PUK route with an
    // empty PUK and refuses with kNeedsPuk.
    const bool puk = shown.NeedsPuk();
    if (const auto why = UnlockStop(changes, puk)) {
      stop(*why);
    } else {
      const UnlockCodes codes = puk ? UnlockCodes{{}, changes.puk, changes.pukNewPin}
                                    : UnlockCodes{changes.pin, {}, {}};
      const UnlockOutcome unlocked = UnlockCard(card, codes, english);
      // The unlock result never sets `stopped`, so step 4 still runs after a wrong code.
      outcome.messages.push_back(unlocked.message);
      outcome.unlocked = unlocked.kind == UnlockOutcome::Kind::kUnlocked;
      outcome.focus = unlocked.focus;
    }
  }

  // 4. Automatic entry; with protection on the card is left entering the PIN by hand.
  if (!outcome.stopped && changes.autoEntry != autoEntryHeld &&
      !(changes.protection && changes.autoEntry) && service.Ensure()) {
    int32_t unused = 0;
    const int32_t mode = changes.autoEntry ? kAutomaticEntry : kManualEntry;
    const bool done = card.At_PININPUTSTATUS(mode, &unused) == K2760_OK;
    if (changes.autoEntry) {
      say(done ? pin_text::kAutoEntryOn : pin_text::kAutoEntryFailed);
    } else {
      say(done ? pin_text::kManualEntryOn : pin_text::kManualEntryFailed);
    }
  }

  // The boxes and the attempts show what the card holds now.
  outcome.facts = ReadPinFacts(card);
  return outcome;
}

}  // namespace k2760
