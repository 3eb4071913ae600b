// The names the mailboxes show: PC contacts with every look-up, UIM names from one read of the
// UIM phonebook per run, done in steps on the card thread and read again after a change. Looking
// names up never asks the card.
#include "contacts/number_lookup.h"
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace k2760 {
namespace {

// The UIM entries sit at indices 3, 7 and 9, and every other index reads back as "EMPTY". A PC
// contact is also given 10086, which index 9 uses too, so the tests can show which source wins.
// Any search command is counted and fails, so a single search shows up as a non-zero count.
class MailboxNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.OpenDatabase());
    app_.state.modemState = kModemReady;
    app_.settings.areaCode = QStringLiteral("010");
    uim_[3] = {"13800138000", "Alice"};
    uim_[7] = {"62345678", "\xd5\xc5\xc8\xfd"};  // 张三 in GBK
    uim_[9] = {"10086", "Card name"};
    // Clears the entry before filling it, so an empty slot carries no name.
    library_.At_RDPB = [this](int32_t book, int32_t index, PbEntry* entry) -> int32_t {
      EXPECT_NE(book, 0) << "the UIM phonebook";
      ++reads_;
      *entry = PbEntry{};
      entry->index = index;
      const auto found = uim_.find(index);
      std::strcpy(entry->number, found == uim_.end() ? "EMPTY" : found->second.first);
      if (found != uim_.end()) std::strcpy(entry->name, found->second.second);
      return K2760_OK;
    };
    library_.At_QRYPB = [this](int32_t*, const char*, PbEntry*) -> int32_t {
      ++searches_;
      return K2760_CARD_ERROR;
    };
    ASSERT_EQ(
        app_.database.Execute("INSERT INTO Wab(iSqn,cName,cMobiTel) VALUES (1,'PC name','10086')"),
        0);
  }
  // Ten seconds is enough for the timer steps to read every phonebook entry, as the read count
  // reaching K2760_PHONEBOOK_ENTRIES shows.
  void ReadThrough() { app_.clock.Advance(10'000); }

  std::map<int, std::pair<const char*, const char*>> uim_;
  int reads_ = 0;
  int searches_ = 0;
  CardLibrary library_;
  testing::LogicContext app_{library_};
  NumberLookup lookup_{app_.context};
};

// NameTable returns a lookup fixed when it is called, so it must be fetched again after the read
// finishes to see UIM names. The watcher fires once, when the read completes. With area code 010
// set, the typed "010-6234 5678" matches the stored 62345678. For 10086 the PC name wins over the
// card's.
TEST_F(MailboxNamesTest, UimPhonebookIsReadOnceInStepsAndPcNamesComeFirst) {
  int changes = 0;
  lookup_.WatchNames([&] { ++changes; });
  auto names = lookup_.NameTable();
  EXPECT_LT(reads_, K2760_PHONEBOOK_ENTRIES) << "the first step only; the rest come on timer steps";
  EXPECT_EQ(names(QStringLiteral("10086")), QStringLiteral("PC name"));
  EXPECT_EQ(names(QStringLiteral("13800138000")), QString()) << "not read yet";
  ReadThrough();
  EXPECT_EQ(reads_, K2760_PHONEBOOK_ENTRIES);
  EXPECT_EQ(changes, 1);
  names = lookup_.NameTable();
  EXPECT_EQ(names(QStringLiteral("13800138000")), QStringLiteral("Alice"));
  EXPECT_EQ(names(QStringLiteral("010-6234 5678")), QStringLiteral("张三"));
  EXPECT_EQ(names(QStringLiteral("10086")), QStringLiteral("PC name"));
  EXPECT_EQ(names(QStringLiteral("13900000000")), QString());
  for (int i = 0; i < 100; ++i) lookup_.NameTable()(QStringLiteral("13800138000"));
  ReadThrough();
  EXPECT_EQ(reads_, K2760_PHONEBOOK_ENTRIES) << "read once per run";
  EXPECT_EQ(searches_, 0) << "no card command per number";
}

// Refresh starts a full second read, so the read count doubles and the changed name shows.
TEST_F(MailboxNamesTest, RefreshReadsThePhonebookAgain) {
  lookup_.NameTable();
  ReadThrough();
  uim_[3] = {"13800138000", "Alice B"};
  lookup_.Refresh();
  ReadThrough();
  EXPECT_EQ(reads_, 2 * K2760_PHONEBOOK_ENTRIES);
  EXPECT_EQ(lookup_.NameTable()(QStringLiteral("13800138000")), QStringLiteral("Alice B"));
}

// While online, PC names are still answered but the card is not read. The next NameTable call
// after the card is ready starts the read.
TEST_F(MailboxNamesTest, CardThatCannotBeAskedIsReadWhenItCan) {
  app_.state.modemState = kModemOnline;
  EXPECT_EQ(lookup_.NameTable()(QStringLiteral("10086")), QStringLiteral("PC name"));
  ReadThrough();
  EXPECT_EQ(reads_, 0);
  app_.state.modemState = kModemReady;
  lookup_.NameTable();
  ReadThrough();
  EXPECT_EQ(lookup_.NameTable()(QStringLiteral("13800138000")), QStringLiteral("Alice"));
}

}  // namespace
}  // namespace k2760
