/*
 * Checks that CallRecords reads TelLog rows by call kind and day range, newest first, and deletes
 * them by id, and that CallRecordsModel shows those rows one page at a time. Each test gets a new
 * database file in a temporary directory. Add inserts raw TelLog rows, and Numbers runs one Read
 * of up to 1000 rows and keeps only the numbers, so each expectation also checks the order that
 * Read returns.
 */
#include "calls/call_records.h"
#include "calls/call_records_model.h"
#include "core/database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace k2760 {
namespace {

class CallRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Open returns 0 on success, and the file lives in dir_, so no test sees another test's rows.
    ASSERT_EQ(db_.Open(dir_.filePath(QStringLiteral("k2760.db"))), 0);
  }

  // Dates are stored as text with a two-digit year, and the reader must match them against QDate
  // values; here 24-03-01 is paired with QDate(2024, 3, 1).
  void Add(const char* date, const QString& tel, int action, int errCode, int seconds) {
    ASSERT_EQ(db_.Execute(QStringLiteral("INSERT INTO TelLog (dtDate,cTel,iAction,iErrCode,iTime) "
                                         "VALUES (?,?,?,?,?)"),
                          {QString::fromLatin1(date), tel, action, errCode, seconds}),
              0);
  }

  QStringList Numbers(CallKind kind, QDate from, QDate to) {
    QStringList numbers;
    for (const CallRecordRow& row : records_.Read({kind, from, to}, 0, 1000)) numbers << row.number;
    return numbers;
  }

  QTemporaryDir dir_;
  Database db_;
  // Declared after db_, so db_ is constructed before records_ is given it.
  CallRecords records_{db_};
};

TEST_F(CallRecordsTest, KindsAndDayRangeWithTheToDayIncluded) {
  Add("24-03-01 00:00:00", "first-day", 2, 0, 10);
  Add("24-03-05 00:00:00", "to-midnight", 2, 0, 10);
  Add("24-03-05 23:59:59", "to-evening", 2, 0, 10);
  // Rows one second past each end of the range must be left out.
  Add("24-03-06 00:00:00", "after", 2, 0, 10);
  Add("24-02-29 23:59:59", "before", 2, 0, 10);
  Add("24-03-02 10:00:00", "dialled", 1, 0, 30);
  // Uses the same action as the received rows but has an error code, so it is listed only as
  // Missed.
  Add("24-03-03 10:00:00", "missed", 2, 201, 0);
  // It is listed under none of the three kinds queried below.
  Add("24-03-04 10:00:00", "rejected", 3, 0, 0);
  const QDate from(2024, 3, 1), to(2024, 3, 5);
  // Newest first; the whole "To" day is in the range.
  EXPECT_EQ(Numbers(CallKind::Received, from, to),
            (QStringList{"to-evening", "to-midnight", "first-day"}));
  EXPECT_EQ(Numbers(CallKind::Dialled, from, to), QStringList{"dialled"});
  EXPECT_EQ(Numbers(CallKind::Missed, from, to), QStringList{"missed"});
  // Today..today lists today's calls.
  EXPECT_EQ(Numbers(CallKind::Received, to, to), (QStringList{"to-evening", "to-midnight"}));
}

TEST_F(CallRecordsTest, DeletesByIdSoACallOfTheSameSecondStays) {
  Add("24-03-01 10:00:00", "one", 1, 0, 5);
  // Both rows share the same timestamp, so deleting by id must remove exactly one of them.
  Add("24-03-01 10:00:00", "two", 1, 0, 6);
  const QDate day(2024, 3, 1);
  const std::vector<CallRecordRow> rows = records_.Read({CallKind::Dialled, day, day}, 0, 10);
  ASSERT_EQ(rows.size(), 2u);
  // The test does not rely on the order of two rows from the same second, so it picks the id by
  // number.
  const std::int64_t two = rows.front().number == "two" ? rows.front().id : rows.back().id;
  // Delete returns the ids it removed, which here is only the one asked for.
  EXPECT_EQ(records_.Delete({two}), std::vector<std::int64_t>{two});
  EXPECT_EQ(Numbers(CallKind::Dialled, day, day), QStringList{"one"});
}

TEST_F(CallRecordsTest, ModelReadsAPageAtATimeAndShowsAHiddenCallerAsUnknown) {
  // All 251 inserts run inside one transaction.
  ASSERT_EQ(db_.Execute(QStringLiteral("BEGIN")), 0);
  for (int i = 0; i < 250; ++i) Add("24-03-01 10:00:00", QString::number(i), 2, 201, 0);
  // This is the only row on 2 March and has no number, and as the newest row it sorts first.
  Add("24-03-02 10:00:00", QString(), 2, 201, 0);
  ASSERT_EQ(db_.Execute(QStringLiteral("COMMIT")), 0);
  // With true the model shows the English texts checked here, and the model built with false below
  // shows Chinese ones.
  CallRecordsModel model(records_, true);
  model.Search({CallKind::Missed, QDate(2024, 3, 1), QDate(2024, 3, 2)});
  // Search loads only the first page, not all 251 rows.
  EXPECT_EQ(model.rowCount(), CallRecordsModel::kPageRows);
  EXPECT_EQ(model.data(model.index(0, CallRecordsModel::kPhoneColumn)).toString(), "Unknown Call");
  EXPECT_EQ(model.RowAt(0)->number, QString()) << "the row keeps its number, not the text shown";
  EXPECT_EQ(model.data(model.index(0, CallRecordsModel::kTypeColumn)).toString(), "Missed");
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Begin time");

  // Deleting shown rows does not skip the rows still to come.
  std::vector<std::int64_t> gone = {model.RowAt(1)->id, model.RowAt(2)->id};
  // RemoveIds is given the ids that Delete reports, so the model drops only rows that are really
  // gone from the table.
  model.RemoveIds(records_.Delete(gone));
  while (model.canFetchMore({})) model.fetchMore({});
  // 251 rows were inserted and 2 were deleted.
  EXPECT_EQ(model.rowCount(), 251 - 2);
  QSet<qint64> ids;
  for (int row = 0; row < model.rowCount(); ++row) ids.insert(model.RowAt(row)->id);
  EXPECT_EQ(ids.size(), 249) << "no row twice";

  CallRecordsModel chinese(records_, false);
  // Only 2 March is searched, so row 0 is the caller with no number.
  chinese.Search({CallKind::Missed, QDate(2024, 3, 2), QDate(2024, 3, 2)});
  EXPECT_EQ(chinese.data(chinese.index(0, CallRecordsModel::kPhoneColumn)).toString(),
            QStringLiteral("未知呼叫"));
  EXPECT_EQ(chinese.data(chinese.index(0, CallRecordsModel::kTypeColumn)).toString(),
            QStringLiteral("未接来电"));
}

}  // namespace
}  // namespace k2760
