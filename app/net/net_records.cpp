/*
 * Reads and changes NetLog for the records page. Row queries share one column list (id, start
 * text, then the three figures), which RowsOf parses; FiguresAt reads three consecutive columns,
 * so the SQL column order and the index passed must match. Only rows with bDel=0 are listed or
 * summed. Hide sets that flag per id, while EraseAll deletes NetLog and NetSum rows outright.
 */
#include "net/net_records.h"

#include "core/database.h"
#include "core/day_range.h"

namespace k2760 {
namespace {

// Each figure as a whole number whatever way it was stored: a text counter (" 1999 ") is read by
// its decimal digits, and a negative one, which no meter writes, counts as 0 so that no unsigned
// figure wraps.
constexpr const char* kSeconds = "MAX(CAST(cTime AS INTEGER),0)";
constexpr const char* kReceived = "MAX(CAST(cRecv AS INTEGER),0)";
constexpr const char* kSent = "MAX(CAST(cSend AS INTEGER),0)";

// Figures in three consecutive columns from `first` on.
NetFigures FiguresAt(const Recordset& record, int first) {
  NetFigures figures;
  // Read as signed 64-bit and then cast. The MAX(...,0) in the SQL keeps each value non-negative,
  // so the unsigned cast cannot wrap.
  figures.seconds = record.GetValue(first).toLongLong();
  figures.receivedBytes = static_cast<std::uint64_t>(record.GetValue(first + 1).toLongLong());
  figures.sentBytes = static_cast<std::uint64_t>(record.GetValue(first + 2).toLongLong());
  return figures;
}

QString RowColumns() {
  return QStringLiteral("id, dtDate, %1, %2, %3").arg(kSeconds, kReceived, kSent);
}

std::vector<NetRecordRow> RowsOf(std::unique_ptr<Recordset> records) {
  std::vector<NetRecordRow> rows;
  // A null recordset from a failed query ends the loop at once and yields an empty vector.
  for (; records && !records->IsEof(); records->MoveNext()) {
    NetRecordRow row;
    row.id = records->GetValue(0).toLongLong();
    // The start text is trimmed of surrounding whitespace before it is stored in the row.
    row.begin = records->GetValue(1).toString().trimmed();
    row.figures = FiguresAt(*records, 2);
    rows.push_back(std::move(row));
  }
  return rows;
}

// "yy-MM-dd" of a start text.
constexpr int kDayTextLength = 8;

}  // namespace

std::vector<NetRecordRow> NetRecords::Read(const NetRecordFilter& filter, int offset,
                                           int limit) const {
  // The bound values must follow the placeholders: the day-range bounds first, then LIMIT, then
  // OFFSET.
  QVariantList values = DayRangeBounds(filter.from, filter.to);
  values << limit << offset;
  // Rows with the same start text are ordered by id, so offset paging yields a fixed order between
  // reads.
  return RowsOf(database_.Query(QStringLiteral("SELECT %1 FROM NetLog WHERE bDel=0 AND %2 "
                                               "ORDER BY dtDate DESC, id DESC LIMIT ? OFFSET ?")
                                    .arg(RowColumns(), QLatin1String(kDayRangeCondition)),
                                values));
}

std::optional<NetRecordRow> NetRecords::Latest() const {
  std::vector<NetRecordRow> rows = RowsOf(database_.Query(
      QStringLiteral("SELECT %1 FROM NetLog WHERE bDel=0 ORDER BY id DESC LIMIT 1")
          .arg(RowColumns())));
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::optional<NetTotals> NetRecords::Totals() const {
  // SQLite sums whole numbers exactly in 64 bits (and fails rather than wraps).
  std::unique_ptr<Recordset> sums = database_.Query(
      QStringLiteral("SELECT COUNT(*), SUM(%1), SUM(%2), SUM(%3),"
                     " (SELECT dtDate FROM NetLog WHERE bDel=0 ORDER BY id LIMIT 1),"
                     " (SELECT dtDate FROM NetLog WHERE bDel=0 ORDER BY id DESC LIMIT 1)"
                     " FROM NetLog WHERE bDel=0")
          .arg(kSeconds, kReceived, kSent));
  // An aggregate without GROUP BY gives one row even over no rows. This therefore returns none
  // only when the query failed, and callers check records > 0 instead. SUMs over no rows are NULL
  // and read as 0.
  if (!sums || sums->IsEof()) return std::nullopt;
  NetTotals totals;
  totals.records = sums->GetValue(0).toLongLong();
  totals.figures = FiguresAt(*sums, 1);
  // left(8) keeps the "yy-MM-dd" part. When there are no rows, the subquery is NULL and gives an
  // empty text.
  totals.firstDay = sums->GetValue(4).toString().trimmed().left(kDayTextLength);
  totals.lastDay = sums->GetValue(5).toString().trimmed().left(kDayTextLength);
  return totals;
}

std::vector<std::int64_t> NetRecords::Hide(const std::vector<std::int64_t>& ids) const {
  std::vector<std::int64_t> hidden;
  for (std::int64_t id : ids) {
    // An id counts as hidden when the statement ran without error; the number of changed rows is
    // not checked.
    if (database_.Execute(QStringLiteral("UPDATE NetLog SET bDel=1 WHERE id=?"),
                          {static_cast<qlonglong>(id)}) == 0) {
      hidden.push_back(id);
    }
  }
  return hidden;
}

bool NetRecords::EraseAll() const {
  // Both deletes run even when the first fails, and the result is true only if both succeeded.
  const bool records = database_.Execute(QStringLiteral("DELETE FROM NetLog")) == 0;
  const bool sums = database_.Execute(QStringLiteral("DELETE FROM NetSum")) == 0;
  return records && sums;
}

}  // namespace k2760
