/*
 * Checks the connection records kept in the NetLog table. It covers which rows a date range lists
 * and in what order, and how byte counters become whole kilobytes and a charge. It also covers
 * hiding by id without deleting, the summary lines, page-by-page reading in the model, and erasing
 * every record and sum. Each test opens a fresh database in its own temporary folder.
 */
#include "core/database.h"
#include "net/connection_records.h"
#include "net/net_records.h"
#include "net/net_records_model.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

namespace k2760 {
namespace {

using Kind = NetRecordLine::Kind;

class NetRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Open reports success as 0.
    ASSERT_EQ(db_.Open(dir_.filePath(QStringLiteral("k2760.db"))), 0);
  }

  // Values go in as given, so a test can store a counter as text the way older rows hold it.
  std::int64_t Add(const char* date, const QVariant& seconds, const QVariant& received,
                   const QVariant& sent, int hidden = 0) {
    EXPECT_EQ(db_.Execute(QStringLiteral("INSERT INTO NetLog (dtDate,cTime,cRecv,cSend,bDel) "
                                         "VALUES (?,?,?,?,?)"),
                          {QString::fromLatin1(date), seconds, received, sent, hidden}),
              0);
    // The new row's id lets a test hide a record or compare by id.
    return db_.LastInsertId();
  }
  // The short form stores 60 seconds, the given received count, nothing sent and a shown row.
  std::int64_t Add(const char* date, qlonglong received = 0) { return Add(date, 60, received, 0); }

  QStringList Begins(QDate from, QDate to) {
    QStringList begins;
    // Reading from offset 0 with room for 1000 rows takes every row these tests write, in the
    // order the records list them.
    for (const NetRecordRow& row : records_.Read({from, to}, 0, 1000)) begins << row.begin;
    return begins;
  }

  int Count(const char* table) {
    std::unique_ptr<Recordset> rows =
        db_.Query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    // -1 tells a failed query apart from an empty table.
    return rows ? rows->GetValue(0).toInt() : -1;
  }

  QTemporaryDir dir_;
  Database db_;
  // records_ is declared after db_, so the database it reads already exists when it is built.
  NetRecords records_{db_};
};

TEST_F(NetRecordsTest, ListsTheShownRecordsOfTheDaysWithTheToDayWholeNewestFirst) {
  Add("24-03-01 00:00:00");
  Add("24-03-05 00:00:00");
  Add("24-03-05 23:59:59");
  Add("24-03-06 00:00:00");
  Add("24-02-29 23:59:59");
  Add("24-03-03 12:00:00", 60, 0, 0, /*hidden=*/1);
  const QDate from(2024, 3, 1), to(2024, 3, 5);
  // The to-day counts whole: 24-03-05 23:59:59 is in, while 24-03-06 00:00:00 and 24-02-29
  // 23:59:59 are out, and the newest comes first.
  EXPECT_EQ(Begins(from, to),
            (QStringList{"24-03-05 23:59:59", "24-03-05 00:00:00", "24-03-01 00:00:00"}));
  EXPECT_EQ(Begins(to, to), (QStringList{"24-03-05 23:59:59", "24-03-05 00:00:00"}));
  EXPECT_TRUE(Begins(QDate(2024, 3, 3), QDate(2024, 3, 3)).isEmpty()) << "hidden records stay out";
}

// received and sent are QVariant so a case can give text or a 64-bit count. down and up are the
// expected kilobytes, and charge is the expected text, ten wide with two decimals.
struct FigureCase {
  const char* what;
  QVariant received;
  QVariant sent;
  float rate;
  qulonglong down;
  qulonglong up;
  const char* charge;
};

