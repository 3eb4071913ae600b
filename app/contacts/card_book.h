// The card phonebooks through the library, run on the card thread: each function is one request
// of one or more card commands, over the UIM book or the card memory's book.
//
//   ---> AT$HTRDUIMPB=3              <--- $HTRDUIMPB:3,13800138000,Li Lei   (At_RDPB)
//   ---> AT$HTADUIMPB=3,13800138000,Li Lei                  <--- OK          (At_WRPB)
//   ---> AT$HTDLUIMPB=3                                     <--- OK          (At_DelPbRecord)
#pragma once

#include "contacts/contact.h"

#include <QByteArray>

#include <cstdint>

namespace k2760 {

struct CardLibrary;

// A stretch of slots read in one request: the used entries among them, and where reading
// stopped. A read that does not give K2760_OK ends the book's reading with that result.
struct BookStretch {
  int32_t result = 1;          // K2760_OK, or the failing read's result
  int next = 0;                // the slot after the last one read
  ContactList entries;         // used slots only, each with its place and slot as key
  std::vector<int> freeSlots;  // slots read as "EMPTY"
};

BookStretch ReadBookStretch(const CardLibrary& card, StoragePlace place, int from, int count);

// Writes name (GBK, at most 14 bytes) and number at a slot.
int32_t WriteBookEntry(const CardLibrary& card, StoragePlace place, int slot,
                       const QByteArray& name, const QString& number);

// Writes into the first free slot: At_QryFirstFreePb, then At_WRPB there. slot is the slot
// written, or negative when the book is full (result K2760_OK) or could not be read.
struct BookAdd {
  int32_t result = 1;
  int slot = kNoKey;
  bool Full() const;
};
BookAdd AddBookEntry(const CardLibrary& card, StoragePlace place, const QByteArray& name,
                     const QString& number);

int32_t DeleteBookEntry(const CardLibrary& card, StoragePlace place, int slot);

}  // namespace k2760
