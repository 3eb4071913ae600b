// The contact store over a temporary database and a scripted card with both phonebooks: each
// operation acts on the contact's own place and key, card books are read whole, a full book or a
// card that cannot be read says which.
#include "contacts/contact_store.h"

#include "contacts/contact_groups.h"
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace k2760 {
namespace {

constexpr int32_t kUimSelector = 1;

// Both phonebooks as the card keeps them, answering the four phonebook exports. `failAt` makes
// the command on that slot (or the n-th delete) fail with `failure`.
struct FakeBooks {
  std::array<std::array<PbEntry, kBookSlots>, 2> books{};  // [0] card memory, [1] UIM
  // Each card call appends "read", "write" or "delete" with its book and slot, and Count matches
  // these by prefix, so a test can count the calls made on one book.
  std::vector<std::string> commands;
  // Compared with the slot of every read and write; -1 matches none, because slots start at 0.
  int failAtSlot = -1;
  // Compared with the running delete counter rather than a slot, so 2 fails the third delete
  // whatever its slot.
  int failAtDelete = -1;
  int32_t failure = K2760_TIMEOUT;
  // Counts every delete attempt, the failing one included.
  int deletes = 0;

  // Every slot of both books starts with the number "EMPTY", the marker that the first-free query
  // looks for.
  FakeBooks() {
    for (auto& book : books)
      for (int slot = 0; slot < kBookSlots; ++slot) Set(book, slot, "EMPTY", "");
  }
  // The entry also records its own slot in index, which is where the write hook takes its slot
  // from; snprintf cuts over-long text to the field and always ends it with a terminator.
  static void Set(std::array<PbEntry, kBookSlots>& book, int slot, const char* number,
                  const char* name) {
    book[slot].index = slot;
    std::snprintf(book[slot].number, sizeof book[slot].number, "%s", number);
    std::snprintf(book[slot].name, sizeof book[slot].name, "%s", name);
  }
  void Put(StoragePlace place, int slot, const char* number, const char* name) {
    Set(Book(place), slot, number, name);
  }
  // Only kUim selects [1]; every other place, kPc included, falls to the card-memory book.
  std::array<PbEntry, kBookSlots>& Book(StoragePlace place) {
    return books[place == StoragePlace::kUim ? 1 : 0];
  }
  std::string Number(StoragePlace place, int slot) { return Book(place)[slot].number; }
  std::string Name(StoragePlace place, int slot) { return Book(place)[slot].name; }
  // rfind(prefix, 0) == 0 is a starts-with test, so "delete 1 1" would also count deletes of slots
  // 10-19 and 100-199.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& command : commands) n += command.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

// The four phonebook hooks are lambdas that hold fake by reference, so the FakeBooks must outlive
// the returned library.
CardLibrary FakeLibrary(FakeBooks& fake) {
  CardLibrary card;
  card.At_RDPB = [&fake](int32_t book, int32_t index, PbEntry* entry) -> int32_t {
    // The call is logged before the failure check, so a failing read still shows in commands and
    // counts.
    fake.commands.push_back("read " + std::to_string(book) + " " + std::to_string(index));
    // On failure the entry is left unwritten.
    if (index == fake.failAtSlot) return fake.failure;
    *entry = fake.books[book != 0 ? 1 : 0][index];
    return K2760_OK;
  };
  card.At_WRPB = [&fake](int32_t book, const PbEntry* entry) -> int32_t {
    // The slot comes from entry->index, so the written PbEntry must carry its target slot.
    fake.commands.push_back("write " + std::to_string(book) + " " + std::to_string(entry->index));
    if (entry->index == fake.failAtSlot) return fake.failure;
    fake.books[book != 0 ? 1 : 0][entry->index] = *entry;
    return K2760_OK;
  };
  card.At_DelPbRecord = [&fake](int32_t book, int32_t index) -> int32_t {
    fake.commands.push_back("delete " + std::to_string(book) + " " + std::to_string(index));
    // The post-increment compares 0 on the first call and keeps counting after a failure, so
    // failAtDelete = 2 fails only the third delete.
    if (fake.deletes++ == fake.failAtDelete) return fake.failure;
    FakeBooks::Set(fake.books[book != 0 ? 1 : 0], index, "EMPTY", "");
    return K2760_OK;
  };
  // As the library does it: read from slot 0 until a free one.
  card.At_QryFirstFreePb = [&fake, &card](int32_t book, int32_t* index) -> int32_t {
    // Every scanned slot goes through the logged, failable read, so a book whose first free slot
    // is n costs n+1 reads, and a failure on any earlier slot ends the scan with that code.
    for (int slot = 0; slot < kBookSlots; ++slot) {
      PbEntry entry{};
      const int32_t result = card.At_RDPB(book, slot, &entry);
      if (result != K2760_OK) return result;
      // Only the first five characters are compared and case is ignored, so "empty" also marks a
      // free slot.
      if (qstrnicmp(entry.number, "EMPTY", 5) == 0) {
        *index = slot;
        return K2760_OK;
      }
    }
    *index = -1;
    return K2760_OK;
  };
  return card;
}

// Name and group are taken as UTF-8 and the mobile as Latin-1; every other field keeps Contact's
// default.
Contact PcContact(const char* name, const char* mobile, const char* group = "Friend") {
  Contact c;
  c.name = QString::fromUtf8(name);
  c.mobile = QString::fromLatin1(mobile);
  c.group = QString::fromUtf8(group);
  return c;
}

// The members are built in declaration order, fake_ then card_ then app_ then store_, each from
// the one before, so they must stay in this order.
class ContactStoreTest : public ::testing::Test {
 protected:
  // A ready modem lets card operations through unless a test changes modemState.
  void SetUp() override {
    ASSERT_TRUE(app_.OpenDatabase());
    app_.settings.language = 1;
    app_.state.modemState = kModemReady;
  }

  // Expects store_.Load to call its callback before returning; if it does not, the EXPECT fails
  // and empty contents come back.
  PlaceContents Load(StoragePlace place, int group = kAllGroups) {
    std::optional<PlaceContents> contents;
    store_.Load(place, group, [&](PlaceContents c) { contents = std::move(c); });
    EXPECT_TRUE(contents.has_value());
    return contents.value_or(PlaceContents{});
  }
  // Same pattern as Load: the outcome and the saved contact must be delivered before Save returns.
  std::pair<StoreOutcome, Contact> Save(const Contact& contact) {
    std::optional<std::pair<StoreOutcome, Contact>> result;
    store_.Save(contact, [&](StoreOutcome o, Contact c) { result.emplace(o, c); });
    EXPECT_TRUE(result.has_value());
    return result.value_or(std::pair<StoreOutcome, Contact>{});
  }
  // The report must be delivered before Delete returns; otherwise a default DeleteReport comes
  // back.
  DeleteReport Delete(const ContactList& contacts) {
    std::optional<DeleteReport> report;
    store_.Delete(contacts, [&](DeleteReport r) { report = r; });
    EXPECT_TRUE(report.has_value());
    return report.value_or(DeleteReport{});
  }
  ImportReport Import(StoragePlace place, const ContactList& contacts) {
    std::optional<ImportReport> report;
    store_.Import(place, contacts, [&](ImportReport r) { report = r; });
    EXPECT_TRUE(report.has_value());
    return report.value_or(ImportReport{});
  }
  // Returns the key the store gave the new PC contact.
  int AddPc(const char* name, const char* mobile, const char* group = "Friend") {
    return Save(PcContact(name, mobile, group)).second.key;
  }

  FakeBooks fake_;
  CardLibrary card_ = FakeLibrary(fake_);
  testing::LogicContext app_{card_};
  ContactStore store_{app_.context};
};

TEST_F(ContactStoreTest, PcKeysAreGivenInsideTheInsertUnderTwoWriters) {
  constexpr int kEach = 150;
  const QString path = app_.dir.filePath(QStringLiteral("k2760.db"));
  // Each thread opens its own Database connection on the same file; an ASSERT inside the lambda
  // ends only that writer.
  auto writer = [&path](int id, std::vector<int>* keys) {
    Database database;
    ASSERT_EQ(database.Open(path), 0);
    PcContacts pc(database);
    for (int i = 0; i < kEach; ++i) {
      Contact c;
      c.name = QStringLiteral("w%1-%2").arg(id).arg(i);
      // Writer 2 at i = 7 gets 13800002007; with i below 1000 no two contacts share a number.
      c.mobile = QString::number(13800000000LL + id * 1000 + i);
      keys->push_back(pc.Add(c));
    }
  };
  std::vector<int> first, second;
  std::thread a(writer, 1, &first), b(writer, 2, &second);
  a.join();
  b.join();
  // A union of 300 distinct keys means no key repeated, within a writer or across the two.
  std::set<int> keys(first.begin(), first.end());
  keys.insert(second.begin(), second.end());
  EXPECT_EQ(keys.size(), 2u * kEach) << "every add got a key of its own";
  EXPECT_EQ(keys.count(kNoKey), 0u);
  // The fixture's own connection must see all 300 rows.
  EXPECT_EQ(store_.Pc().Count(), 2 * kEach);

  // A change by one window's key changes that row only.
  Contact changed = PcContact("Changed", "10086");
  // The key of writer 1's first contact; exactly one row may carry the new name afterwards.
  changed.key = first.front();
  EXPECT_TRUE(Save(changed).first.Done());
  const ContactList all = Load(StoragePlace::kPc).contacts;
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Contact& c) { return c.name == QStringLiteral("Changed"); }), 1);
}