TEST_F(NetRecordsTest, ShowsWholeKilobytesTheirSumAndTheCharge) {
  const FigureCase cases[] = {
      {"1999 bytes are 1 KB", 1999, 0, 0.005f, 1, 0, "      0.00"},
      {"below 1000 bytes costs nothing", 999, 999, 0.005f, 0, 0, "      0.00"},
      {"1000 KB at 0.005", 600000, 400000, 0.005f, 600, 400, "      5.00"},
      {"a text counter with blanks", QStringLiteral(" 1999 "), QStringLiteral("2000"), 0.005f, 1, 2,
       "      0.01"},
      {"past 4.29 GB", qlonglong{5000000000}, qlonglong{4294967296}, 0.001f, 5000000, 4294967,
       "   9294.97"},
      {"a negative counter counts as nothing", -5000, 3000, 1.0f, 0, 3, "      3.00"},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the table each round leaves the model exactly one row.
    ASSERT_EQ(db_.Execute(QStringLiteral("DELETE FROM NetLog")), 0);
    Add("24-03-01 10:00:00", 42, c.received, c.sent);
    // true gives the English texts; the model built with false further down gives the Chinese
    // ones.
    NetRecordsModel model(records_, true);
    model.Query({QDate(2024, 3, 1), QDate(2024, 3, 1)}, c.rate);
    ASSERT_EQ(model.rowCount(), 1);
    auto cell = [&](int column) { return model.data(model.index(0, column)); };
    EXPECT_EQ(cell(NetRecordsModel::kBeginColumn).toString(), "24-03-01 10:00:00");
    EXPECT_EQ(cell(NetRecordsModel::kLengthColumn).toLongLong(), 42);
    EXPECT_EQ(cell(NetRecordsModel::kDownColumn).toULongLong(), c.down);
    EXPECT_EQ(cell(NetRecordsModel::kUpColumn).toULongLong(), c.up);
    EXPECT_EQ(cell(NetRecordsModel::kTotalColumn).toULongLong(), c.down + c.up);
    // The charge is the kilobyte sum times the rate. For example, 600 + 400 = 1000 KB at 0.005
    // gives 5.00, and 5000000 + 4294967 = 9294967 KB at 0.001 gives 9294.97.
    EXPECT_EQ(cell(NetRecordsModel::kChargeColumn).toString(), c.charge);
  }
}

TEST_F(NetRecordsTest, HidesByIdSoARecordOfTheSameStartStaysAndHiddenOnesStillCountInTheMonth) {
  const std::int64_t one = Add("24-03-01 10:00:00", 1000);
  const std::int64_t two = Add("24-03-01 10:00:00", 2000);
  // Hide returns the ids it hid; only the second of the two same-start rows goes.
  EXPECT_EQ(records_.Hide({two}), std::vector<std::int64_t>{two});
  const std::vector<NetRecordRow> rows = records_.Read({QDate(2024, 3, 1), QDate(2024, 3, 1)}, 0, 10);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().id, one);
  ASSERT_TRUE(records_.Latest());
  EXPECT_EQ(records_.Latest()->id, one) << "the newest shown record, not the hidden one";
  // The hidden row is still in the table.
  EXPECT_EQ(Count("NetLog"), 2) << "hidden, not deleted";
  const UsageSums sums = ReadUsageSums(db_, QDate(2024, 3, 20));
  // March's sum counts both rows, 1000 + 2000. The total counts only the shown one.
  EXPECT_EQ(sums.monthBytes, 3000u);
  EXPECT_EQ(sums.totalBytes, 1000u);
}

