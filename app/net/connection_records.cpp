/*
 * Keeps one NetLog row per connection and reads this month's and the overall usage sums. Open
 * stores the start time and inserts a row with zero figures. Update rewrites that row by its
 * stored id; when no id is held, the statement fails or no row changed, it inserts a fresh row
 * with the current figures and takes its id. Close clears the id so the next Update inserts.
 * ReadUsageSums runs three separate SUM queries through SumOf.
 */
#include "net/connection_records.h"

#include "core/database.h"
#include "core/record_log.h"

namespace k2760 {
namespace {

// Wraps an unsigned byte count as qulonglong, the QVariant type for unsigned 64-bit values, so it
// is bound without narrowing to a signed type.
QVariant Count(std::uint64_t value) { return QVariant::fromValue(static_cast<qulonglong>(value)); }

// A sum query's one number, 0 for no rows or NULL.
double SumOf(Database& database, const QString& sql, const QVariantList& values) {
  std::unique_ptr<Recordset> row = database.Query(sql, values);
  if (!row || row->IsEof()) return 0;
  return row->GetValue(0).toDouble();
}

}  // namespace

bool ConnectionRecord::Open(std::int64_t startSeconds) {
  startSeconds_ = startSeconds;
  // The old id is dropped first, so a failed insert leaves none and the next Update inserts again
  // rather than rewriting a previous connection's row.
  id_ = 0;
  return Insert(0, 0, 0);
}

bool ConnectionRecord::Insert(std::int64_t seconds, std::uint64_t receivedBytes,
                              std::uint64_t sentBytes) {
  if (database_.Execute(QStringLiteral("INSERT INTO NetLog (dtDate,cTime,cRecv,cSend,bDel) "
                                       "VALUES (?,?,?,?,0)"),
                        {DateTimeText(startSeconds_), static_cast<qlonglong>(seconds),
                         Count(receivedBytes), Count(sentBytes)}) != 0) {
    return false;
  }
  // Read right after the insert; this is the id every later Update targets.
  id_ = database_.LastInsertId();
  return true;
}

bool ConnectionRecord::Update(std::int64_t seconds, std::uint64_t receivedBytes,
                              std::uint64_t sentBytes) {
  // With no id the UPDATE never runs. ChangedRows()==1 catches a row that vanished meanwhile, for
  // example after EraseAll, and the row is then inserted again with the same start time and the
  // figures so far.
  if (id_ > 0 &&
      database_.Execute(QStringLiteral("UPDATE NetLog SET cTime=?, cRecv=?, cSend=? WHERE id=?"),
                        {static_cast<qlonglong>(seconds), Count(receivedBytes), Count(sentBytes),
                         static_cast<qlonglong>(id_)}) == 0 &&
      database_.ChangedRows() == 1) {
    return true;
  }
  return Insert(seconds, receivedBytes, sentBytes);
}

UsageSums ReadUsageSums(Database& database, const QDate& today) {
  // The month runs from its first day to the next month's first day. addMonths carries December
  // into January of the next year, so both bounds are always day starts.
  const QDate first(today.year(), today.month(), 1);
  const QVariantList month = {DayStartText(first), DayStartText(first.addMonths(1))};
  UsageSums sums;
  sums.monthSeconds = static_cast<std::int64_t>(
      SumOf(database, QStringLiteral("SELECT SUM(cTime) FROM NetLog WHERE dtDate>=? AND dtDate<?"),
            month));
  sums.monthBytes = static_cast<std::uint64_t>(SumOf(
      database,
      QStringLiteral("SELECT SUM(cRecv)+SUM(cSend) FROM NetLog WHERE dtDate>=? AND dtDate<?"),
      month));
  // Counts only shown rows (bDel=0), whereas both month sums above also include hidden ones.
  sums.totalBytes = static_cast<std::uint64_t>(
      SumOf(database, QStringLiteral("SELECT SUM(cRecv)+SUM(cSend) FROM NetLog WHERE bDel=0"), {}));
  return sums;
}

}  // namespace k2760
