// The recorder of messages: one SmsLog row per received or sent message.
#pragma once

#include <QString>

#include <cstdint>

namespace k2760 {

class Clock;
class Database;

struct MessageRecord {
  int slot = 0;                // the card slot the message came from; not stored
  std::int64_t time = 0;       // seconds since 1970; 0 means now
  QString tel;                 // other party's number (callers copy at most 21 characters)
  int action = 0;              // SmsLog.iAction: 0 received, 1 sent
  int type = 0;                // SmsLog.iType
  int operateType = 0;         // SmsLog.iOperateType: 2 unread, 1 read (received)
  int status = 0;              // SmsLog.iStatus
  int errCode = 0;             // SmsLog.iErrCode
  QString content;             // message text (at most 160 characters)
};

class MessageLog {
 public:
  MessageLog(Database& database, const Clock& clock) : database_(database), clock_(clock) {}
  // Appends one SmsLog row. True when the row was stored.
  bool Add(const MessageRecord& record);

 private:
  Database& database_;
  const Clock& clock_;
};

}  // namespace k2760
