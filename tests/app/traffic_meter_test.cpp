/*
 * Tests the pure parts behind the meter. TrafficLabel is checked for the text it gives a byte
 * count, and UsageWarnings for its thresholds, its once-only firing and the base set by SetBase.
 * ConnectionRecord and ReadUsageSums are checked against a real database opened in a temporary
 * folder. The warning tests keep one UsageWarnings across calls, so fired state carries from one
 * Check to the next until Reset. The record tests write NetLog rows directly, to place dates and
 * hidden flags exactly.
 */
#include "core/app_settings.h"
#include "core/database.h"
#include "net/connection_records.h"
#include "net/traffic_figures.h"
#include "net/usage_warnings.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

namespace k2760 {
namespace {

TEST(TrafficLabel, DecimalKilobytesAndMegabytes) {
  struct Case {
    std::uint64_t bytes;
    const char* sent;
  };
  // Below 1,000,000 bytes the label shows kilobytes with one truncated decimal (999 gives 0.9K).
  // From 1,000,000 bytes on it shows megabytes with three decimals (1,234,567 gives 1.234M), and
  // large values stay in M.
  const Case cases[] = {
      {0, "Send:0.0K"},          {999, "Send:0.9K"},           {1000, "Send:1.0K"},
      {999'999, "Send:999.9K"},  {1'000'000, "Send:1.000M"},   {1'234'567, "Send:1.234M"},
      // Past 4.29 GB a 32-bit counter would have started again from 0.
      {5'000'000'000ULL, "Send:5000.000M"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrafficLabel(TrafficDirection::Sent, c.bytes, true), QString::fromLatin1(c.sent));
  }
  EXPECT_EQ(TrafficLabel(TrafficDirection::Received, 1'234'567, true), "Recv:1.234M");
  // The third argument false gives the Chinese prefix in place of "Recv:".
  EXPECT_EQ(TrafficLabel(TrafficDirection::Received, 999, false), QStringLiteral("接收:0.9K"));
}

class UsageWarningsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.language = 1;
    // Reset arms every warning again, so each test starts with none fired.
    warnings_.Reset(false);
  }

  // Check returns the warnings that fire on these figures; only their texts are kept here.
  QStringList Check(const UsageFigures& figures) {
    QStringList texts;
    for (const FiredWarning& fired : warnings_.Check(figures, settings_)) texts << fired.text;
    return texts;
  }

  AppSettings settings_;
  UsageWarnings warnings_;
};

TEST_F(UsageWarningsTest, FiresOnceWhenReachedOrPassed) {
  // 5 means 5,000,000 bytes, so 4,999,999 stays below it.
  settings_.warningFlower = 5;
  EXPECT_TRUE(Check({.connectionBytes = 4'999'999}).isEmpty());
  // A jump past the threshold between two samples still warns, with the value reached.
  EXPECT_EQ(Check({.connectionBytes = 7'200'000}), QStringList{"Current NetFlow Notify:7 M"});
  // Once fired, the connection warning stays quiet until Reset, even at larger values.
  EXPECT_TRUE(Check({.connectionBytes = 8'000'000}).isEmpty()) << "once a connection";
  warnings_.Reset(false);
  EXPECT_EQ(Check({.connectionBytes = 8'000'000}).size(), 1) << "armed again";
}

TEST_F(UsageWarningsTest, MonthAlreadyOverWarnsAtTheFirstSampleAndTwoOnOneSampleBothShow) {
  settings_.warningFlowerMonthly = 100;
  settings_.warningTimeMonthly = 600;
  // 600 minutes is 36,000 seconds, so the month's time is exactly at its threshold and still
  // warns. 150 M is past 100 M, and both texts come from the one Check.
  const UsageFigures overAlready{.connectionBytes = 0, .connectionSeconds = 2,
                                 .monthBytes = 150'000'000, .monthSeconds = 36'000};
  EXPECT_EQ(Check(overAlready), (QStringList{"This Month NetFlow Notify:150 M",
                                             "This Month Connected Time Notify:600 Min"}));
}

TEST_F(UsageWarningsTest, OffThresholdsAndTheBaseAfterNewThresholds) {
  EXPECT_TRUE(Check({.connectionBytes = 9'000'000'000ULL, .connectionSeconds = 99'999,
                     .monthBytes = 1, .monthSeconds = 1, .totalBytes = 1})
                  .isEmpty())
      << "0 is off";
  settings_.warningTime = 10;
  // New thresholds saved after 25 minutes: the connection's minutes count from then.
  warnings_.SetBase(0, 25 * 60);
  EXPECT_TRUE(Check({.connectionSeconds = 30 * 60}).isEmpty());
  EXPECT_EQ(Check({.connectionSeconds = 35 * 60}), QStringList{"Net Connect Notify:10 Min"});

  settings_.language = 0;
  settings_.warningTotalFlower = 1;
  // Language 0 gives the Chinese text, and the total-usage warning is tagged for the Total popup.
  const std::vector<FiredWarning> total = warnings_.Check({.totalBytes = 1'000'000}, settings_);
  ASSERT_EQ(total.size(), 1u);
  EXPECT_EQ(total[0].popup, WarningPopup::Total);
  EXPECT_EQ(total[0].text, QStringLiteral("总流量提示:1 M"));
}

}  // namespace
}  // namespace k2760

namespace k2760 {
namespace {

class ConnectionRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Open returns 0 on success, and the NetLog table is available straight after it.
    ASSERT_EQ(db_.Open(dir_.filePath(QStringLiteral("k2760.db"))), 0);
  }

