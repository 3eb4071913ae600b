#include "core/record_log.h"

#include "core/clock.h"

#include <cstring>
#include <optional>

namespace k2760 {
namespace {

// Two decimal digits at text[at], text[at + 1].
std::optional<int> TwoDigits(const char* text, size_t at) {
  const char high = text[at];
  const char low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') return std::nullopt;
  return (high - '0') * 10 + (low - '0');
}

// "dd?dd": the two numbers of a card date ("MM/DD") or time ("hh:mm").
std::optional<std::pair<int, int>> TwoFields(const char* text) {
  if (text == nullptr || strnlen(text, 5) < 5) return std::nullopt;
  const std::optional<int> first = TwoDigits(text, 0);
  const std::optional<int> second = TwoDigits(text, 3);
  if (!first || !second) return std::nullopt;
  return std::make_pair(*first, *second);
}

}  // namespace

QString DateTimeText(std::int64_t secondsSince1970) {
  return QDateTime::fromSecsSinceEpoch(secondsSince1970, Qt::LocalTime)
      .toString(QLatin1String(kDateTimeTextFormat));
}

// A time of 0 (or a failed conversion) stands for the moment of storing.
std::int64_t RecordTime(std::int64_t time, const Clock& clock) {
  return time > 0 ? time : clock.NowSeconds();
}

QString DayStartText(const QDate& localDay) {
  return localDay.toString(QStringLiteral("yy-MM-dd")) + QStringLiteral(" 00:00:00");
}

std::int64_t ParseCardTime(const char* date, const char* time, const Clock& clock) {
  const std::optional<std::pair<int, int>> monthDay = TwoFields(date);
  const std::optional<std::pair<int, int>> hourMinute = TwoFields(time);
  if (!monthDay || !hourMinute) return 0;
  const QDateTime now = clock.Now().toLocalTime();
  const QTime clockTime(hourMinute->first, hourMinute->second, now.time().second());
  if (!clockTime.isValid()) return 0;
  const auto build = [&](int year) {
    return QDateTime(QDate(year, monthDay->first, monthDay->second), clockTime, Qt::LocalTime);
  };
  QDateTime stamp = build(now.date().year());
  // The card gives no year: a date ahead of today was sent last year.
  if (stamp.isValid() && stamp.toSecsSinceEpoch() > now.toSecsSinceEpoch() + 86400) {
    stamp = build(now.date().year() - 1);
  }
  return stamp.isValid() ? stamp.toSecsSinceEpoch() : 0;
}

}  // namespace k2760
