// The composer's fields: the byte count and recipient count labels, appending recipients, opening
// a draft's text, and drafts dated by the card's clock or, before it is known, by the PC's.
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"
#include "messages/composer.h"
#include "messages/mailbox.h"
#include "messages/send_engine.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

namespace k2760 {
namespace {

// Sets a fixed UTC PC time, opens the database and selects English before each test.
class ComposerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The PC time that dates drafts while the card's clock is not yet known.
    app_.clock.SetNow(QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5), Qt::UTC));
    ASSERT_TRUE(app_.OpenDatabase());
    // 1 selects English labels and 0 Chinese, as the cases below show.
    app_.settings.language = 1;
  }
  // Each saved draft as its date and content joined with '|', in insertion order.
  QStringList Drafts() {
    QStringList drafts;
    std::unique_ptr<Recordset> rows =
        app_.database.Query("SELECT dtDate, cContent FROM DrafSmsLog ORDER BY id");
    for (; rows && !rows->IsEof(); rows->MoveNext())
      drafts << rows->GetRow(2).join(QLatin1Char('|'));
    return drafts;
  }

  // Pins the time zone to UTC, so that PC-time dates match the expectations on any machine.
  testing::ScopedTimeZone zone_{"UTC"};
  CardLibrary library_;
  testing::LogicContext app_{library_, testing::ScriptedPrompter::Unscripted::kFail};
  SendEngine engine_{app_.context};
  Mailbox mailbox_{app_.database};
  // Declared after app_, engine_ and mailbox_, which it is built from, so those are initialized
  // first.
  Composer composer_{app_.context, engine_, mailbox_};
};

TEST_F(ComposerTest, LengthLabelCountsGbkBytes) {
  struct Case {
    QString content;
    const char* english;
    const char* chinese;
  };
  // The counts are GBK bytes: a Chinese character counts 2, an ASCII letter, the euro sign and a
  // newline 1 each, so two Chinese characters and a newline make 5.
  const Case cases[] = {
      {QString(), "Length:0/ byte", "长度:0/ 字节"},
      {QStringLiteral("abc"), "Length:3/ byte", "长度:3/ 字节"},
      {QStringLiteral("中a€"), "Length:4/ byte", "长度:4/ 字节"},
      {QStringLiteral("短信\n"), "Length:5/ byte", "长度:5/ 字节"},
  };
  for (const Case& c : cases) {
    composer_.SetContent(c.content);
    // The language is switched before each label, because the label is built when it is asked for.
    app_.settings.language = 1;
    EXPECT_EQ(composer_.LengthLabel(), QString::fromUtf8(c.english));
    app_.settings.language = 0;
    EXPECT_EQ(composer_.LengthLabel(), QString::fromUtf8(c.chinese));
  }
}

TEST_F(ComposerTest, RecipientCountCountsLinesThatHoldSomething) {
  // Five lines, of which one is empty and one holds only spaces, so three count; both "\r\n" and
  // "\n" end a line.
  composer_.SetRecipients(QStringLiteral("10086\r\n\r\n12\r\n  \n13800138000"));
  EXPECT_EQ(composer_.RecipientCountLabel(), QStringLiteral("3 phone"));
  app_.settings.language = 0;
  EXPECT_EQ(composer_.RecipientCountLabel(), QStringLiteral("3 个电话"));
}

TEST_F(ComposerTest, AppendRecipientAddsALineOnceAndSkipsANumberAlreadyThere) {
  // The surrounding spaces are trimmed, the repeated 10086 is skipped, and the empty string adds
  // nothing.
  composer_.AppendRecipient(QStringLiteral(" 10086 "));
  composer_.AppendRecipient(QStringLiteral("10010"));
  composer_.AppendRecipient(QStringLiteral("10086"));
  composer_.AppendRecipient(QString());
  EXPECT_EQ(composer_.Recipients(), QStringLiteral("10086\n10010"));
}

TEST_F(ComposerTest, OpeningATextDropsItsTrailingBlanks) {
  // Leading blanks stay; trailing spaces and the final newline go.
  composer_.OpenText(QStringLiteral("  see you \n "));
  EXPECT_EQ(composer_.Content(), QStringLiteral("  see you"));
}

TEST_F(ComposerTest, DraftBeforeTheCardClockIsKnownIsDatedByThePc) {
  // Single quotes must reach the table unchanged alongside Chinese text.
  composer_.SetContent(QStringLiteral("It's 'quoted', 中文"));
  composer_.SaveDraft();
  EXPECT_EQ(app_.prompter.messages, QStringList{"Save message success"});
  // The date is the PC time formatted as two-digit year, month, day, then the time.
  EXPECT_EQ(Drafts(), QStringList{QStringLiteral("26-12-13 09:30:05|It's 'quoted', 中文")});
}

TEST_F(ComposerTest, DraftIsDatedByTheCardClock) {
  // The card clock reads 23:59:58 at the current elapsed time. Three seconds later it reads
  // 00:00:01 of the next day, so the draft is dated by the card and not by the PC's 09:30:05.
  app_.state.cardClock.Set(
      QDateTime(QDate(2026, 12, 12), QTime(23, 59, 58), Qt::UTC).toSecsSinceEpoch(),
      app_.clock.ElapsedMs());
  app_.clock.Advance(3000);
  composer_.SetContent(QStringLiteral("late"));
  composer_.SaveDraft();
  EXPECT_EQ(Drafts(), QStringList{QStringLiteral("26-12-13 00:00:01|late")});
}

TEST_F(ComposerTest, EmptyDraftIsRefusedAndAFailedInsertSaysSo) {
  // With no content nothing is saved, and the user is asked for text.
  composer_.SaveDraft();
  EXPECT_EQ(app_.prompter.messages, QStringList{"Please input content before send!"});
  // A trigger aborts each insert, so the next save fails in the database.
  ASSERT_EQ(app_.database.Execute("CREATE TRIGGER refuse BEFORE INSERT ON DrafSmsLog BEGIN "
                                  "SELECT RAISE(ABORT, 'refused'); END"),
            0);
  composer_.SetContent(QStringLiteral("kept"));
  composer_.SaveDraft();
  EXPECT_EQ(app_.prompter.messages.last(), QStringLiteral("Save message false!"));
  // The content survives the failed save, so the text is not lost.
  EXPECT_EQ(composer_.Content(), QStringLiteral("kept"));
  EXPECT_TRUE(Drafts().isEmpty());
}

}  // namespace
}  // namespace k2760
