// The Contact page's state without its widgets: a listing overtaken by a newer one is dropped,
// a search without a keyword changes nothing, the save-number forms want a number, the list's
// links to the composer and the call page respect the card's state, and picked recipients
// already listed are left out.
#include "contacts/contact_browser.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/feature_links.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>

namespace k2760 {
namespace {

// Keeps every request until the test lets the card answer.
class HeldCardQueue final : public CardQueue {
 public:
  // Post only stores the request. RunAll then runs the held requests in order, each work against
  // the card followed by its done callback. The loop checks for emptiness again after each one, so
  // anything posted during a run is also handled in the same RunAll.
  explicit HeldCardQueue(const CardLibrary& card) : card_(card) {}
  void RunAll() {
    while (!held_.empty()) {
      // The request is moved out and popped before it runs, so anything it posts joins the back of
      // a deque whose front is already gone.
      auto [work, done] = std::move(held_.front());
      held_.pop_front();
      work(card_);
      // A request can be posted without a done callback.
      if (done) done();
    }
  }

 protected:
  void Post(Work work, std::function<void()> done) override {
    held_.emplace_back(std::move(work), std::move(done));
  }

 private:
  const CardLibrary& card_;
  std::deque<std::pair<Work, std::function<void()>>> held_;
};

// Only the numbers are kept, and the name argument is ignored.
struct RecordingComposer final : ComposerRecipients {
  void AddRecipient(const QString& number, const QString&) override { numbers << number; }
  QStringList numbers;
};

class ContactBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.OpenDatabase());
    app_.settings.language = 1;
    app_.state.modemState = kModemReady;
    // The stubbed read returns "10086"/"On Card" for index 0 and "EMPTY" with no name for every
    // other index. That is why a finished UIM read lists one contact, shown as "1 / 250". snprintf
    // is bounded by each field's size.
    card_.At_RDPB = [](int32_t, int32_t index, PbEntry* entry) {
      entry->index = index;
      std::snprintf(entry->number, sizeof entry->number, "%s", index == 0 ? "10086" : "EMPTY");
      std::snprintf(entry->name, sizeof entry->name, "%s", index == 0 ? "On Card" : "");
      return int32_t{K2760_OK};
    };
    links_.composer = &composer_;
    Contact c;
    c.name = QStringLiteral("On PC");
    c.mobile = QStringLiteral("13800138000");
    ASSERT_NE(store_.Pc().Add(c), kNoKey);
  }
  QStringList Names() {
    QStringList names;
    for (const Contact& c : browser_.Model().Contacts()) names << c.name;
    return names;
  }

  CardLibrary card_;
  // The held queue keeps card reads pending until a test calls RunAll, so the state while a read
  // is under way can be observed.
  testing::BasicLogicContext<HeldCardQueue> app_{card_};
  ContactStore store_{app_.context};
  FeatureLinks links_;
  RecordingComposer composer_;
  int stored_ = 0;
  // stored_ counts the browser's store callback, and a save that is refused must leave it at 0.
  ContactBrowser browser_{app_.context, links_, store_, [this] { ++stored_; }};
};

// The UIM read is still pending when the PC place is shown, and the PC list appears at once. When
// the held read finishes later, its rows are dropped because a newer listing has taken over.
TEST_F(ContactBrowserTest, ABookReadOvertakenByAnotherPlaceIsDropped) {
  browser_.ShowPlace(StoragePlace::kUim);
  EXPECT_TRUE(browser_.Busy());
  EXPECT_EQ(browser_.StatusText(), QStringLiteral("Reading UIM Card: 0 / 250"));
  browser_.ShowPlace(StoragePlace::kPc);
  EXPECT_EQ(Names(), QStringList{"On PC"});
  app_.queue.RunAll();
  EXPECT_EQ(browser_.Place(), StoragePlace::kPc);
  EXPECT_EQ(Names(), QStringList{"On PC"}) << "a card row never enters the PC list";
  EXPECT_EQ(browser_.StatusText(), QStringLiteral("PC: 1"));

  browser_.ShowPlace(StoragePlace::kUim);
  app_.queue.RunAll();
  EXPECT_EQ(Names(), QStringList{"On Card"});
  EXPECT_EQ(browser_.StatusText(), QStringLiteral("UIM Card: 1 / 250"));
}