TEST_F(ContactStoreTest, PcGroupListsMatchBothLanguagesAndSearchTakesPercentLiterally) {
  AddPc("Li Lei", "13800138000", "Friend");
  AddPc("Han Meimei", "13900139000", "\xe6\x9c\x8b\xe5\x8f\x8b");  // 朋友
  AddPc("100% Pure", "10086", "Colleague");
  AddPc("Under_score", "10010", "Other");
  // The Friend filter must match both the English and the Chinese group name, giving 2 rows.
  EXPECT_EQ(Load(StoragePlace::kPc, kFriendGroup).contacts.size(), 2u);
  EXPECT_EQ(Load(StoragePlace::kPc, kColleagueGroup).contacts.size(), 1u);
  // used counts every row of the place, 4 here, whatever group filter was given.
  EXPECT_EQ(Load(StoragePlace::kPc, kFriendGroup).used, 4) << "the fill count counts the place";

  // Each keyword maps to the names expected, in insertion order: "%" and "_" must match only names
  // that contain those characters, and "'" must match nothing without breaking the query.
  const std::pair<const char*, std::vector<QString>> searches[] = {
      {"%", {QStringLiteral("100% Pure")}},
      {"_", {QStringLiteral("Under_score")}},
      {"0%", {QStringLiteral("100% Pure")}},
      {"e", {QStringLiteral("Li Lei"), QStringLiteral("Han Meimei"), QStringLiteral("100% Pure"),
             QStringLiteral("Under_score")}},
      {"'", {}},
  };
  for (const auto& [keyword, names] : searches) {
    // An empty optional stands for a failed query, which is not the same as an empty list.
    std::optional<ContactList> found = store_.Pc().Search(SearchField::kName, QString::fromLatin1(keyword));
    ASSERT_TRUE(found.has_value());
    std::vector<QString> got;
    for (const Contact& c : *found) got.push_back(c.name);
    EXPECT_EQ(got, names) << keyword;
  }
  std::optional<ContactList> byPhone = store_.Pc().Search(SearchField::kPhone, QStringLiteral("13"));
  ASSERT_TRUE(byPhone.has_value());
  // Only the two numbers containing "13" match; 10086 and 10010 do not.
  EXPECT_EQ(byPhone->size(), 2u) << "the digits anywhere in the number";
}

