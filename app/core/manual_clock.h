// A clock for tests: time moves only when the test says so. Advance() runs every timer that
// falls due on the way, in order of due time, with Now() set to each timer's due time while
// its callback runs. ElapsedMs() follows Advance() only, never SetNow().
#pragma once

#include "core/clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace k2760 {

class ManualClock final : public Clock {
 public:
  // Starts at the given time (default: 2024-03-15 10:00:00 UTC).
  explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 3, 15), QTime(10, 0), Qt::UTC));
  ~ManualClock() override;

  QDateTime Now() const override;
  std::int64_t ElapsedMs() const override;
  std::unique_ptr<Timer> CreateTimer() override;

  // Moves the clock forward, running due timers on the way.
  void Advance(std::int64_t milliseconds);
  // Sets the time without running timers (for tests of date formatting).
  void SetNow(const QDateTime& now);

 private:
  class ManualTimer;
  friend class ManualTimer;
  struct Schedule;
  std::shared_ptr<Schedule> schedule_;
};

}  // namespace k2760
