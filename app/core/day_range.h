// A range of whole local days over a record table's dtDate texts: from the first moment of the
// first day up to, not including, the first moment of the day after the last, so the last day is
// listed whole (a bound of "<= last day 00:00:00" would drop everything after its midnight).
#pragma once

#include "core/record_log.h"

#include <QDate>
#include <QVariantList>

namespace k2760 {

// Binds the two values of DayRangeBounds, in that order.
inline constexpr const char* kDayRangeCondition = "dtDate>=? AND dtDate<?";

inline QVariantList DayRangeBounds(const QDate& first, const QDate& last) {
  return {DayStartText(first), DayStartText(last.addDays(1))};
}

}  // namespace k2760
