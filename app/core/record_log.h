// The recorders that append one row per received or sent message (SmsLog) and per call
// (TelLog), the date-time text all record tables share, and the conversion of the card's own
// date and time texts.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace k2760 {

class Clock;
class Database;

// "%y-%m-%d %H:%M:%S" in local time, e.g. "05-12-05 19:08:07". Text order is time order.
inline constexpr const char* kDateTimeTextFormat = "yy-MM-dd HH:mm:ss";
QString DateTimeText(std::int64_t secondsSince1970);
// "%y-%m-%d 00:00:00" of the local day: the bound of a day-range selection.
QString DayStartText(const QDate& localDay);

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

struct CallRecord {
  std::int64_t time = 0;       // start of the call, seconds since 1970; 0 means now
  QString tel;                 // number, or "Unknown Call" / "未知呼叫"
  int action = 0;              // TelLog.iAction: 1 outgoing, 2 incoming, 3 rejected
  int errCode = 0;             // TelLog.iErrCode
  int seconds = 0;             // TelLog.iTime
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

class CallLog {
 public:
  CallLog(Database& database, const Clock& clock) : database_(database), clock_(clock) {}
  // Appends one TelLog row. True when the row was stored.
  bool Add(const CallRecord& record);

 private:
  Database& database_;
  const Clock& clock_;
};

// The card's timestamp: month and day from the date text ("MM?DD"), hour and minute from the
// time text ("hh?mm"), year and seconds from the clock's local now. A date that would lie more
// than a day ahead of now belongs to the previous year (a message of 31 December read on
// 1 January). Returns seconds since 1970, or 0 (= now for the recorders) when the texts do not
// hold a valid date and time.
std::int64_t ParseCardTime(const char* date, const char* time, const Clock& clock);

}  // namespace k2760