TEST_F(ContactStoreTest, CopyIntoABookWithOccupiedSlotsLandsInTheFirstFreeSlot) {
  fake_.Put(StoragePlace::kUim, 0, "10086", "Service");
  fake_.Put(StoragePlace::kUim, 1, "10010", "Other");
  fake_.Put(StoragePlace::kUim, 3, "13700137000", "Later");
  // A by-value copy of the whole book, kept for the byte comparison after the save.
  const auto before = fake_.Book(StoragePlace::kUim);
  Contact copy = PcContact("Li Lei", "138-0013-8000");
  copy.key = 7;  // its PC key: not a slot
  copy.place = StoragePlace::kUim;
  // Fit turns the PC contact into one for the UIM book; the dashes are gone once it is stored, as
  // the check for "13800138000" shows.
  const FittedContact fitted = store_.Fit(copy, StoragePlace::kUim);
  Contact target = fitted.contact;
  // Clearing the key keeps the PC key 7 from being taken as a slot, so the save has to find a free
  // one.
  target.key = kNoKey;
  const auto [outcome, saved] = Save(target);
  ASSERT_TRUE(outcome.Done()) << outcome.message.toStdString();
  // Slots 0, 1 and 3 are taken, so the first slot still marked EMPTY is 2.
  EXPECT_EQ(saved.key, 2);
  EXPECT_EQ(fake_.Number(StoragePlace::kUim, 2), "13800138000");
  for (int slot : {0, 1, 3}) {
    // memcmp compares the whole PbEntry, bytes after the terminators included, so the neighbours
    // must stay untouched rather than be rewritten with equal text.
    EXPECT_EQ(std::memcmp(&fake_.Book(StoragePlace::kUim)[slot], &before[slot], sizeof(PbEntry)), 0) << slot;
  }
  EXPECT_EQ(fake_.Number(StoragePlace::kCard, 2), "EMPTY") << "the other book is not touched";
}

