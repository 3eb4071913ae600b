/*
 * Appends one SmsLog row per record through a parameterized insert; the time is resolved by
 * RecordTime with the clock and stored as text. The record's slot is not written.
 */
#include "messages/message_log.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/record_log.h"

namespace k2760 {

bool MessageLog::Add(const MessageRecord& record) {
  return database_.Execute(
             QStringLiteral("INSERT INTO SmsLog (dtDate,cTel,iAction,iType,iOperateType,iStatus,"
                            "iErrCode,cContent) VALUES (?,?,?,?,?,?,?,?)"),
             {DateTimeText(RecordTime(record.time, clock_)), record.tel, record.action,
              record.type, record.operateType, record.status, record.errCode,
              record.content}) == 0;
}

}  // namespace k2760
