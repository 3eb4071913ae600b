// Phonebook commands: the UIM card's book (book non-zero) and the card memory's book (0).
#include <cstring>
#include <string_view>

#include "command_text.h"
#include "k2760.h"
#include "phonebook_answers.h"
#include "set_query.h"
#include "transaction.h"

using k2760::FormatCommand;
using k2760::IsCommandText;
using k2760::kCommandSize;
using k2760::QueryCommand;
using k2760::SendCommand;

namespace {

// A caller's fixed field holds a text only when its NUL is inside the field.
bool HoldsText(const char* field, std::size_t size) { return std::memchr(field, '\0', size) != nullptr; }

// At_QryFirstFreePb's index when every entry of the book is taken.
constexpr int32_t kBookFull = -1;

}  // namespace

// ---> AT$HTRDPB=3        <--- $HTRDPB:3,13800138000,Li Lei
// ---> AT$HTRDUIMPB=3     <--- $HTRDUIMPB:3,EMPTY,
int32_t At_RDPB(int32_t book, int32_t index, PbEntry* entry) {
  if (entry == nullptr) return K2760_BAD_ARGUMENT;
  char command[kCommandSize];
  if (!FormatCommand(command, book != 0 ? "AT$HTRDUIMPB=%d\r" : "AT$HTRDPB=%d\r", index)) return K2760_BAD_ARGUMENT;
  const std::string_view label = book != 0 ? k2760::kUimEntryLabel : k2760::kMemoryEntryLabel;
  return QueryCommand(command, [&](std::string_view answer) -> int32_t {
    return k2760::ParsePhonebookEntry(answer, label, entry) ? K2760_OK : K2760_BAD_ARGUMENT;
  });
}

// ---> AT$HTADPB=3,13800138000,Li Lei     <--- OK
int32_t At_WRPB(int32_t book, const PbEntry* entry) {
  if (entry == nullptr || !HoldsText(entry->number, sizeof entry->number) ||
      !HoldsText(entry->name, sizeof entry->name) || !IsCommandText(entry->number) ||
      !IsCommandText(entry->name))
    return K2760_BAD_ARGUMENT;
  return SendCommand(book != 0 ? "AT$HTADUIMPB=%d,%s,%s\r" : "AT$HTADPB=%d,%s,%s\r", entry->index,
                     entry->number, entry->name);
}

// ---> AT$HTDLPB=3     <--- OK
int32_t At_DelPbRecord(int32_t book, int32_t index) {
  return SendCommand(book != 0 ? "AT$HTDLUIMPB=%d\r" : "AT$HTDLPB=%d\r", index);
}

// Reads the entries in order until the first free one; a full book gives index -1 (kBookFull)
// and K2760_OK. A read that fails ends the search with its result and leaves `index` as it was.
int32_t At_QryFirstFreePb(int32_t book, int32_t* index) {
  if (index == nullptr) return K2760_BAD_ARGUMENT;
  const k2760::CommandSequence one_scan;
  for (int32_t slot = 0; slot < K2760_PHONEBOOK_ENTRIES; ++slot) {
    PbEntry entry;
    const int32_t result = At_RDPB(book, slot, &entry);
    if (result != K2760_OK) return result;
    if (k2760::IsFreeEntry(entry)) {
      *index = slot;
      return K2760_OK;
    }
  }
  *index = kBookFull;
  return K2760_OK;
}

// ---> AT$HTSRPB=1,Li     <--- $HTSRPB:3,13800138000,Li Lei
//                         <--- $HTSRPB:9,13900139000,Li Ming
// In: the card's search mode (the program passes 1 for a name, 0 for a number); out: the
// number of records written to `out`, which has room for K2760_PHONEBOOK_ENTRIES (a book's
// size; records beyond it are not written). The result is the card's.
int32_t At_QRYPB(int32_t* selectorInCountOut, const char* text, PbEntry* out) {
  if (selectorInCountOut == nullptr || out == nullptr || !IsCommandText(text)) return K2760_BAD_ARGUMENT;
  char command[kCommandSize];
  if (!FormatCommand(command, "AT$HTSRPB=%d,%s\r", *selectorInCountOut, text)) return K2760_BAD_ARGUMENT;
  return QueryCommand(command, [&](std::string_view answer) -> int32_t {
    *selectorInCountOut = k2760::ParsePhonebookSearch(answer, out, K2760_PHONEBOOK_ENTRIES);
    return K2760_OK;
  });
}

// ---> AT$HTMAXUIMNUM     <--- $HTMAXUIMNUM:250,14
// The card takes this one command ended by a line feed.
int32_t At_MAXUIMNUM(int32_t* capacity) {
  return k2760::QueryValue("AT$HTMAXUIMNUM\n", k2760::ParseUimCapacity, capacity);
}