TEST_F(ContactStoreTest, ChangeAndDeleteActOnTheRowsOwnPlaceAndKey) {
  const int pcKey = AddPc("On PC", "13800138000");
  // A fresh database gives the first PC key 1, the same number as the UIM and card slots used
  // here, so acting on the wrong place would hit a real row.
  ASSERT_EQ(pcKey, 1);
  fake_.Put(StoragePlace::kUim, 1, "13900139000", "On UIM");
  fake_.Put(StoragePlace::kCard, 1, "13700137000", "On Card");

  Contact uim;
  uim.place = StoragePlace::kUim;
  uim.key = 1;
  uim.name = QStringLiteral("Renamed");
  uim.mobile = QStringLiteral("13900139000");
  // Place kUim with key 1 must rewrite UIM slot 1 only.
  ASSERT_TRUE(Save(uim).first.Done());
  EXPECT_EQ(fake_.Name(StoragePlace::kUim, 1), "Renamed");
  EXPECT_EQ(fake_.Name(StoragePlace::kCard, 1), "On Card");
  EXPECT_EQ(Load(StoragePlace::kPc).contacts.at(0).name, QStringLiteral("On PC"));

  const DeleteReport report = Delete({uim});
  EXPECT_EQ(report.deleted, 1);
  EXPECT_EQ(fake_.Number(StoragePlace::kUim, 1), "EMPTY");
  EXPECT_EQ(fake_.Number(StoragePlace::kCard, 1), "13700137000");
  EXPECT_EQ(Load(StoragePlace::kPc).contacts.size(), 1u);
  // The fake logs UIM as book 1, so exactly one delete of UIM slot 1 was sent.
  EXPECT_EQ(fake_.Count("delete 1 1"), 1);
}

TEST_F(ContactStoreTest, RowWithoutAKeyIsNeverDeletedOrChanged) {
  fake_.Put(StoragePlace::kUim, 0, "10086", "Service");
  // The key stays at its default, so the row names no slot.
  Contact noRecord;
  noRecord.place = StoragePlace::kUim;
  noRecord.name = QStringLiteral("No Record");
  const DeleteReport report = Delete({noRecord});
  // A row without a key is not even counted as asked.
  EXPECT_EQ(report.asked, 0);
  EXPECT_EQ(fake_.Count("delete"), 0);
  EXPECT_EQ(fake_.Number(StoragePlace::kUim, 0), "10086");
}

TEST_F(ContactStoreTest, CardBookIsReadWholeInStretchesWithProgress) {
  fake_.Put(StoragePlace::kCard, 0, "10086", "First");
  fake_.Put(StoragePlace::kCard, 249, "10010", "Last");
  // A lowercase marker must still count as a free slot.
  fake_.Put(StoragePlace::kCard, 7, "empty", "");  // free in any case
  std::vector<int> progress;
  std::optional<PlaceContents> contents;
  // The fourth argument receives progress as (slots read, total slots).
  store_.Load(StoragePlace::kCard, kAllGroups, [&](PlaceContents c) { contents = std::move(c); },
              [&](int read, int total) {
                EXPECT_EQ(total, kBookSlots);
                progress.push_back(read);
              });
  ASSERT_TRUE(contents.has_value());
  ASSERT_TRUE(contents->outcome.Done());
  // Only slots 0 and 249 hold numbers, so kBookSlots is at least 250.
  ASSERT_EQ(contents->contacts.size(), 2u);
  // Contacts come back in slot order, and each one's key is its slot.
  EXPECT_EQ(contents->contacts[1].key, 249);
  EXPECT_EQ(contents->contacts[1].place, StoragePlace::kCard);
  EXPECT_EQ(contents->used, 2);
  // More than two reports means the book was read in several stretches, the last one reporting all
  // slots.
  EXPECT_GT(progress.size(), 2u);
  EXPECT_EQ(progress.back(), kBookSlots);
  // Every slot of book 0 is read exactly once.
  EXPECT_EQ(fake_.Count("read 0"), kBookSlots);
}

