/*
 * Builds the SQL behind the call records. Each call kind becomes a condition on TelLog's action
 * and error code. Every read selects the same five columns, and RowsOf turns them into rows by
 * position. Paged reads join the kind with a day range; deletes go by kind, or by one id at a
 * time.
 */
#include "calls/call_records.h"

#include "core/database.h"
#include "core/day_range.h"

namespace k2760 {
namespace {

// The kind's condition; each matches an index on (iAction, dtDate).
QString KindCondition(CallKind kind) {
  switch (kind) {
    case CallKind::Received: return QStringLiteral("iAction=2 AND iErrCode=0");
    case CallKind::Dialled: return QStringLiteral("iAction=1");
    case CallKind::Missed: return QStringLiteral("iAction=2 AND iErrCode>0");
  }
  // A kind outside the enum gets a condition that is always false, so it selects and deletes
  // nothing.
  return QStringLiteral("0");
}

std::vector<CallRecordRow> RowsOf(std::unique_ptr<Recordset> records) {
  std::vector<CallRecordRow> rows;
  // A null recordset yields an empty list.
  for (; records && !records->IsEof(); records->MoveNext()) {
    CallRecordRow row;
    row.id = records->GetValue(0).toLongLong();
    row.begin = records->GetValue(1).toString().trimmed();
    row.number = records->GetValue(2).toString().trimmed();
    row.name = records->GetValue(3).toString().trimmed();
    row.seconds = records->GetValue(4).toInt();
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

// The bound values follow the order of the "?" marks: the day bounds for the range condition, then
// LIMIT, then OFFSET. Sorting by id after dtDate breaks ties, so successive pages neither repeat
// nor skip calls of the same second.
std::vector<CallRecordRow> CallRecords::Read(const CallRecordFilter& filter, int offset,
                                             int limit) const {
  // The "To" day is listed whole: everything before the start of the day after it.
  return RowsOf(database_.Query(
      QStringLiteral("SELECT id, dtDate, cTel, cName, iTime FROM TelLog WHERE %1 AND %2 "
                     "ORDER BY dtDate DESC, id DESC LIMIT ? OFFSET ?")
          .arg(KindCondition(filter.kind), QLatin1String(kDayRangeCondition)),
      DayRangeBounds(filter.from, filter.to) + QVariantList{limit, offset}));
}

std::vector<CallRecordRow> CallRecords::Recent(CallKind kind, int limit) const {
  return RowsOf(database_.Query(
      QStringLiteral("SELECT id, dtDate, cTel, cName, iTime FROM TelLog WHERE %1 "
                     "ORDER BY dtDate DESC, id DESC LIMIT ?")
          .arg(KindCondition(kind)),
      {limit}));
}

bool CallRecords::DeleteAll(CallKind kind) const {
  return database_.Execute(QStringLiteral("DELETE FROM TelLog WHERE %1").arg(KindCondition(kind))) == 0;
}

std::vector<std::int64_t> CallRecords::Delete(const std::vector<std::int64_t>& ids) const {
  std::vector<std::int64_t> deleted;
  for (std::int64_t id : ids) {
    // An id counts as deleted when Execute returns 0 for its statement; the others are left out of
    // the result.
    if (database_.Execute(QStringLiteral("DELETE FROM TelLog WHERE id=?"), {static_cast<qlonglong>(id)}) == 0) {
      deleted.push_back(id);
    }
  }
  return deleted;
}

}  // namespace k2760