// A keyword made only of spaces leaves the list unchanged, while a real keyword that matches no
// one empties it.
TEST_F(ContactBrowserTest, SearchWithoutAKeywordLeavesTheList) {
  browser_.ShowPlace(StoragePlace::kPc);
  browser_.Search(StoragePlace::kPc, SearchField::kName, QStringLiteral("   "));
  EXPECT_EQ(Names(), QStringList{"On PC"});
  browser_.Search(StoragePlace::kPc, SearchField::kName, QStringLiteral("nobody"));
  EXPECT_TRUE(Names().isEmpty());
}

TEST_F(ContactBrowserTest, SaveNumberFormStoresNothingWithoutANumber) {
  browser_.ShowPlace(StoragePlace::kPc);
  browser_.StartCopy(browser_.Model().Contacts().front());
  Contact typed;
  typed.name = QStringLiteral("No Number");
  // saved starts as true, so the check passes only if the callback actually reports false.
  bool saved = true;
  browser_.SaveCopy(typed, StoragePlace::kCard, [&](bool ok) { saved = ok; });
  EXPECT_FALSE(saved);
  EXPECT_EQ(app_.prompter.messages, QStringList{"Please input the phone number!"});
  EXPECT_EQ(store_.Pc().Count(), 1);
  EXPECT_EQ(stored_, 0);

  // Even with a number typed, a save to the UIM book is refused while the modem is online.
  app_.state.modemState = kModemOnline;
  typed.mobile = QStringLiteral("13800138000");
  browser_.SaveCopy(typed, StoragePlace::kUim, [&](bool ok) { saved = ok; });
  EXPECT_FALSE(saved);
  EXPECT_TRUE(app_.prompter.messages.last().startsWith(
      QStringLiteral("You are surfing the internet now!")));
}

// While the card is busy sending, MessageTo does nothing at all, not even a prompt. While online
// it prompts. When ready it passes the trimmed number on and ignores a blank one.
TEST_F(ContactBrowserTest, MessageGoesToTheComposerOnlyWhenTheCardIsFree) {
  app_.state.modemState = kModemSending;
  browser_.MessageTo(QStringLiteral("13800138000"));
  EXPECT_TRUE(composer_.numbers.isEmpty());
  EXPECT_TRUE(app_.prompter.messages.isEmpty());
  app_.state.modemState = kModemOnline;
  browser_.MessageTo(QStringLiteral("13800138000"));
  EXPECT_EQ(app_.prompter.messages, QStringList{"Please disconnect to the internet first!"});
  app_.state.modemState = kModemReady;
  browser_.MessageTo(QStringLiteral(" 13800138000 "));
  browser_.MessageTo(QStringLiteral("  "));
  EXPECT_EQ(composer_.numbers, QStringList{"13800138000"});
  // Several rows at once: each number once.
  composer_.numbers.clear();
  // "100-86" is "10086" once the separator is removed, so it counts as a duplicate and is left
  // out.
  browser_.MessageTo(QStringList{"10086", "13900139000", "100-86"});
  EXPECT_EQ(composer_.numbers, (QStringList{"10086", "13900139000"}));
}

// Numbers are compared after spaces and separators are removed, so "138-0013-8000" matches a
// listed entry, as does "01062345678". The second copy of 13900139000 and the empty entry are
// dropped. Survivors keep the order and form in which they were picked.
TEST(NewRecipientsTest, NumbersAlreadyListedOrPickedTwiceAreLeftOut) {
  const QStringList listed = {"13800138000", "010 6234 5678"};
  const QStringList picked = {"138-0013-8000", "01062345678", "13900139000", " 13900139000 ", "", "10086"};
  EXPECT_EQ(NewRecipients(listed, picked), (QStringList{"13900139000", "10086"}));
  EXPECT_EQ(NewRecipients({}, {"10086", "10010"}), (QStringList{"10086", "10010"}));
}

}  // namespace
}  // namespace k2760