TEST_F(ContactStoreTest, BookThatCannotBeReadSaysWhyInsteadOfNoRecord) {
  fake_.Put(StoragePlace::kUim, 3, "10086", "Service");
  // PIN and PUK both give the same refusal, for Load and for Save alike.
  for (ModemStateValue locked : {kModemPinNeeded, kModemPukNeeded}) {
    app_.state.modemState = locked;
    const PlaceContents contents = Load(StoragePlace::kUim);
    EXPECT_EQ(contents.outcome.kind, StoreOutcome::Kind::kRefused);
    EXPECT_EQ(contents.outcome.message, QStringLiteral("PIN locked.Please open PIN first!"));
    Contact target = PcContact("Li Lei", "13800138000");
    target.place = StoragePlace::kUim;
    EXPECT_EQ(Save(target).first.message, QStringLiteral("PIN locked.Please open PIN first!"))
        << "as a copy target too";
  }
  // A locked card must be refused before any command reaches it.
  EXPECT_TRUE(fake_.commands.empty()) << "nothing was sent to the card";

  app_.state.modemState = kModemOnline;
  // While online, the card book is refused with the disconnect message.
  EXPECT_EQ(Load(StoragePlace::kCard).outcome.message, QStringLiteral("Please disconnect to the internet first!"));

  app_.state.modemState = kModemReady;
  // Each failure code must give a kFailed outcome whose message contains these words; the first
  // read fails, so no contacts come back.
  const std::pair<int32_t, const char*> failures[] = {
      {K2760_TIMEOUT, "did not answer"}, {K2760_PORT_CLOSED, "not connected"}, {K2760_CARD_ERROR, "refused"}};
  for (const auto& [failure, words] : failures) {
    fake_.failAtSlot = 0;
    fake_.failure = failure;
    const PlaceContents contents = Load(StoragePlace::kUim);
    EXPECT_EQ(contents.outcome.kind, StoreOutcome::Kind::kFailed);
    EXPECT_TRUE(contents.outcome.message.contains(QLatin1String(words))) << contents.outcome.message.toStdString();
    EXPECT_TRUE(contents.contacts.empty());
  }
}

TEST_F(ContactStoreTest, FullOnlyWhenTheBookIsFull) {
  // Every slot holds a number, so the first-free scan answers -1.
  for (int slot = 0; slot < kBookSlots; ++slot) fake_.Put(StoragePlace::kCard, slot, "10086", "x");
  Contact target = PcContact("Li Lei", "13800138000");
  target.place = StoragePlace::kCard;
  EXPECT_EQ(Save(target).first.message,
            QStringLiteral("This telephone directory is full,please choose another one!"));

  // Slot 100 is free, but the read of slot 50 fails first, so a timeout is reported instead of
  // "full" and nothing is written.
  fake_.Put(StoragePlace::kCard, 100, "EMPTY", "");
  fake_.failAtSlot = 50;
  fake_.failure = K2760_TIMEOUT;
  const StoreOutcome timedOut = Save(target).first;
  EXPECT_EQ(timedOut.kind, StoreOutcome::Kind::kFailed);
  EXPECT_TRUE(timedOut.message.contains(QLatin1String("did not answer"))) << timedOut.message.toStdString();
  EXPECT_EQ(fake_.Count("write"), 0);
}

TEST_F(ContactStoreTest, CardEntriesAreCheckedNotCut) {
  // 21 digits, one more than the limit the message names.
  Contact target = PcContact("Li Lei", "123456789012345678901");
  target.place = StoragePlace::kUim;
  const StoreOutcome outcome = Save(target).first;
  EXPECT_EQ(outcome.kind, StoreOutcome::Kind::kRefused);
  EXPECT_TRUE(outcome.message.contains(QLatin1String("longer than 20")));
  target.mobile = QStringLiteral("13800138000");
  // The emoji name is refused rather than shortened, and neither case sends a command.
  target.name = QStringLiteral(u"Smile \U0001F600");
  EXPECT_EQ(Save(target).first.kind, StoreOutcome::Kind::kRefused);
  EXPECT_TRUE(fake_.commands.empty());
}