TEST_F(NetRecordsTest, SummaryShowsTheLatestConnectionAndSixtyFourBitSumsOfTheShownOnes) {
  // Written out of date order: the latest is the last written, the days are those of the first
  // and the last written.
  Add("24-03-09 08:00:00", 100, qlonglong{3000000000}, qlonglong{1000000000});
  Add("24-03-01 09:00:00", 50, qlonglong{3000000000}, 500);
  Add("24-03-20 09:00:00", 7, 999, 0, /*hidden=*/1);
  // Length sums to 100 + 50 + 30 = 180, without the hidden 7. Down is 3e9 + 3e9 + 2e9 bytes =
  // 8000000 KB, and up is 1000002000 bytes = 1000002 KB.
  Add("24-03-05 22:00:00", 30, qlonglong{2000000000}, 1500);

  NetRecordsModel model(records_, true);
  model.ShowTotals(0.005f);
  ASSERT_EQ(model.rowCount(), 4);
  // The four lines are: a title, the latest record, a totals title and the totals.
  const Kind kinds[] = {Kind::LatestTitle, Kind::Record, Kind::TotalTitle, Kind::Total};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(model.LineAt(row)->kind, kinds[row]) << row;
  auto text = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
  EXPECT_EQ(text(0, NetRecordsModel::kBeginColumn), "Lately connect info");
  // Title lines leave the figure columns empty.
  EXPECT_TRUE(text(0, NetRecordsModel::kDownColumn).isEmpty());
  EXPECT_EQ(text(1, NetRecordsModel::kBeginColumn), "24-03-05 22:00:00");
  EXPECT_EQ(text(1, NetRecordsModel::kDownColumn), "2000000");
  EXPECT_EQ(text(2, NetRecordsModel::kBeginColumn), "Current total");
  EXPECT_EQ(text(3, NetRecordsModel::kBeginColumn), "[24-03-09] to [24-03-05]");
  EXPECT_EQ(text(3, NetRecordsModel::kLengthColumn), "180");
  EXPECT_EQ(text(3, NetRecordsModel::kDownColumn), "8000000") << "8 GB, past 32 bits";
  EXPECT_EQ(text(3, NetRecordsModel::kUpColumn), "1000002");
  EXPECT_EQ(text(3, NetRecordsModel::kTotalColumn), "9000002");
  // The charge is 9000002 KB times 0.005, which gives 45000.01.
  EXPECT_EQ(text(3, NetRecordsModel::kChargeColumn), "  45000.01");

  NetRecordsModel chinese(records_, false);
  chinese.ShowTotals(0.005f);
  EXPECT_EQ(chinese.data(chinese.index(0, 0)).toString(), QStringLiteral("最近连接信息"));
  EXPECT_EQ(chinese.data(chinese.index(3, 0)).toString(), QStringLiteral("[24-03-09] 至 [24-03-05]"));
  EXPECT_EQ(chinese.headerData(NetRecordsModel::kChargeColumn, Qt::Horizontal).toString(),
            QStringLiteral("费用(元)"));
}

TEST_F(NetRecordsTest, SummaryWithoutShownRecordsSaysSoTwice) {
  Add("24-03-20 09:00:00", 7, 999, 0, /*hidden=*/1);
  NetRecordsModel model(records_, true);
  model.ShowTotals(0.005f);
  // Even with only hidden rows there are still four lines, and both record lines read "No Record".
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), "No Record");
  EXPECT_EQ(model.data(model.index(3, 0)).toString(), "No Record");
  EXPECT_FALSE(model.HasRecords());
}

TEST_F(NetRecordsTest, ModelReadsAPageAtATimeAndHidingDoesNotSkipTheRowsToCome) {
  // One transaction holds all 250 inserts.
  ASSERT_EQ(db_.Execute(QStringLiteral("BEGIN")), 0);
  for (int i = 0; i < 250; ++i) Add("24-03-01 10:00:00", i);
  ASSERT_EQ(db_.Execute(QStringLiteral("COMMIT")), 0);
  NetRecordsModel model(records_, true);
  model.Query({QDate(2024, 3, 1), QDate(2024, 3, 1)}, 0.005f);
  // A query shows only the first page.
  EXPECT_EQ(model.rowCount(), NetRecordsModel::kPageRows);
  EXPECT_TRUE(model.canFetchMore({}));

  // Two rows of the first page are hidden and dropped from the model before the remaining pages
  // are fetched.
  model.Forget(records_.Hide({model.LineAt(1)->record.id, model.LineAt(2)->record.id}));
  while (model.canFetchMore({})) model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 250 - 2);
  QSet<qint64> ids;
  for (int row = 0; row < model.rowCount(); ++row) ids.insert(model.LineAt(row)->record.id);
  // Every shown row appears exactly once after all fetches.
  EXPECT_EQ(ids.size(), 248) << "no row twice";
}

TEST_F(NetRecordsTest, EraseAllDeletesEveryRecordAndEverySum) {
  Add("24-03-01 10:00:00", 5);
  Add("24-03-02 10:00:00", 60, 5, 0, /*hidden=*/1);
  ASSERT_EQ(db_.Execute(QStringLiteral("INSERT INTO NetSum (dtDate,cTime,cRecv,cSend) "
                                       "VALUES ('24-03-01 00:00:00',1,2,3)")),
            0);
  // Hidden rows go too, and so do the NetSum rows.
  EXPECT_TRUE(records_.EraseAll());
  EXPECT_EQ(Count("NetLog"), 0);
  EXPECT_EQ(Count("NetSum"), 0);
}

}  // namespace
}  // namespace k2760
