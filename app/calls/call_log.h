// The recorder of calls: one TelLog row per call.
#pragma once

#include <QString>

#include <cstdint>

namespace k2760 {

class Clock;
class Database;

struct CallRecord {
  std::int64_t time = 0;       // start of the call, seconds since 1970; 0 means now
  QString tel;                 // number, or "Unknown Call" / "未知呼叫"
  int action = 0;              // TelLog.iAction: 1 outgoing, 2 incoming, 3 rejected
  int errCode = 0;             // TelLog.iErrCode
  int seconds = 0;             // TelLog.iTime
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

}  // namespace k2760
