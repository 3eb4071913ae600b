// The mailboxes over the database: newest first a page at a time, marking read, deleting by id
// in the right box, and the unread count, which follows the database through every change.
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"
#include "messages/mailbox.h"
#include "messages/mailbox_actions.h"
#include "messages/mailbox_model.h"
#include "messages/message_log.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

namespace k2760 {
namespace {

// zone_ is declared first, so UTC is in force before any row is dated or shown.
class MailboxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app_.OpenDatabase()); }
  // A row dated `second` seconds into the day; returns its id.
  std::int64_t Add(int action, int second, const QString& tel, int operateType = 0,
                   int status = 0) {
    MessageRecord record;
    // Times are fixed UTC instants, not clock readings, so the order and the shown dates depend
    // only on `second`.
    record.time = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + second;
    record.tel = tel;
    record.action = action;
    record.operateType = operateType;
    record.status = status;
    record.content = QStringLiteral("text %1").arg(second);
    EXPECT_TRUE(MessageLog(app_.database, app_.clock).Add(record));
    return app_.database.LastInsertId();
  }
  // An inbox row (action 0) from 10086 whose operate type marks it unread.
  std::int64_t Unread(int second) {
    return Add(0, second, QStringLiteral("10086"), kUnreadMessage);
  }

  testing::ScopedTimeZone zone_{"UTC"};
  CardLibrary library_;
  testing::LogicContext app_{library_};
  Mailbox mailbox_{app_.database};
};

// RecountUnread takes the count from the database, so the stale 40 becomes the three unread inbox
// rows. The sent row is not counted. unreadChanged is emitted after each of the six actions, even
// when the count does not change, which gives {3, 2, 2, 1, 1, 0}.
TEST_F(MailboxTest, UnreadCountFollowsTheDatabaseThroughMarkAndDelete) {
  MailboxActions actions(app_.context);
  std::vector<int> announced;
  QObject::connect(&actions, &MailboxActions::unreadChanged,
                   [&](int unread) { announced.push_back(unread); });
  const std::int64_t first = Unread(1);
  const std::int64_t second = Unread(2);
  Unread(3);
  Add(1, 4, QStringLiteral("10010"), 0, kPartSent);
  app_.state.unreadCount = 40;  // what a card's count might have said
  actions.RecountUnread();
  EXPECT_EQ(app_.state.unreadCount, 3);

  EXPECT_TRUE(actions.MarkRead(first));
  EXPECT_EQ(app_.state.unreadCount, 2);
  EXPECT_FALSE(actions.MarkRead(first)) << "a read row is not marked again";
  EXPECT_EQ(app_.state.unreadCount, 2);

  // Deleting an unread message lowers the count; deleting a read one does not.
  actions.Delete(MailboxKind::kInbox, {second});
  EXPECT_EQ(app_.state.unreadCount, 1);
  actions.Delete(MailboxKind::kInbox, {first});
  EXPECT_EQ(app_.state.unreadCount, 1);
  actions.DeleteAll(MailboxKind::kInbox);
  EXPECT_EQ(app_.state.unreadCount, 0);
  EXPECT_EQ(announced, (std::vector<int>{3, 2, 2, 1, 1, 0}));
}

// The trigger aborts every UPDATE on SmsLog, so the mark fails. The count stays at the database's
// 1 instead of being lowered.
TEST_F(MailboxTest, FailedMarkLeavesTheCountAsTheDatabaseHasIt) {
  MailboxActions actions(app_.context);
  const std::int64_t id = Unread(1);
  ASSERT_EQ(app_.database.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON SmsLog BEGIN "
                                  "SELECT RAISE(ABORT, 'refused'); END"),
            0);
  EXPECT_FALSE(actions.MarkRead(id));
  EXPECT_EQ(app_.state.unreadCount, 1);
}

// Delete returns the ids it removed. An outbox id given with the inbox kind removes nothing, and
// clearing the outbox leaves the inbox row.
TEST_F(MailboxTest, DeleteByIdTouchesOnlyItsOwnBox) {
  const std::int64_t sent = Add(1, 1, QStringLiteral("10010"), 0, kPartSent);
  const std::int64_t received = Unread(2);
  EXPECT_TRUE(mailbox_.Delete(MailboxKind::kInbox, {sent}).empty());
  EXPECT_EQ(mailbox_.Delete(MailboxKind::kOutbox, {sent}), std::vector<std::int64_t>{sent});
  EXPECT_EQ(mailbox_.Read(MailboxKind::kInbox, std::nullopt, 10).size(), 1u);
  EXPECT_TRUE(mailbox_.DeleteAll(MailboxKind::kOutbox));
  EXPECT_EQ(mailbox_.Read(MailboxKind::kInbox, std::nullopt, 10).front().id, received);
}

