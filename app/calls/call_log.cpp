/*
 * Inserts one TelLog row per CallRecord, turning its time into date text, and reports success only
 * when the database's Execute returns 0.
 */
#include "calls/call_log.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/record_log.h"

namespace k2760 {

bool CallLog::Add(const CallRecord& record) {
  return database_.Execute(
             QStringLiteral("INSERT INTO TelLog (dtDate,cTel,iAction,iErrCode,iTime) "
                            "VALUES (?,?,?,?,?)"),
             {DateTimeText(RecordTime(record.time, clock_)), record.tel, record.action,
              record.errCode, record.seconds}) == 0;
}

}  // namespace k2760
