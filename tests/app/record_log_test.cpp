/*
 * Checks the record logs against a database file in a temporary directory. DateTimeText and
 * DayStartText write local time as yy-MM-dd HH:mm:ss. MessageLog and CallLog add one row to SmsLog
 * or TelLog holding every field, stamp a zero time with the manual clock's now, and return false
 * when the insert fails. ParseCardTime takes month, day, hour and minute from the card's text and
 * the year and seconds from the clock.
 */
#include "core/database.h"
#include "core/manual_clock.h"
#include "calls/call_log.h"
#include "core/record_log.h"
#include "messages/message_log.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

namespace k2760 {
namespace {

using testing::ScopedTimeZone;

class RecordLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_EQ(db_.Open(dir_.filePath(QStringLiteral("k2760.db"))), 0);
  }

  // Returns the first row's given number of columns as text, or an empty list when the query fails
  // or finds no rows, so a missing row fails the comparison instead of crashing.
  QStringList Row(const QString& sql, int columns) {
    std::unique_ptr<Recordset> rows = db_.Query(sql);
    if (!rows || rows->IsEof()) return {};
    return rows->GetRow(columns);
  }

  QTemporaryDir dir_;
  Database db_;
  // Fixed now of 2024-03-15 10:00:30 UTC for every log written in these tests.
  ManualClock clock_{QDateTime(QDate(2024, 3, 15), QTime(10, 0, 30), Qt::UTC)};
};

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

TEST_F(RecordLogTest, DateTimeTextIsTwoDigitYearLocalTime) {
  ScopedTimeZone zone("UTC");
  EXPECT_EQ(DateTimeText(Utc(2005, 12, 5, 19, 8, 7)), QStringLiteral("05-12-05 19:08:07"));
  EXPECT_EQ(DayStartText(QDate(2024, 1, 9)), QStringLiteral("24-01-09 00:00:00"));
  ScopedTimeZone shanghai("Asia/Shanghai");
  // Asia/Shanghai is UTC+8, so 19:08:07 on the 5th reads as 03:08:07 on the 6th.
  EXPECT_EQ(DateTimeText(Utc(2005, 12, 5, 19, 8, 7)), QStringLiteral("05-12-06 03:08:07"));
}

TEST_F(RecordLogTest, MessageRowHoldsEveryFieldAndTextIntact) {
  ScopedTimeZone zone("UTC");
  MessageRecord record;
  record.slot = 4;
  record.time = Utc(2005, 12, 5, 19, 8, 7);
  record.tel = QStringLiteral("123456789012345678901");
  record.action = 1;
  record.type = 0;
  record.operateType = 2;
  record.status = -1;
  record.errCode = 102;
  // Quotes, apostrophes, Chinese characters and a run of 140 more characters must come back from
  // the column exactly as given.
  record.content = QStringLiteral("It's 5 o'clock, \"ok\"? \u4f60\u597d") + QString(140, QLatin1Char('x'));
  EXPECT_TRUE(MessageLog(db_, clock_).Add(record));
  EXPECT_EQ(Row("SELECT dtDate,cTel,iAction,iType,iOperateType,iStatus,iErrCode,cContent FROM SmsLog", 8),
            (QStringList{"05-12-05 19:08:07", record.tel, "1", "0", "2", "-1", "102", record.content}));
}

TEST_F(RecordLogTest, CallRowHoldsEveryField) {
  ScopedTimeZone zone("UTC");
  CallRecord record;
  record.time = Utc(2024, 3, 1, 8, 30, 0);
  record.tel = QStringLiteral("Unknown Call");
  record.action = 2;
  record.errCode = 201;
  record.seconds = 0;
  EXPECT_TRUE(CallLog(db_, clock_).Add(record));
  EXPECT_EQ(Row("SELECT dtDate,cTel,iAction,iErrCode,iTime FROM TelLog", 5),
            (QStringList{"24-03-01 08:30:00", "Unknown Call", "2", "201", "0"}));
}

