// The PIN page's card work, as sequences of card commands that run on the card thread: read what
// the card holds about its PIN, apply the page's changes in order, and unlock with the PIN or
// with the PUK and a new PIN. Each returns what to tell the user (in the language asked for) and
// what the card holds afterwards; none keeps a code anywhere.
#pragma once

#include <QString>

#include <vector>

namespace k2760 {

struct CardLibrary;

// A PIN, a new PIN and a PUK are 4 to 8 digits.
inline constexpr int kMinCodeDigits = 4;
inline constexpr int kMaxCodeDigits = 8;
bool IsCardCode(const QString& text);

// At_INPIN's count for an accepted PIN.
inline constexpr int kPinAccepted = 3;

struct PinFacts {
  bool read = false;        // the card answered the two PIN settings
  bool protection = false;  // PIN protection on
  bool autoEntry = false;   // the card enters the PIN by itself at start
  int pinAttempts = -1;     // At_GETPINFO; -1 not known
  int pukAttempts = -1;
  int uimStatus = -1;       // At_RUIM; -1 not known

  // The card asks for its PUK: its UIM status says so, or no PIN attempt is left.
  bool NeedsPuk() const;
  // The card waits for its PIN or its PUK.
  bool Locked() const;
};

// Reads the UIM status, the PIN and PUK attempts and the two PIN settings.
PinFacts ReadPinFacts(const CardLibrary& card);

// The codes an unlock is given: the PIN, or (the card asking for its PUK) the PUK and the new PIN.
struct UnlockCodes {
  QString pin;
  QString puk;
  QString newPin;
};

// Which field the user is sent back to.
enum class PinField { kNone, kPin, kNewPin, kConfirm, kPuk, kPukNewPin, kPukConfirm };

struct UnlockOutcome {
  enum class Kind {
    kUnlocked,  // the card took the code: the program can use it
    kWrong,     // a wrong code; attemptsLeft says how many are left
    kRefused,   // nothing was sent: wrong state or missing code
    kFailed,    // the card did not answer
  };
  Kind kind = Kind::kRefused;
  QString message;
  int attemptsLeft = -1;  // of the code that was tried
  PinField focus = PinField::kNone;
  PinFacts facts;         // what the card holds afterwards
};

// Unlocks a card that waits for its PIN (codes.pin) or its PUK (codes.puk and codes.newPin).
// A card that is not locked, has no UIM card or is locked for good is refused without sending
// a code. Codes must already be checked with IsCardCode.
UnlockOutcome UnlockCard(const CardLibrary& card, const UnlockCodes& codes, bool english);

// The page's Apply: the boxes and fields as the user left them.
struct PinChanges {
  bool protection = false;
  bool autoEntry = false;
  bool modify = false;
  QString newPin;
  QString confirm;
  bool unlock = false;
  QString pin;         // the card waits for its PIN
  QString puk;         // the card waits for its PUK
  QString pukNewPin;
  QString pukConfirm;
};

struct PinOutcome {
  std::vector<QString> messages;  // in the order the steps gave them
  PinField focus = PinField::kNone;
  bool stopped = false;           // a field was missing or wrong: the later steps did not run
  bool modifyDone = false;        // the change step ran: its fields are emptied, its box unticked
  bool unlocked = false;
  bool openedService = false;     // this request opened the card's service mode
  PinFacts facts;                 // what the card holds afterwards (not re-read when stopped)
};

// The apply sequence: protection on or off, change of PIN, unlock, automatic entry, in that
// order, each with its message. `shown` is what the page showed before; `serviceOpen` whether
// the card's service mode is open already (it is opened here when a change needs it). A
// validation stop ends the sequence where it is.
PinOutcome ApplyPinChanges(const CardLibrary& card, const PinChanges& changes,
                           const PinFacts& shown, bool serviceOpen, const QString& serviceCode,
                           bool english);

}  // namespace k2760
