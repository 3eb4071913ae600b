// The PIN page's apply sequence and the unlock over a scripted card that behaves as a UIM card
// does (a wrong PIN costs an attempt, the last one asks for the PUK; ten wrong PUKs lock the card
// for good; settings change only in the service mode): each case is the boxes and fields the user
// left, the commands the card got, what the user is told, and what the page shows afterwards.
#include "core/app_startup.h"
#include "core/card_library.h"
#include "settings/pin_card.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace k2760 {
namespace {

// The card's right PIN and PUK at the start, and the only code SVROPEN accepts; each test passes
// kServiceCode to the code under test.
constexpr const char* kPin = "1234";
constexpr const char* kPuk = "12345678";
constexpr const char* kServiceCode = "315372";

// The scripted card's whole state: its UIM status, attempts left (3 PINs, 10 PUKs), the protection
// and entry settings, the codes, whether service mode is open, the commands set to fail and the
// log of commands sent.
struct PinCard {
  int uim = kUimReady;
  int pinAttempts = 3;
  int pukAttempts = 10;
  int protection = 0;
  int entry = 1;  // 0 the card enters the PIN itself
  std::string pin = kPin;
  std::string puk = kPuk;
  bool serviceOpen = false;
  std::set<std::string> failing;  // commands that answer ERROR
  std::vector<std::string> sent;  // command names (and modes), never the codes
};

// Each lambda captures c by reference, so the PinCard must outlive the returned library; the tests
// build it on a local and keep both in scope.
CardLibrary PinLibrary(PinCard& c) {
  // True when a command name, or name=mode for settings, is listed in failing.
  const auto fails = [&c](const std::string& name) { return c.failing.count(name) > 0; };
  CardLibrary card;
  card.At_RUIM = [&c](int32_t* status) -> int32_t {
    c.sent.push_back("RUIM");
    *status = c.uim;
    return K2760_OK;
  };
  // Writes both counts as decimal text into the caller's buffers.
  card.At_GETPINFO = [&c](char* first, char* second) -> int32_t {
    c.sent.push_back("INFO");
    std::strcpy(first, std::to_string(c.pinAttempts).c_str());
    std::strcpy(second, std::to_string(c.pukAttempts).c_str());
    return K2760_OK;
  };
  // Service mode opens only for kServiceCode and when SVROPEN is not listed to fail; a refused
  // open leaves serviceOpen false, so later writes fail too.
  card.At_SVROPEN = [&c, fails](const char* code) -> int32_t {
    c.sent.push_back("SVROPEN");
    if (fails("SVROPEN") || std::string(code) != kServiceCode) return K2760_CARD_ERROR;
    c.serviceOpen = true;
    return K2760_OK;
  };
  card.At_SVRCLOSE = [&c]() -> int32_t {
    c.sent.push_back("SVRCLOSE");
    c.serviceOpen = false;
    return K2760_OK;
  };
  // Builds the reader and writer for one setting. Mode 2 reads the value and needs no service
  // mode. Any other mode writes that mode as the new value, and fails if it is listed or if
  // service mode is closed. The log entry is name=mode, such as EPIN=1 or IPIN=2.
  const auto setting = [&c, fails](const char* name, int& value) {
    return [&c, fails, name, &value](int32_t mode, int32_t* out) -> int32_t {
      c.sent.push_back(std::string(name) + "=" + std::to_string(mode));
      if (mode == 2) {
        *out = value;
        return K2760_OK;
      }
      if (fails(std::string(name) + "=" + std::to_string(mode)) || !c.serviceOpen) return K2760_CARD_ERROR;
      value = mode;
      return K2760_OK;
    };
  };
  // Protection and PIN entry live in protection and entry, logged as EPIN and IPIN.
  card.At_PINSTATUS = setting("EPIN", c.protection);
  card.At_PININPUTSTATUS = setting("IPIN", c.entry);
  card.At_NEWPIN = [&c, fails](const char* pin) -> int32_t {
    c.sent.push_back("NEWPIN");
    if (fails("NEWPIN") || !c.serviceOpen) return K2760_CARD_ERROR;
    c.pin = pin;
    return K2760_OK;
  };
  // Entering the PIN needs no service mode, and it is refused while the card wants the PUK or is
  // blocked. A wrong PIN is no error: it answers OK with the attempts left, one fewer and not
  // below 0 (3 becomes 2). Reaching 0 moves the card to needing the PUK. A right PIN restores 3
  // attempts and the ready state.
  card.At_INPIN = [&c](const char* pin, int32_t* left) -> int32_t {
    c.sent.push_back("INPIN");
    if (c.uim == kUimNeedsPuk || c.uim == kUimBlocked) return K2760_CARD_ERROR;
    if (pin != c.pin) {
      c.pinAttempts = std::max(0, c.pinAttempts - 1);
      if (c.pinAttempts == 0) c.uim = kUimNeedsPuk;
      *left = c.pinAttempts;
      return K2760_OK;
    }
    c.pinAttempts = 3;
    c.uim = kUimReady;
    *left = 3;
    return K2760_OK;
  };
  // A wrong PUK lowers its count and answers ERROR, and the tenth turns the card blocked; a right
  // one sets the new PIN, restores 3 and 10 attempts and leaves the card ready.
  card.At_PUK = [&c](const char* puk, const char* newPin) -> int32_t {
    c.sent.push_back("PUK");
    if (c.uim == kUimBlocked) return K2760_CARD_ERROR;
    if (puk != c.puk) {
      c.pukAttempts = std::max(0, c.pukAttempts - 1);
      if (c.pukAttempts == 0) c.uim = kUimBlocked;
      return K2760_CARD_ERROR;
    }
    c.pin = newPin;
    c.pinAttempts = 3;
    c.pukAttempts = 10;
    c.uim = kUimReady;
    return K2760_OK;
  };
  return card;
}

using Sent = std::vector<std::string>;

// The commands that change something, in order (the reads around them left out).
Sent Changes(const Sent& sent) {
  Sent changes;
  for (const std::string& command : sent) {
    // RUIM, INFO and the two mode-2 reads are dropped; every write, SVROPEN, SVRCLOSE, NEWPIN,
    // INPIN and PUK are kept.
    if (command == "RUIM" || command == "INFO" || command == "EPIN=2" || command == "IPIN=2") continue;
    changes.push_back(command);
  }
  return changes;
}

// One row of the table; focus and the two resulting boxes default to none and unticked, so rows
// that leave them out expect those.
struct Case {
  const char* name;
  PinCard card;        // the card before
  PinChanges changes;  // the boxes and fields after the user's edits
  Sent expectedChanges;
  QStringList expectedMessages;
  PinField expectedFocus = PinField::kNone;
  bool expectedProtection = false;  // the page's boxes afterwards
  bool expectedAutoEntry = false;
};

// A card with full attempts and the given status and settings; the defaults are ready, protection
// off and entry 1.
PinCard Card(int uim = kUimReady, int protection = 0, int entry = 1) {
  PinCard card;
  card.uim = uim;
  card.protection = protection;
  card.entry = entry;
  return card;
}

// Lists the commands, as logged, that the card answers with ERROR.
PinCard Failing(PinCard card, std::set<std::string> failing) {
  card.failing = std::move(failing);
  return card;
}

PinCard WithAttempts(PinCard card, int pin, int puk) {
  card.pinAttempts = pin;
  card.pukAttempts = puk;
  return card;
}

PinChanges Boxes(bool protection, bool autoEntry) {
  PinChanges changes;
  changes.protection = protection;
  changes.autoEntry = autoEntry;
  return changes;
}

// Asks for a PIN change with the automatic entry box unticked.
PinChanges Modify(bool protection, const char* newPin, const char* confirm) {
  PinChanges changes = Boxes(protection, false);
  changes.modify = true;
  changes.newPin = QString::fromLatin1(newPin);
  changes.confirm = QString::fromLatin1(confirm);
  return changes;
}

// Unlock rows keep the protection box ticked, matching the protection-on cards they run against,
// so no protection change goes with them.
PinChanges UnlockPin(const char* pin) {
  PinChanges changes = Boxes(true, false);
  changes.unlock = true;
  changes.pin = QString::fromLatin1(pin);
  return changes;
}

// A PUK unlock with its new PIN and the repeat of it; the PIN field stays empty.
PinChanges UnlockPuk(const char* puk, const char* newPin, const char* confirm) {
  PinChanges changes = Boxes(true, false);
  changes.unlock = true;
  changes.puk = QString::fromLatin1(puk);
  changes.pukNewPin = QString::fromLatin1(newPin);
  changes.pukConfirm = QString::fromLatin1(confirm);
  return changes;
}

// Shown when SVROPEN is refused; the rows expect it both for box changes and for a PIN change.
const QString kServiceClosedText = QStringLiteral(
    "The card's service mode could not be opened (check the service code SPC): the PIN settings "
    "were not changed.");
const QString kWrongPinText = QStringLiteral(
    "Input PIN error!\r\nFriendly Tip:PIN error is unallowed more then 3 times continues!");

TEST(PinApply, EachStepInOrderOverTheCard) {
  // Rows worth tracing. Turning protection on for a card that enters its own PIN also sends
  // IPIN=1, whether or not the automatic box stays ticked. An unlock on a ready card, a change on
  // a card that needs its PUK, and any field error send nothing. With protection already on, a
  // ticked automatic box sends nothing and the page shows it unticked.
  const Case cases[] = {
      {"protection on: on, then manual entry", Card(kUimReady, 0, 0), Boxes(true, true),
       {"SVROPEN", "EPIN=1", "IPIN=1"}, {"PIN protect is in use!"}, PinField::kNone, true, false},
      {"protection on unticks automatic entry: manual entry is sent once", Card(kUimReady, 0, 0),
       Boxes(true, false), {"SVROPEN", "EPIN=1", "IPIN=1"}, {"PIN protect is in use!"}, PinField::kNone,
       true, false},
      {"protection on refused", Failing(Card(), {"EPIN=1"}), Boxes(true, false),
       {"SVROPEN", "EPIN=1"}, {"Open PIN protect Failed!"}, PinField::kNone, false, false},
      {"protection on, manual entry refused: said so, box shows the card", Failing(Card(kUimReady, 0, 0), {"IPIN=1"}),
       Boxes(true, true), {"SVROPEN", "EPIN=1", "IPIN=1"},
       {"PIN protect is in use, but the card would not switch to entering the PIN by hand: it may "
        "still enter the PIN by itself at start."},
       PinField::kNone, true, true},
      {"protection off", Card(kUimReady, 1), Boxes(false, false), {"SVROPEN", "EPIN=0"},
       {"PIN protect is in close!"}, PinField::kNone, false, false},
      {"protection off refused", Failing(Card(kUimReady, 1), {"EPIN=0"}), Boxes(false, false),
       {"SVROPEN", "EPIN=0"}, {"Close PIN protect Failed!"}, PinField::kNone, true, false},
      {"service mode closed: said, nothing changed", Failing(Card(), {"SVROPEN"}), Boxes(true, false),
       {"SVROPEN"}, {kServiceClosedText}, PinField::kNone, false, false},
      {"change: new PIN missing", Card(), Modify(false, "", ""), {}, {"Please Input New PIN"},
       PinField::kNewPin},
      {"change: confirm missing", Card(), Modify(false, "5678", ""), {}, {"Please Input Confirm PIN"},
       PinField::kConfirm},
      {"change: the two differ", Card(), Modify(false, "5678", "5679"), {},
       {"You have input the difference new PIN,please input new PIN again!"}, PinField::kNewPin},
      {"change: letters", Card(), Modify(false, "12ab", "12ab"), {}, {"A PIN is 4 to 8 digits."},
       PinField::kNewPin},
      {"change: nine digits", Card(), Modify(false, "123456789", "123456789"), {},
       {"A PIN is 4 to 8 digits."}, PinField::kNewPin},
      {"change: three digits", Card(), Modify(false, "123", "123"), {}, {"A PIN is 4 to 8 digits."},
       PinField::kNewPin},
      {"change", Card(), Modify(false, "87654321", "87654321"), {"SVROPEN", "NEWPIN"},
       {"Modify PIN success!"}},
      {"change refused", Failing(Card(), {"NEWPIN"}), Modify(false, "5678", "5678"),
       {"SVROPEN", "NEWPIN"}, {"Modify PIN false!"}},
      {"change with no PIN attempt left", WithAttempts(Card(kUimNeedsPuk), 0, 10), Modify(false, "5678", "5678"),
       {}, {"Incorrect PIN for 3 times,Please contact with the ISP!"}},
      {"change, service mode closed: not blamed on the PIN", Failing(Card(), {"SVROPEN"}),
       Modify(false, "5678", "5678"), {"SVROPEN"}, {kServiceClosedText}},
      {"unlock: PIN missing", Card(kUimNeedsPin, 1), UnlockPin(""), {}, {"Please Input PIN"},
       PinField::kPin, true},
      {"unlock: letters", Card(kUimNeedsPin, 1), UnlockPin("abcd"), {}, {"A PIN is 4 to 8 digits."},
       PinField::kPin, true},
      {"unlock: right PIN, no service mode needed", Card(kUimNeedsPin, 1), UnlockPin(kPin), {"INPIN"},
       {"PIN is Pass"}, PinField::kNone, true},
      {"unlock: wrong PIN, the card's count", Card(kUimNeedsPin, 1), UnlockPin("9999"), {"INPIN"},
       {kWrongPinText + "\r\nAttempts left: 2"}, PinField::kPin, true},
      {"unlock: last attempt wrong", WithAttempts(Card(kUimNeedsPin, 1), 1, 10), UnlockPin("9999"),
       {"INPIN"},
       {"You have input wrong PIN 3 times continues,please contact with Service provider!\r\nThe UIM "
        "card is locked: unlock it with its PUK and a new PIN."},
       PinField::kPin, true},
      {"unlock on a card that is not locked costs no attempt", Card(kUimReady, 1), UnlockPin("9999"),
       {}, {"The UIM card is not locked: it needs no PIN."}, PinField::kNone, true},
      {"PUK right", WithAttempts(Card(kUimNeedsPuk, 1), 0, 10), UnlockPuk(kPuk, "4321", "4321"),
       {"PUK"}, {"PUK is Pass, the new PIN is in use."}, PinField::kNone, true},
      {"PUK wrong", WithAttempts(Card(kUimNeedsPuk, 1), 0, 10), UnlockPuk("11111111", "4321", "4321"),
       {"PUK"},
       {"Input PUK error! Attempts left: 9.\r\nWarning: after 10 wrong PUKs the UIM card is locked "
        "for ever."},
       PinField::kPuk, true},
      {"PUK wrong the tenth time", WithAttempts(Card(kUimNeedsPuk, 1), 0, 1),
       UnlockPuk("11111111", "4321", "4321"), {"PUK"},
       {"The UIM card has been locked forever and can't be used anymore."}, PinField::kPuk, true},
      {"PUK: new PINs differ", WithAttempts(Card(kUimNeedsPuk, 1), 0, 10), UnlockPuk(kPuk, "4321", "4322"),
       {}, {"You have input the difference new PIN,please input new PIN again!"}, PinField::kPukNewPin,
       true},
      {"PUK: missing", WithAttempts(Card(kUimNeedsPuk, 1), 0, 10), UnlockPuk("", "4321", "4321"), {},
       {"Please Input PUK"}, PinField::kPuk, true},
      {"automatic entry on", Card(kUimReady, 0, 1), Boxes(false, true), {"SVROPEN", "IPIN=0"},
       {"Auto input PIN now!"}, PinField::kNone, false, true},
      {"automatic entry off refused", Failing(Card(kUimReady, 0, 0), {"IPIN=1"}), Boxes(false, false),
       {"SVROPEN", "IPIN=1"}, {"Setting self input PIN false!"}, PinField::kNone, false, true},
      {"automatic entry with protection on sends nothing", Card(kUimReady, 1, 1), Boxes(true, true), {}, {},
       PinField::kNone, true, false},
  };
  for (const Case& c : cases) {
    // A fresh copy of the row's card for each case is read once, the way the page shows it, and
    // then its log is cleared, so that only the apply sequence's commands are compared.
    PinCard card = c.card;
    const CardLibrary library = PinLibrary(card);
    const PinFacts shown = ReadPinFacts(library);
    card.sent.clear();
    const PinOutcome outcome = ApplyPinChanges(library, c.changes, shown, false,
                                               QString::fromLatin1(kServiceCode), true);
    EXPECT_EQ(Changes(card.sent), c.expectedChanges) << c.name;
    EXPECT_EQ(QStringList(outcome.messages.begin(), outcome.messages.end()), c.expectedMessages) << c.name;
    EXPECT_EQ(outcome.focus, c.expectedFocus) << c.name;
    EXPECT_EQ(outcome.facts.protection, c.expectedProtection) << c.name;
    EXPECT_EQ(outcome.facts.autoEntry, c.expectedAutoEntry) << c.name;
    // The outcome's flag must agree with whether service mode is still open on the card after the
    // sequence.
    EXPECT_EQ(outcome.openedService, card.serviceOpen) << c.name;
    // No code the user typed comes back in what the user is told.
    for (const QString& message : outcome.messages) {
      for (const QString& code : {c.changes.pin, c.changes.newPin, c.changes.puk, c.changes.pukNewPin}) {
        if (code.size() >= kMinCodeDigits) EXPECT_FALSE(message.contains(code)) << c.name;
      }
    }
  }
}

TEST(PinApply, ValidationStopEndsTheSequenceBeforeLaterSteps) {
  // The unlock here carries the right PIN, but the change in the same apply lacks its confirm
  // field, so the whole sequence stops at validation.
  PinCard card = Card(kUimNeedsPin, 1, 1);
  const CardLibrary library = PinLibrary(card);
  const PinFacts shown = ReadPinFacts(library);
  PinChanges changes = Modify(true, "5678", "");
  changes.unlock = true;
  changes.pin = QString::fromLatin1(kPin);
  card.sent.clear();
  const PinOutcome outcome = ApplyPinChanges(library, changes, shown, false, kServiceCode, true);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(Changes(card.sent), Sent{}) << "neither the change nor the unlock reached the card";
  EXPECT_EQ(card.uim, kUimNeedsPin);
  EXPECT_FALSE(outcome.modifyDone) << "the fields stay for the user to finish";
}

TEST(PinApply, ThreeWrongPinsThenThePukUnlocksWithTheNewPin) {
  PinCard card = Card(kUimNeedsPin, 1);
  const CardLibrary library = PinLibrary(card);
  std::vector<int> left;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The initializer gives the PIN, the PUK and the new PIN in that order, as the PUK calls below
    // show.
    const UnlockOutcome outcome = UnlockCard(library, {QStringLiteral("0000"), {}, {}}, true);
    EXPECT_EQ(outcome.kind, UnlockOutcome::Kind::kWrong);
    left.push_back(outcome.attemptsLeft);
  }
  // Each wrong PIN lowers the card's count, read from the outcome as 2, 1 and 0; at 0 the card
  // needs its PUK, so the right PIN is then refused and focus moves to the PUK field.
  EXPECT_EQ(left, (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(ReadPinFacts(library).NeedsPuk());

  const UnlockOutcome withPin = UnlockCard(library, {QString::fromLatin1(kPin), {}, {}}, true);
  EXPECT_EQ(withPin.kind, UnlockOutcome::Kind::kRefused) << "the PUK is needed now";
  EXPECT_EQ(withPin.focus, PinField::kPuk);

  const UnlockOutcome wrongPuk = UnlockCard(library, {{}, QStringLiteral("87654321"), QStringLiteral("2468")}, true);
  EXPECT_EQ(wrongPuk.kind, UnlockOutcome::Kind::kWrong);
  EXPECT_EQ(wrongPuk.attemptsLeft, 9);

  // After the wrong PUK left 9, the right PUK installs 2468 as the PIN with 3 attempts and a ready
  // card.
  const UnlockOutcome unlocked = UnlockCard(library, {{}, QString::fromLatin1(kPuk), QStringLiteral("2468")}, true);
  EXPECT_EQ(unlocked.kind, UnlockOutcome::Kind::kUnlocked);
  EXPECT_EQ(card.pin, "2468");
  EXPECT_EQ(unlocked.facts.uimStatus, kUimReady);
  EXPECT_EQ(unlocked.facts.pinAttempts, 3);
}

// Ten wrong PUKs take the count from 10 to 0 and block the card; the right PUK after that is
// refused with no command sent, since PUK is not among the reads Changes drops.
TEST(PinApply, TenthWrongPukLocksForGoodAndNothingMoreIsSent) {
  PinCard card = WithAttempts(Card(kUimNeedsPuk, 1), 0, 10);
  const CardLibrary library = PinLibrary(card);
  for (int attempt = 0; attempt < 10; ++attempt) {
    UnlockCard(library, {{}, QStringLiteral("11111111"), QStringLiteral("2468")}, true);
  }
  EXPECT_EQ(card.uim, kUimBlocked);
  card.sent.clear();
  const UnlockOutcome after = UnlockCard(library, {{}, QString::fromLatin1(kPuk), QStringLiteral("2468")}, true);
  EXPECT_EQ(after.kind, UnlockOutcome::Kind::kRefused);
  EXPECT_EQ(after.message, "The UIM card has been locked forever and can't be used anymore.");
  EXPECT_EQ(Changes(card.sent), Sent{});
}

TEST(PinApply, CodesAreFourToEightDigits) {
  // Four to eight ASCII digits: a blank, a letter and full-width digits each fail.
  const std::pair<const char*, bool> cases[] = {
      {"1234", true},  {"12345678", true}, {"123", false},   {"123456789", false},
      {"12a4", false}, {"", false},        {" 1234", false}, {"１２３４", false},
  };
  for (const auto& [text, good] : cases) EXPECT_EQ(IsCardCode(QString::fromUtf8(text)), good) << text;
}

TEST(PinApply, ReadsTheCardsRealCounts) {
  // Counts 2 and 7 come from the card's INFO answer, not from defaults; protection 1 reads as on,
  // entry 1 as manual, and a card that needs its PIN counts as locked without needing the PUK.
  PinCard card = WithAttempts(Card(kUimNeedsPin, 1, 1), 2, 7);
  const PinFacts facts = ReadPinFacts(PinLibrary(card));
  EXPECT_TRUE(facts.read);
  EXPECT_TRUE(facts.protection);
  EXPECT_FALSE(facts.autoEntry);
  EXPECT_EQ(facts.pinAttempts, 2);
  EXPECT_EQ(facts.pukAttempts, 7);
  EXPECT_TRUE(facts.Locked());
  EXPECT_FALSE(facts.NeedsPuk());
}

}  // namespace
}  // namespace k2760