  QStringList Rows() {
    QStringList rows;
    std::unique_ptr<Recordset> all =
        db_.Query(QStringLiteral("SELECT id,cTime,cRecv,cSend FROM NetLog ORDER BY id"));
    for (; all && !all->IsEof(); all->MoveNext()) rows << all->GetRow(4).join(QLatin1Char('|'));
    return rows;
  }

  // hidden goes into bDel; sent bytes are always 0 in these rows.
  void AddRecord(const char* date, qlonglong seconds, qulonglong bytes, int hidden) {
    ASSERT_EQ(db_.Execute(QStringLiteral("INSERT INTO NetLog (dtDate,cTime,cRecv,cSend,bDel) "
                                         "VALUES (?,?,?,0,?)"),
                          {QString::fromLatin1(date), seconds, bytes, hidden}),
              0);
  }

  QTemporaryDir dir_;
  Database db_;
};

TEST_F(ConnectionRecordTest, UpdatesItsOwnRowEvenWhenAnotherIsNewer) {
  ConnectionRecord record(db_);
  // Open inserts this connection's row, which becomes id 1 here.
  ASSERT_TRUE(record.Open(1'700'000'000));
  AddRecord("24-01-01 00:00:00", 1, 1, 0);  // a newer row than ours
  // Update targets its own row (id 1), not the newest one (id 2).
  ASSERT_TRUE(record.Update(62, 5'000'000'000ULL, 1234));
  EXPECT_EQ(Rows(), (QStringList{"1|62|5000000000|1234", "2|1|1|0"}));
}

TEST_F(ConnectionRecordTest, RowClearedDuringTheConnectionIsWrittenAgain) {
  ConnectionRecord record(db_);
  ASSERT_TRUE(record.Open(1'700'000'000));
  // Clearing the table removes the record's row. The next Update inserts a new one, and later
  // Updates go to that new row, so there is still one row.
  ASSERT_EQ(db_.Execute(QStringLiteral("DELETE FROM NetLog")), 0);
  ASSERT_TRUE(record.Update(30, 100, 200));
  ASSERT_EQ(Rows().size(), 1);
  EXPECT_TRUE(Rows().first().endsWith(QStringLiteral("|30|100|200")));
  ASSERT_TRUE(record.Update(40, 150, 250));
  EXPECT_TRUE(Rows().first().endsWith(QStringLiteral("|40|150|250"))) << "its new row from then on";
  EXPECT_EQ(Rows().size(), 1);
}

TEST_F(ConnectionRecordTest, SumsOfTheMonthAndOfAllShownRecords) {
  AddRecord("24-02-29 23:59:59", 10, 1, 0);            // last month
  AddRecord("24-03-01 00:00:00", 20, 5'000'000'000, 0);  // the month's first moment
  AddRecord("24-03-31 23:59:59", 30, 7, 1);            // hidden: still this month's usage
  AddRecord("24-04-01 00:00:00", 40, 11, 0);           // next month
  // Month sums take the two March rows including the hidden one: 20 + 30 = 50 s and 5,000,000,000
  // + 7 bytes. Both edge moments of March count. The total takes every row with bDel 0: 1 +
  // 5,000,000,000 + 11 = 5,000,000,012.
  const UsageSums sums = ReadUsageSums(db_, QDate(2024, 3, 15));
  EXPECT_EQ(sums.monthSeconds, 50);
  EXPECT_EQ(sums.monthBytes, 5'000'000'007ULL);
  EXPECT_EQ(sums.totalBytes, 5'000'000'012ULL);
}

}  // namespace
}  // namespace k2760
