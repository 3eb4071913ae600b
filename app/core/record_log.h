// What every record table shares: the date-time text of its rows, the day bounds of a range,
// and the conversion of the card's own date and time texts. The recorders themselves belong to
// their features (messages/message_log.h, calls/call_log.h).
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace k2760 {

class Clock;

// "%y-%m-%d %H:%M:%S" in local time, e.g. "05-12-05 19:08:07". Text order is time order.
inline constexpr const char* kDateTimeTextFormat = "yy-MM-dd HH:mm:ss";
QString DateTimeText(std::int64_t secondsSince1970);
// "%y-%m-%d 00:00:00" of the local day: the bound of a day-range selection.
QString DayStartText(const QDate& localDay);

// The moment a record stands for: `time` (seconds since 1970), or now when it is 0.
std::int64_t RecordTime(std::int64_t time, const Clock& clock);

// The card's timestamp: month and day from the date text ("MM?DD"), hour and minute from the
// time text ("hh?mm"), year and seconds from the clock's local now. A date that would lie more
// than a day ahead of now belongs to the previous year (a message of 31 December read on
// 1 January). Returns seconds since 1970, or 0 (= now for the recorders) when the texts do not
// hold a valid date and time.
std::int64_t ParseCardTime(const char* date, const char* time, const Clock& clock);

}  // namespace k2760