// i / 2 dates the seven rows 0,0,1,1,2,2,3 s, so most seconds hold two rows. Each page starts
// after the (date, id) of the last row seen. Ties are broken by id, newest first, so the pages of
// 3, 3 and 1 give the ids in reverse. The short page ends the loop.
TEST_F(MailboxTest, PagesRunNewestFirstAcrossRowsOfTheSameSecond) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 7; ++i) ids.push_back(Add(0, i / 2, QStringLiteral("10086"), kReadMessage));
  Add(1, 100, QStringLiteral("10010"));  // another box
  std::vector<std::int64_t> seen;
  std::optional<MailboxKey> after;
  for (;;) {
    const std::vector<MailboxRow> page = mailbox_.Read(MailboxKind::kInbox, after, 3);
    for (const MailboxRow& row : page) seen.push_back(row.id);
    if (page.size() < 3) break;
    after = MailboxKey{page.back().date, page.back().id};
  }
  EXPECT_EQ(seen, std::vector<std::int64_t>(ids.rbegin(), ids.rend()));
}

// Load fetches one page, and each fetchMore adds up to one more, so two fetches reach the total.
// The newest row is i = total - 1. The expected 00:03:24 (204 s) fixes that at an even i, so row 0
// shows the raw 010 number and row 1 gets "Service" from the name function.
TEST_F(MailboxTest, ModelFetchesMoreAsTheViewScrollsAndShowsNames) {
  const int total = MailboxModel::kPageRows * 2 + 5;
  for (int i = 0; i < total; ++i)
    Add(0, i, i % 2 ? QStringLiteral("10086") : QStringLiteral("010-62345678"), kUnreadMessage);
  MailboxModel model(
      mailbox_, MailboxKind::kInbox,
      [](const QString& number) {
        return number == "10086" ? QStringLiteral("Service") : QString();
      },
      true);
  model.Load();
  EXPECT_EQ(model.rowCount(), MailboxModel::kPageRows);
  EXPECT_TRUE(model.canFetchMore({}));
  model.fetchMore({});
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), total);
  EXPECT_FALSE(model.canFetchMore({}));
  EXPECT_EQ(model.data(model.index(0, MailboxModel::kDateColumn)).toString(),
            QStringLiteral("26-01-01 00:03:24"));
  EXPECT_EQ(model.data(model.index(0, MailboxModel::kPartyColumn)).toString(),
            QStringLiteral("010-62345678"));
  EXPECT_EQ(model.data(model.index(1, MailboxModel::kPartyColumn)).toString(),
            QStringLiteral("Service"));
  EXPECT_EQ(model.RowAt(1)->number, QStringLiteral("10086"))
      << "the row keeps the number behind the name";
  EXPECT_EQ(model.data(model.index(0, 0), MailboxModel::StateRole).toInt(), kUnreadMessage);
  EXPECT_EQ(model.headerData(MailboxModel::kPartyColumn, Qt::Horizontal).toString(),
            QStringLiteral("From"));
}

// The draft with time 2000 is listed first. With false as the last argument, the date header comes
// out in Chinese.
TEST_F(MailboxTest, DraftsListNewestFirstWithTheirDates) {
  ASSERT_TRUE(mailbox_.SaveDraft(QStringLiteral("older"), 1000));
  ASSERT_TRUE(mailbox_.SaveDraft(QStringLiteral("newer"), 2000));
  MailboxModel model(mailbox_, MailboxKind::kDraft, nullptr, false);
  model.Load();
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), MailboxModel::kDraftColumnCount);
  EXPECT_EQ(model.data(model.index(0, MailboxModel::kDraftContentColumn)).toString(),
            QStringLiteral("newer"));
  EXPECT_EQ(model.headerData(MailboxModel::kDraftDateColumn, Qt::Horizontal).toString(),
            QStringLiteral("日期/时间"));
}

}  // namespace
}  // namespace k2760
