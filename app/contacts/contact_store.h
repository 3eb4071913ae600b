// The contacts in their three places behind one set of operations: list, search, add, change,
// copy and delete, each acting on the place and key the contact carries. PC contacts are
// statements on the GUI thread; a card phonebook is read in stretches of slots, one card-thread
// request each, so the window repaints and shows progress while a whole book (about 1.4 s at
// 115,200 bit/s) comes in. Results arrive on the GUI thread.
#pragma once

#include "contacts/contact.h"
#include "contacts/pc_contacts.h"

#include <QSet>
#include <QStringList>

#include <functional>

namespace k2760 {

struct AppContext;

struct StoreOutcome {
  enum class Kind { kDone, kRefused, kFailed };
  Kind kind = Kind::kDone;
  QString message;  // what to tell the user; empty when there is nothing to say

  bool Done() const { return kind == Kind::kDone; }
  static StoreOutcome Refused(QString text) { return {Kind::kRefused, std::move(text)}; }
  static StoreOutcome Failed(QString text) { return {Kind::kFailed, std::move(text)}; }
};

// A place's contacts as listed, or what stopped them from being listed.
struct PlaceContents {
  StoreOutcome outcome;
  ContactList contacts;
  int used = 0;      // contacts kept in the place (a search lists fewer)
  std::vector<int> freeSlots;  // card books: the free slots, in order
};

struct DeleteReport {
  int asked = 0;
  int deleted = 0;
  StoreOutcome outcome;  // kDone when every contact went; else the first failure's message
};

struct ImportReport {
  int offered = 0;
  int added = 0;
  QStringList skipped;  // one line a contact left out, with its reason
  QStringList notes;    // changes made to fit the place (names cut for a card book)
  StoreOutcome outcome; // refused: nothing was read or written
};

// A contact fitted to its place: for a card book, the name cut to 14 GBK bytes and the number
// without separators. `problem` says why it cannot go there at all.
struct FittedContact {
  Contact contact;
  bool nameShortened = false;
  QString problem;
};

class ContactStore {
 public:
  using Progress = std::function<void(int slotsRead, int slotCount)>;

  explicit ContactStore(AppContext& context);

  // Every contact of the place in one group (the group matters on the PC only).
  void Load(StoragePlace place, int group, std::function<void(PlaceContents)> done,
            Progress progress = {});
  // The contacts of the place whose name or number holds the keyword. A card book is read and
  // searched here: the card's own search looks at the UIM book only and splits names at blanks.
  void Search(StoragePlace place, SearchField field, const QString& keyword,
              std::function<void(PlaceContents)> done, Progress progress = {});
  // Adds the contact to its place (no key: a card book's first free slot) or rewrites it at
  // its key. `saved` carries the key it was stored under.
  void Save(const Contact& contact,
            std::function<void(StoreOutcome outcome, Contact saved)> done);
  // Deletes each contact in its own place by its own key, in order, stopping at the first card
  // that does not answer or is gone. Rows without a key are skipped.
  void Delete(const ContactList& contacts, std::function<void(DeleteReport)> done);
  // Adds every contact to the place: the place is read once, free slots are filled in order,
  // and a contact whose number the place already keeps is skipped and reported.
  void Import(StoragePlace place, const ContactList& contacts,
              std::function<void(ImportReport)> done, Progress progress = {});

  // Why the card place cannot be used now (online, PIN, no card); empty when it can.
  QString CardRefusal(StoragePlace place) const;
  FittedContact Fit(const Contact& contact, StoragePlace place) const;
  // The message for a failed card command (timeout, port closed, card error) on the place.
  QString CardFailureText(int32_t result, StoragePlace place) const;

  PcContacts& Pc() { return pc_; }

 private:
  struct BookRead;
  void ReadBook(StoragePlace place, std::function<void(PlaceContents)> done, Progress progress);
  void ReadFrom(std::shared_ptr<BookRead> read, int from);
  void SaveToCard(const FittedContact& fitted, std::function<void(StoreOutcome, Contact)> done);
  void DeleteFrom(std::shared_ptr<ContactList> contacts, std::size_t next,
                  std::shared_ptr<DeleteReport> report, std::function<void(DeleteReport)> done);
  void ImportToPc(const ContactList& contacts, std::function<void(ImportReport)> done);
  void ImportToCard(StoragePlace place, const ContactList& contacts,
                    std::function<void(ImportReport)> done, Progress progress);
  QString Text(const TwinText& text) const;

  AppContext& context_;
  PcContacts pc_;
};

}  // namespace k2760