// A record whose time is 0 is stamped with the clock's now; the expected text comes from
// DateTimeText in the same zone, so each zone must agree with itself.
TEST_F(RecordLogTest, TimeZeroIsNowInEveryTimeZone) {
  for (const char* zoneName : {"UTC", "America/New_York", "Asia/Shanghai", "Pacific/Honolulu"}) {
    ScopedTimeZone zone(zoneName);
    db_.Execute("DELETE FROM SmsLog");
    db_.Execute("DELETE FROM TelLog");
    MessageRecord message;
    message.content = QStringLiteral("now");
    ASSERT_TRUE(MessageLog(db_, clock_).Add(message));
    CallRecord call;
    ASSERT_TRUE(CallLog(db_, clock_).Add(call));
    const QString now = DateTimeText(clock_.NowSeconds());
    EXPECT_EQ(Row("SELECT dtDate FROM SmsLog", 1), QStringList{now}) << zoneName;
    EXPECT_EQ(Row("SELECT dtDate FROM TelLog", 1), QStringList{now}) << zoneName;
  }
  // A real time on the first day of 1970 is kept as it is.
  ScopedTimeZone zone("UTC");
  db_.Execute("DELETE FROM SmsLog");
  MessageRecord early;
  // 3600 is one hour after the epoch: not zero, so it is stored as given rather than replaced by
  // now.
  early.time = 3600;
  ASSERT_TRUE(MessageLog(db_, clock_).Add(early));
  EXPECT_EQ(Row("SELECT dtDate FROM SmsLog", 1), QStringList{"70-01-01 01:00:00"});
}

TEST_F(RecordLogTest, FailedInsertIsReported) {
  // With the database closed, Add reports the failed insert by returning false.
  db_.Close();
  EXPECT_FALSE(MessageLog(db_, clock_).Add(MessageRecord{}));
  EXPECT_FALSE(CallLog(db_, clock_).Add(CallRecord{}));
}

TEST(ParseCardTime, TakesMonthDayHourMinuteFromTheCardAndTheRestFromNow) {
  ScopedTimeZone zone("UTC");
  ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 30), Qt::UTC));
  struct Case {
    const char* date;
    const char* time;
    std::int64_t expected;
  };
  // Now is 2024-03-15 10:00:30, so each parsed time keeps the 30 seconds and the year 2024, except
  // a date far ahead of now, which is taken as last year; any malformed or impossible field gives
  // 0.
  const Case cases[] = {
      {"03/14", "08:05", Utc(2024, 3, 14, 8, 5, 30)},
      {"03-15", "10:01", Utc(2024, 3, 15, 10, 1, 30)},   // a minute ahead: the card's clock
      {"03/16", "09:00", Utc(2024, 3, 16, 9, 0, 30)},    // within a day ahead: still this year
      {"12/31", "23:59", Utc(2023, 12, 31, 23, 59, 30)}, // far ahead: last year's message
      {"02/29", "12:00", Utc(2024, 2, 29, 12, 0, 30)},
      {"02/30", "12:00", 0},                             // no such day
      {"13/01", "12:00", 0},
      {"03/14", "24:00", 0},
      {"3/14", "08:05", 0},
      {"ab/cd", "08:05", 0},
      {"03/14", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCardTime(c.date, c.time, clock), c.expected) << c.date << " " << c.time;
  }
  EXPECT_EQ(ParseCardTime(nullptr, "08:05", clock), 0);
}

TEST(ParseCardTime, MessageOfNewYearsEveReadOnNewYearsDayKeepsItsYear) {
  ScopedTimeZone zone("Asia/Shanghai");
  // At 00:10 on 2025-01-01 in Shanghai, 12/31 23:59 of this year would be far ahead, so it lands
  // in 2024.
  ManualClock clock(QDateTime(QDate(2025, 1, 1), QTime(0, 10, 0), QTimeZone("Asia/Shanghai")));
  const std::int64_t stamp = ParseCardTime("12/31", "23:59", clock);
  EXPECT_EQ(DateTimeText(stamp), QStringLiteral("24-12-31 23:59:00"));
}

}  // namespace
}  // namespace k2760
