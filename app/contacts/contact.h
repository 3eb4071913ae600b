// One contact wherever it is kept: on the PC (table Wab, every field), in the UIM card's
// phonebook or in the card's own phonebook memory (name and number only). Every contact knows
// its place and its key there, so a change, a copy or a deletion acts on that place alone.
#pragma once

#include "core/twin_text.h"

#include <QString>

#include <vector>

namespace k2760 {

enum class StoragePlace : int {
  kPc = 0,    // table Wab; key = iSqn
  kUim = 1,   // the UIM card's phonebook; key = slot
  kCard = 2,  // the card memory's phonebook; key = slot
};

// A contact that is not stored yet (or a list row that stands for no contact).
inline constexpr int kNoKey = -1;

// Each card phonebook has 250 slots, 0 to 249.
inline constexpr int kBookSlots = 250;

// What a card entry keeps: PbEntry's fields less their NUL.
inline constexpr int kCardNameBytes = 14;
inline constexpr int kCardNumberChars = 20;

// What the PC keeps of each field, in characters; the form takes exactly as much.
inline constexpr int kNameChars = 20;
inline constexpr int kPhoneChars = 20;
inline constexpr int kNickChars = 20;
inline constexpr int kGroupChars = 15;
inline constexpr int kEmailChars = 120;
inline constexpr int kAddressChars = 120;
inline constexpr int kCompanyNameChars = 120;

struct Contact {
  StoragePlace place = StoragePlace::kPc;
  int key = kNoKey;
  QString name;
  QString mobile;  // the main number
  QString group;   // the group's name in the language it was saved in
  QString nick;
  QString homeTel;
  QString companyTel;
  QString email;
  QString homeAddress;
  QString companyName;
  QString companyAddress;

  bool IsStored() const { return key >= 0; }
  bool operator==(const Contact&) const = default;
};

using ContactList = std::vector<Contact>;

bool IsCardPlace(StoragePlace place);
// The library's phonebook selector: 1 for the UIM card, 0 for the card memory.
int BookSelector(StoragePlace place);

// "PC", "UIM Card", "Wireless Card" and their Chinese twins.
TwinText PlaceLabel(StoragePlace place);

// The place of a command-line word "pc", "uim" or "card"; false for any other word.
bool PlaceFromWord(const QString& word, StoragePlace* place);

}  // namespace k2760
