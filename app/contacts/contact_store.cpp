/*
 * Lists, searches, saves, deletes and imports contacts in the PC database and in the card
 * phonebooks. PC work runs at once through PcContacts and calls `done` before returning. Card work
 * is submitted to the card queue, and the reply lambda of each request submits the next one. A
 * book read, a delete run and an import therefore proceed as chains of requests. State shared
 * along a chain lives in a shared_ptr that each reply captures. Every card operation checks
 * CardRefusal first and turns failed results into messages through CardFailureText.
 */
#include "contacts/contact_store.h"

#include "contacts/card_book.h"
#include "contacts/card_entry_rules.h"
#include "contacts/contact_groups.h"
#include "contacts/contact_texts.h"
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_state_texts.h"
#include "core/card_text.h"
#include "core/database.h"

#include <memory>

namespace k2760 {
namespace {

namespace text = contact_text;

// Slots read in one card-thread request: about 0.14 s of the wire at 115,200 bit/s, so progress
// moves ten times over a whole book and other requests (a ring, a message) wait little.
constexpr int kStretchSlots = 25;

// A card failure after which the next command would fail the same way.
bool EndsTheRun(int32_t result) { return result == K2760_TIMEOUT || result == K2760_PORT_CLOSED; }

// Only the chosen field is searched, in any case. An empty keyword matches every contact, because
// QString::contains of an empty string is true.
bool Matches(const Contact& contact, SearchField field, const QString& keyword) {
  const QString& value = field == SearchField::kName ? contact.name : contact.mobile;
  return value.contains(keyword, Qt::CaseInsensitive);
}

// The number a card entry keeps for a contact: its main number, else its home or office one.
QString MainNumber(const Contact& contact) {
  // A number of blanks only counts as empty, and the number found is returned trimmed: a blank
  // mobile and a home number of " 12345 " give "12345".
  for (const QString* number : {&contact.mobile, &contact.homeTel, &contact.companyTel}) {
    if (!number->trimmed().isEmpty()) return number->trimmed();
  }
  return {};
}

}  // namespace

// The state of one book read, kept alive across its chained requests. `contents` grows with each
// stretch until `done` receives it.
struct ContactStore::BookRead {
  StoragePlace place;
  std::function<void(PlaceContents)> done;
  Progress progress;
  PlaceContents contents;
};

// The store keeps a reference to the context, so the context must outlive it.
ContactStore::ContactStore(AppContext& context) : context_(context), pc_(context.database) {}

QString ContactStore::Text(const TwinText& twin) const {
  return Pick(twin, context_.settings.English());
}

// The PC place is never refused. For card places the checks run in order: being online refuses
// first, then a PIN or PUK wait (UIM only), then a missing or incomplete card. Any other modem
// state lets the place be used.
QString ContactStore::CardRefusal(StoragePlace place) const {
  if (!IsCardPlace(place)) return {};
  const ModemStateValue state = context_.state.modemState;
  if (state == kModemOnline) return Text(kDisconnectFirstText);
  if (place == StoragePlace::kUim && (state == kModemPinNeeded || state == kModemPukNeeded)) {
    return Text(kPinLockedText);
  }
  if (state == kModemNoCard || state == kModemIncomplete) return Text(text::kNoCard);
  return {};
}

// Timeout and a closed port name the place. Any other result is blamed on the PIN lock when the
// UIM waits for it, and otherwise on the card refusing the command.
QString ContactStore::CardFailureText(int32_t result, StoragePlace place) const {
  const QString where = Text(PlaceLabel(place));
  if (result == K2760_TIMEOUT) return Text(text::kCardTimeout).arg(where);
  if (result == K2760_PORT_CLOSED) return Text(text::kCardGone).arg(where);
  // The UIM card refuses its book while it waits for its PIN.
  if (place == StoragePlace::kUim && (context_.state.modemState == kModemPinNeeded ||
                                      context_.state.modemState == kModemPukNeeded)) {
    return Text(kPinLockedText);
  }
  return Text(text::kCardRefused).arg(where);
}

// For the PC the contact is kept whole and refused only when it has neither a name nor any number.
// For a card book, the fitted contact starts empty and receives only place, key, name and number,
// so e-mail, addresses, nick and group are dropped.
FittedContact ContactStore::Fit(const Contact& contact, StoragePlace place) const {
  FittedContact fitted;
  const bool english = context_.settings.English();
  if (!IsCardPlace(place)) {
    fitted.contact = contact;
    fitted.contact.place = place;
    if (contact.name.trimmed().isEmpty() && MainNumber(contact).isEmpty()) {
      fitted.problem = Pick(text::kInputName, english);
    }
    return fitted;
  }
  // The number is checked before the name, so a contact failing both reports the number problem.
  const NumberCheck number = CheckCardNumber(MainNumber(contact));
  if (!number.ok()) {
    fitted.problem = NumberProblemText(number, english);
    return fitted;
  }
  // A card entry without a name keeps its number as the name.
  const CardName name =
      FitCardName(contact.name.trimmed().isEmpty() ? number.number : contact.name);
  if (!name.refused.isEmpty()) {
    fitted.problem = RefusedNameText(name, english);
    return fitted;
  }
  fitted.contact.place = place;
  // The key is kept only when the contact already lives in this place. A copy from elsewhere gets
  // kNoKey and is later stored in a free slot.
  fitted.contact.key = contact.place == place ? contact.key : kNoKey;
  fitted.contact.name = name.name;
  fitted.contact.mobile = number.number;
  fitted.nameShortened = name.shortened;
  return fitted;
}

void ContactStore::Load(StoragePlace place, int group, std::function<void(PlaceContents)> done,
                        Progress progress) {
  if (IsCardPlace(place)) {
    ReadBook(place, std::move(done), std::move(progress));
    return;
  }
  PlaceContents contents;
  // The group narrows only the PC query; for a card book it is ignored.
  std::optional<ContactList> rows = pc_.Load(group);
  if (!rows) {
    contents.outcome = StoreOutcome::Failed(Text(text::kDatabaseFailed));
  } else {
    contents.contacts = std::move(*rows);
    // `used` counts the whole PC table. With kAllGroups that is the list itself, so a second query
    // is spared.
    contents.used = group == kAllGroups ? static_cast<int>(contents.contacts.size()) : pc_.Count();
  }
  done(std::move(contents));
}

void ContactStore::ReadBook(StoragePlace place, std::function<void(PlaceContents)> done,
                            Progress progress) {
  if (const QString refusal = CardRefusal(place); !refusal.isEmpty()) {
    PlaceContents contents;
    contents.outcome = StoreOutcome::Refused(refusal);
    done(std::move(contents));
    return;
  }
  // Held by a shared_ptr so that each reply lambda in the chain keeps the same read alive.
  auto read = std::make_shared<BookRead>();
  read->place = place;
  read->done = std::move(done);
  read->progress = std::move(progress);
  ReadFrom(std::move(read), 0);
}

// Submits one request reading kStretchSlots slots from `from`. Its reply appends the entries and
// free slots, then either finishes or asks for the next stretch from stretch.next, for example 0,
// 25, 50 and so on up to kBookSlots.
void ContactStore::ReadFrom(std::shared_ptr<BookRead> read, int from) {
  const StoragePlace place = read->place;
  context_.cardQueue.Submit<BookStretch>(
      [place, from](const CardLibrary& card) {
        return ReadBookStretch(card, place, from, kStretchSlots);
      },
      [this, read](BookStretch stretch) {
        PlaceContents& contents = read->contents;
        for (Contact& entry : stretch.entries) contents.contacts.push_back(std::move(entry));
        contents.freeSlots.insert(contents.freeSlots.end(), stretch.freeSlots.begin(),
                                  stretch.freeSlots.end());
        contents.used = static_cast<int>(contents.contacts.size());
        // On a failed stretch, `done` still receives the entries read so far, together with the
        // failure. Progress is not reported for that stretch.
        if (stretch.result != K2760_OK) {
          contents.outcome = StoreOutcome::Failed(CardFailureText(stretch.result, read->place));
          read->done(std::move(contents));
          return;
        }
        if (read->progress) read->progress(stretch.next, kBookSlots);
        if (stretch.next >= kBookSlots) {
          read->done(std::move(contents));
          return;
        }
        // The next stretch is submitted only from this reply, so one read never has more than one
        // request waiting.
        ReadFrom(read, stretch.next);
      });
}

void ContactStore::Search(StoragePlace place, SearchField field, const QString& keyword,
                          std::function<void(PlaceContents)> done, Progress progress) {
  const QString wanted = keyword.trimmed();
  // A PC search runs in the database; `used` is the PC total, not the number found.
  if (!IsCardPlace(place)) {
    PlaceContents contents;
    std::optional<ContactList> rows = pc_.Search(field, wanted);
    if (!rows) {
      contents.outcome = StoreOutcome::Failed(Text(text::kDatabaseFailed));
    } else {
      contents.contacts = std::move(*rows);
      contents.used = pc_.Count();
    }
    done(std::move(contents));
    return;
  }
  // A card book is read whole and filtered here. `used` and `freeSlots` still describe the whole
  // book, and a failed read passes on the entries it got, filtered.
  ReadBook(
      place,
      [field, wanted, done = std::move(done)](PlaceContents contents) {
        ContactList found;
        for (Contact& contact : contents.contacts)
          if (Matches(contact, field, wanted)) found.push_back(std::move(contact));
        contents.contacts = std::move(found);
        done(std::move(contents));
      },
      std::move(progress));
}

void ContactStore::Save(const Contact& contact,
                        std::function<void(StoreOutcome, Contact)> done) {
  // The contact is fitted against its own place, so an existing key is kept and the save rewrites
  // it.
  const FittedContact fitted = Fit(contact, contact.place);
  if (!fitted.problem.isEmpty()) {
    // On a refusal, `done` receives the contact as typed, not the fitted copy.
    done(StoreOutcome::Refused(fitted.problem), contact);
    return;
  }
  if (IsCardPlace(contact.place)) {
    SaveToCard(fitted, std::move(done));
    return;
  }
  Contact saved = fitted.contact;
  bool ok;
  // A stored contact is updated; otherwise Add's returned key decides success through IsStored.
  if (saved.IsStored()) {
    ok = pc_.Update(saved);
  } else {
    saved.key = pc_.Add(saved);
    ok = saved.IsStored();
  }
  // `saved` is passed on even on failure; after a failed add it carries the key Add returned.
  done(ok ? StoreOutcome{} : StoreOutcome::Failed(Text(text::kDatabaseFailed)), saved);
}

void ContactStore::SaveToCard(const FittedContact& fitted,
                              std::function<void(StoreOutcome, Contact)> done) {
  // A copy, since both lambdas capture it by value and may run after `fitted` is gone.
  const Contact contact = fitted.contact;
  if (const QString refusal = CardRefusal(contact.place); !refusal.isEmpty()) {
    done(StoreOutcome::Refused(refusal), contact);
    return;
  }
  // The name is turned into card bytes before submitting, so the card-thread lambda receives ready
  // bytes.
  const QByteArray name = ToCardText(contact.name);
  context_.cardQueue.Submit<BookAdd>(
      [contact, name](const CardLibrary& card) {
        // A stored entry is rewritten at its own slot, and `slot` is set to that key so the reply
        // keeps it. A new entry goes wherever AddBookEntry puts it.
        if (contact.IsStored()) {
          BookAdd rewrite;
          rewrite.result = WriteBookEntry(card, contact.place, contact.key, name, contact.mobile);
          rewrite.slot = contact.key;
          return rewrite;
        }
        return AddBookEntry(card, contact.place, name, contact.mobile);
      },
      [this, contact, done = std::move(done)](BookAdd add) {
        Contact saved = contact;
        // A full book is tested before the result, so it is reported as refused rather than
        // failed.
        if (add.Full()) {
          done(StoreOutcome::Refused(Text(text::kBookFull)), saved);
          return;
        }
        if (add.result != K2760_OK) {
          done(StoreOutcome::Failed(CardFailureText(add.result, contact.place)), saved);
          return;
        }
        saved.key = add.slot;
        done(StoreOutcome{}, saved);
      });
}

void ContactStore::Delete(const ContactList& contacts, std::function<void(DeleteReport)> done) {
  auto kept = std::make_shared<ContactList>();
  for (const Contact& contact : contacts)
    if (contact.IsStored()) kept->push_back(contact);
  auto report = std::make_shared<DeleteReport>();
  report->asked = static_cast<int>(kept->size());
  // Every card contact's place is checked before anything is deleted, so one refusal deletes
  // nothing, PC rows included.
  for (const Contact& contact : *kept) {
    if (const QString refusal = CardRefusal(contact.place); !refusal.isEmpty()) {
      report->outcome = StoreOutcome::Refused(refusal);
      done(*report);
      return;
    }
  }
  DeleteFrom(std::move(kept), 0, std::move(report), std::move(done));
}

void ContactStore::DeleteFrom(std::shared_ptr<ContactList> contacts, std::size_t next,
                              std::shared_ptr<DeleteReport> report,
                              std::function<void(DeleteReport)> done) {
  // PC rows go at once; the run pauses at the next card entry, which is one request.
  for (; next < contacts->size() && !IsCardPlace((*contacts)[next].place); ++next) {
    // A failed PC row keeps only the first failure's message, and the run goes on to the next
    // contact.
    if (pc_.Remove((*contacts)[next].key)) {
      ++report->deleted;
    } else if (report->outcome.Done()) {
      report->outcome = StoreOutcome::Failed(Text(text::kDatabaseFailed));
    }
  }
  if (next >= contacts->size()) {
    done(*report);
    return;
  }
  const Contact contact = (*contacts)[next];
  context_.cardQueue.Submit<int32_t>(
      [contact](const CardLibrary& card) {
        return DeleteBookEntry(card, contact.place, contact.key);
      },
      [this, contacts, next, report, contact, done = std::move(done)](int32_t result) {
        if (result == K2760_OK) {
          ++report->deleted;
        } else if (report->outcome.Done() || EndsTheRun(result)) {
          report->outcome = StoreOutcome::Failed(CardFailureText(result, contact.place));
        }
        // After a timeout or closed port, the contacts left over, PC rows too, are not touched,
        // and `deleted` counts only those before.
        if (EndsTheRun(result)) {
          done(*report);
          return;
        }
        // Any other card failure moves on to the next contact.
        DeleteFrom(contacts, next + 1, report, done);
      });
}

void ContactStore::Import(StoragePlace place, const ContactList& contacts,
                          std::function<void(ImportReport)> done, Progress progress) {
  if (IsCardPlace(place)) {
    ImportToCard(place, contacts, std::move(done), std::move(progress));
  } else {
    ImportToPc(contacts, std::move(done));
  }
}

namespace {

// Gives "name (number)", or just the one that is present: "Ann" with "12345" gives "Ann (12345)".
QString Described(const Contact& contact) {
  const QString number = MainNumber(contact);
  if (contact.name.trimmed().isEmpty()) return number;
  if (number.isEmpty()) return contact.name.trimmed();
  return QStringLiteral("%1 (%2)").arg(contact.name.trimmed(), number);
}

constexpr TwinText kAlreadyThere{"%1: already in %2", "%1: %2中已有此号码"};
constexpr TwinText kSkippedBecause{"%1: %2", "%1: %2"};
constexpr TwinText kShortenedTo{"%1: name shortened to \"%2\"", "%1: 姓名缩短为\"%2\""};

}  // namespace

void ContactStore::ImportToPc(const ContactList& contacts, std::function<void(ImportReport)> done) {
  ImportReport report;
  report.offered = static_cast<int>(contacts.size());
  const bool english = context_.settings.English();
  const QString where = Text(PlaceLabel(StoragePlace::kPc));
  // The numbers already on the PC, in comparable form. Each added number joins the set, so
  // duplicates within the import are skipped too.
  QSet<QString> known = pc_.Numbers();
  // One transaction: an import is stored whole, and 10,000 rows take one disk sync.
  if (context_.database.Execute(QStringLiteral("BEGIN IMMEDIATE")) != 0) {
    report.outcome = StoreOutcome::Failed(Text(text::kDatabaseFailed));
    done(report);
    return;
  }
  for (const Contact& incoming : contacts) {
    FittedContact fitted = Fit(incoming, StoragePlace::kPc);
    if (!fitted.problem.isEmpty()) {
      report.skipped << Pick(kSkippedBecause, english).arg(Described(incoming), fitted.problem);
      continue;
    }
    const QString number = ComparableNumber(MainNumber(incoming));
    // A contact without any number is never taken as a duplicate.
    if (!number.isEmpty() && known.contains(number)) {
      report.skipped << Pick(kAlreadyThere, english).arg(Described(incoming), where);
      continue;
    }
    Contact contact = fitted.contact;
    contact.key = kNoKey;
    // A group that names none of the four becomes Friend in the language in force.
    if (GroupOf(contact.group) == kAllGroups) {
      contact.group = Pick(GroupNames(kFriendGroup), english);
    }
    // One failed add rolls back the whole transaction and reports zero added; the skipped lines
    // gathered so far stay in the report.
    if (pc_.Add(contact) == kNoKey) {
      context_.database.Execute(QStringLiteral("ROLLBACK"));
      report.added = 0;
      report.outcome = StoreOutcome::Failed(Text(text::kDatabaseFailed));
      done(report);
      return;
    }
    ++report.added;
    if (!number.isEmpty()) known.insert(number);
  }
  // A failed commit is also rolled back, so the report never claims rows that were not kept.
  if (context_.database.Execute(QStringLiteral("COMMIT")) != 0) {
    context_.database.Execute(QStringLiteral("ROLLBACK"));
    report.added = 0;
    report.outcome = StoreOutcome::Failed(Text(text::kDatabaseFailed));
  }
  done(report);
}

void ContactStore::ImportToCard(StoragePlace place, const ContactList& contacts,
                                std::function<void(ImportReport)> done, Progress progress) {
  auto report = std::make_shared<ImportReport>();
  report->offered = static_cast<int>(contacts.size());
  if (const QString refusal = CardRefusal(place); !refusal.isEmpty()) {
    report->outcome = StoreOutcome::Refused(refusal);
    done(*report);
    return;
  }
  const bool english = context_.settings.English();
  auto fitted = std::make_shared<std::vector<FittedContact>>();
  // Every contact is fitted before the book is read. Skips and name notes are therefore gathered
  // even if the read later fails.
  for (const Contact& incoming : contacts) {
    FittedContact one = Fit(incoming, place);
    if (!one.problem.isEmpty()) {
      report->skipped << Pick(kSkippedBecause, english).arg(Described(incoming), one.problem);
      continue;
    }
    if (one.nameShortened) {
      report->notes << Pick(kShortenedTo, english).arg(Described(incoming), one.contact.name);
    }
    fitted->push_back(std::move(one));
  }
  ReadBook(
      place,
      [this, place, english, report, fitted, done = std::move(done)](PlaceContents book) {
        // When the read fails, nothing is written: the name notes are cleared, while the skipped
        // lines stay.
        if (!book.outcome.Done()) {
          report->outcome = book.outcome;
          report->notes.clear();
          done(*report);
          return;
        }
        const QString where = Text(PlaceLabel(place));
        QSet<QString> known;
        // Entry numbers go in through ComparableNumber, while each fitted contact's number is
        // looked up as it stands.
        for (const Contact& entry : book.contacts) known.insert(ComparableNumber(entry.mobile));
        auto planned = std::make_shared<ContactList>();
        // Indexes freeSlots, so new contacts take the book's free slots in order.
        std::size_t nextFree = 0;
        for (const FittedContact& one : *fitted) {
          Contact contact = one.contact;
          if (known.contains(contact.mobile)) {
            report->skipped << Pick(kAlreadyThere, english).arg(Described(contact), where);
            continue;
          }
          // Once the slots run out, each later contact is skipped as the book being full. A
          // duplicate is still reported as a duplicate, because that check comes first.
          if (nextFree >= book.freeSlots.size()) {
            report->skipped << Pick(kSkippedBecause, english)
                                   .arg(Described(contact), Text(text::kBookFull));
            continue;
          }
          contact.key = book.freeSlots[nextFree++];
          // Taken into the set so that a later contact in the same import with this number is
          // skipped.
          known.insert(contact.mobile);
          planned->push_back(std::move(contact));
        }
        if (planned->empty()) {
          report->notes.clear();
          // The outcome becomes a refusal only when the book had no free slot and some contact
          // passed Fit, even if all of those were duplicates. Otherwise the report stays kDone,
          // with its skips.
          if (nextFree == 0 && book.freeSlots.empty() && !fitted->empty()) {
            report->outcome = StoreOutcome::Refused(Text(text::kBookFull));
          }
          done(*report);
          return;
        }
        // All the writes go in one card request, which stops at the first failing write and
        // returns how many went before it with that result.
        context_.cardQueue.Submit<std::pair<int, int32_t>>(
            [planned](const CardLibrary& card) {
              int written = 0;
              for (const Contact& contact : *planned) {
                const int32_t result = WriteBookEntry(card, contact.place, contact.key,
                                                      ToCardText(contact.name), contact.mobile);
                if (result != K2760_OK) return std::make_pair(written, result);
                ++written;
              }
              return std::make_pair(written, int32_t{K2760_OK});
            },
            [this, place, planned, report, done](std::pair<int, int32_t> written) {
              // `added` counts the entries written even when a write failed. Example: of five
              // planned, the third fails, so two are added and the last three are listed as
              // skipped with the failure's message.
              report->added = written.first;
              if (written.second != K2760_OK) {
                report->outcome = StoreOutcome::Failed(CardFailureText(written.second, place));
                const bool english = context_.settings.English();
                for (std::size_t i = static_cast<std::size_t>(written.first); i < planned->size();
                     ++i) {
                  report->skipped << Pick(kSkippedBecause, english)
                                         .arg(Described((*planned)[i]), report->outcome.message);
                }
              }
              done(*report);
            });
      },
      std::move(progress));
}

}  // namespace k2760
