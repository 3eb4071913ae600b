/*
 * Maps each StoragePlace to its library phonebook selector, its two-language label and its
 * command-line word through the kPlaces table.
 */
#include "contacts/contact.h"

namespace k2760 {
namespace {

constexpr int kUimSelector = 1;
constexpr int kCardMemorySelector = 0;

struct PlaceRow {
  StoragePlace place;
  const char* word;
  TwinText label;
};

const PlaceRow kPlaces[] = {
    {StoragePlace::kPc, "pc", {"PC", "电脑"}},
    {StoragePlace::kUim, "uim", {"UIM Card", "UIM卡"}},
    {StoragePlace::kCard, "card", {"Wireless Card", "无线上网卡"}},
};

}  // namespace

// Every place but the PC is a card phonebook.
bool IsCardPlace(StoragePlace place) { return place != StoragePlace::kPc; }

int BookSelector(StoragePlace place) {
  // Any place that is not the UIM card, the PC included, gets the card memory selector.
  return place == StoragePlace::kUim ? kUimSelector : kCardMemorySelector;
}

TwinText PlaceLabel(StoragePlace place) {
  for (const PlaceRow& row : kPlaces)
    if (row.place == place) return row.label;
  // A place missing from the table falls back to the first row's label.
  return kPlaces[0].label;
}

// The match is exact and case-sensitive; when nothing matches, *place is left untouched.
bool PlaceFromWord(const QString& word, StoragePlace* place) {
  for (const PlaceRow& row : kPlaces) {
    if (word == QLatin1String(row.word)) {
      *place = row.place;
      return true;
    }
  }
  return false;
}

}  // namespace k2760
