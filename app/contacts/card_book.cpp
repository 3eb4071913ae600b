/*
 * Reads, writes, adds and deletes card phonebook entries through the CardLibrary function
 * pointers, each returning K2760_PORT_CLOSED when the pointer it needs is null. ReadBookStretch
 * turns raw PbEntry slots into Contacts keyed by slot, splitting used slots from those whose
 * number reads "EMPTY". AddBookEntry asks the library for the first free slot and writes there
 * through WriteBookEntry.
 */
#include "contacts/card_book.h"

#include "core/card_library.h"
#include "core/card_text.h"

#include <cstring>

namespace k2760 {
namespace {

// The card's word for a free slot, in any case.
constexpr char kEmptyWord[] = "EMPTY";

// Only the first five bytes are compared, case-insensitively, so "empty" and "Empty" mark a free
// slot as well.
bool IsFree(const PbEntry& entry) {
  return qstrnicmp(entry.number, kEmptyWord, sizeof kEmptyWord - 1) == 0;
}

Contact FromEntry(StoragePlace place, int slot, const PbEntry& entry) {
  Contact contact;
  contact.place = place;
  contact.key = slot;
  // Each field is read only within its own size and then trimmed; the slot becomes the contact's
  // key.
  contact.name = FromCardText(entry.name, sizeof entry.name).trimmed();
  contact.mobile = FromCardText(entry.number, sizeof entry.number).trimmed();
  return contact;
}

}  // namespace

// Full means the query worked yet found no slot, unlike a failing query, whose result is not
// K2760_OK.
bool BookAdd::Full() const { return result == K2760_OK && slot < 0; }

BookStretch ReadBookStretch(const CardLibrary& card, StoragePlace place, int from, int count) {
  BookStretch stretch;
  // next starts at from, so a first read that fails reports no progress.
  stretch.next = from;
  if (!card.At_RDPB) {
    stretch.result = K2760_PORT_CLOSED;
    return stretch;
  }
  // The stretch never passes slot 249: from 240 with count 20 reads 240 to 249. When from is
  // already at or past the end nothing is read and result keeps its initial value.
  const int end = std::min(from + count, kBookSlots);
  for (int slot = from; slot < end; ++slot) {
    PbEntry entry{};
    stretch.result = card.At_RDPB(BookSelector(place), slot, &entry);
    // Stops at the first failing read; next then names that slot, so reading can resume there.
    if (stretch.result != K2760_OK) return stretch;
    stretch.next = slot + 1;
    if (IsFree(entry)) {
      stretch.freeSlots.push_back(slot);
    } else {
      stretch.entries.push_back(FromEntry(place, slot, entry));
    }
  }
  return stretch;
}

int32_t WriteBookEntry(const CardLibrary& card, StoragePlace place, int slot,
                       const QByteArray& name, const QString& number) {
  if (!card.At_WRPB) return K2760_PORT_CLOSED;
  // Zeroed first and copied with one byte to spare, so both fields always end in a NUL; longer
  // input is cut at the field size.
  PbEntry entry{};
  entry.index = slot;
  const QByteArray digits = number.toLatin1();
  std::strncpy(entry.number, digits.constData(), sizeof entry.number - 1);
  std::strncpy(entry.name, name.constData(), sizeof entry.name - 1);
  return card.At_WRPB(BookSelector(place), &entry);
}

BookAdd AddBookEntry(const CardLibrary& card, StoragePlace place, const QByteArray& name,
                     const QString& number) {
  BookAdd add;
  if (!card.At_QryFirstFreePb) {
    add.result = K2760_PORT_CLOSED;
    return add;
  }
  int32_t slot = kNoKey;
  add.result = card.At_QryFirstFreePb(BookSelector(place), &slot);
  // On a failed query or a full book, add.slot stays kNoKey.
  if (add.result != K2760_OK || slot < 0) return add;
  add.result = WriteBookEntry(card, place, slot, name, number);
  // The slot is reported only once the write succeeded.
  if (add.result == K2760_OK) add.slot = slot;
  return add;
}

int32_t DeleteBookEntry(const CardLibrary& card, StoragePlace place, int slot) {
  if (!card.At_DelPbRecord) return K2760_PORT_CLOSED;
  return card.At_DelPbRecord(BookSelector(place), slot);
}

}  // namespace k2760