TEST_F(ContactStoreTest, DeleteAllStopsAtTheFirstTimeoutAndCountsWhatWent) {
  ContactList rows;
  for (int slot = 0; slot < 5; ++slot) {
    fake_.Put(StoragePlace::kUim, slot, "10086", "x");
    Contact c;
    c.place = StoragePlace::kUim;
    c.key = slot;
    rows.push_back(c);
  }
  // The third delete, slot 2, fails with a closed port.
  fake_.failAtDelete = 2;
  fake_.failure = K2760_PORT_CLOSED;
  const DeleteReport report = Delete(rows);
  EXPECT_EQ(report.asked, 5);
  EXPECT_EQ(report.deleted, 2);
  EXPECT_EQ(report.outcome.kind, StoreOutcome::Kind::kFailed);
  // Two deletes succeeded and the failing third was the last one sent, so slots 3 and 4 keep their
  // numbers.
  EXPECT_EQ(fake_.Count("delete"), 3) << "nothing more is sent after the card is gone";
  EXPECT_EQ(fake_.Number(StoragePlace::kUim, 3), "10086");
}

TEST_F(ContactStoreTest, ImportToThePcTwiceAddsNothingTheSecondTime) {
  // Stored with spaces; the incoming "13800138000" must still count as the same number.
  AddPc("Already", "138 0013 8000");
  const ContactList incoming = {PcContact("Li Lei", "13800138000"), PcContact("Han", "13900139000"),
                                PcContact("Han Again", "139-0013-9000"), PcContact("", "")};
  const ImportReport first = Import(StoragePlace::kPc, incoming);
  EXPECT_EQ(first.added, 1);
  // Skipped are the duplicate of the stored number, "Han Again" (the same digits as "Han" once the
  // dashes go) and the empty contact, so only "Han" is added.
  EXPECT_EQ(first.skipped.size(), 3u);
  const ImportReport second = Import(StoragePlace::kPc, incoming);
  // A second run finds every number already stored.
  EXPECT_EQ(second.added, 0);
  EXPECT_EQ(store_.Pc().Count(), 2);
}

TEST_F(ContactStoreTest, ImportToACardBookReadsItOnceAndFillsFreeSlotsInOrder) {
  fake_.Put(StoragePlace::kUim, 0, "10086", "Service");
  fake_.Put(StoragePlace::kUim, 2, "10010", "Other");
  ContactList incoming;
  for (int i = 0; i < 4; ++i) incoming.push_back(PcContact("P", QByteArray::number(13800000000LL + i).constData()));
  // 10086 is already in UIM slot 0, so this one is skipped.
  incoming.push_back(PcContact("Dup", "10086"));
  // Too long for the card, so it is shortened and reported in notes rather than refused.
  incoming.push_back(PcContact("欧阳小明同学你好", "13900000000"));
  const ImportReport report = Import(StoragePlace::kUim, incoming);
  EXPECT_EQ(report.added, 5);
  EXPECT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.notes.size(), 1u) << "the shortened name is reported";
  // Exactly kBookSlots reads of book 1: the book is read once whole, and the free slots are taken
  // from that reading instead of one first-free scan per contact.
  EXPECT_EQ(fake_.Count("read 1"), kBookSlots) << "the book is read once";
  // Slots 0 and 2 are taken, so five contacts fill 1, 3, 4, 5 and 6 in order.
  const int expectedSlots[] = {1, 3, 4, 5, 6};
  for (int slot : expectedSlots) EXPECT_NE(fake_.Number(StoragePlace::kUim, slot), "EMPTY") << slot;
  EXPECT_EQ(fake_.Number(StoragePlace::kUim, 0), "10086");
  EXPECT_EQ(fake_.Number(StoragePlace::kUim, 2), "10010");
}

TEST_F(ContactStoreTest, ImportIntoAFullBookChangesNothing) {
  for (int slot = 0; slot < kBookSlots; ++slot) fake_.Put(StoragePlace::kCard, slot, "10086", "x");
  const ImportReport report = Import(StoragePlace::kCard, {PcContact("Li Lei", "13800138000")});
  EXPECT_EQ(report.added, 0);
  // A full book refuses the whole import and no write is sent.
  EXPECT_EQ(report.outcome.kind, StoreOutcome::Kind::kRefused);
  EXPECT_EQ(fake_.Count("write"), 0);
}

}  // namespace
}  // namespace k2760
