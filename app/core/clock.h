// One interface for time: the current time, a monotonic count and timers. The program uses the
// Qt implementation (QtClock); tests use ManualClock (manual_clock.h), on which timer periods
// cost no real time. Nothing waits: every pause is a timer step, so the window never freezes.
#pragma once

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>

namespace k2760 {

// A timer created by a Clock. Starting a running timer restarts it with the new period and
// callback. Destroying the timer stops it. The callback runs on the thread that owns the clock
// (the GUI thread in the program).
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void StartSingleShot(int milliseconds, std::function<void()> callback) = 0;
  virtual void StartRepeating(int milliseconds, std::function<void()> callback) = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // The current time (UTC instant; convert with toLocalTime() where local time is meant).
  virtual QDateTime Now() const = 0;
  // Seconds since 1970 of Now().
  std::int64_t NowSeconds() const { return Now().toSecsSinceEpoch(); }

  // Milliseconds from some fixed start, never going back when the wall clock is set.
  virtual std::int64_t ElapsedMs() const = 0;

  virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

// The real clock: QDateTime::currentDateTimeUtc(), the steady clock, and QTimer timers (need a
// running Qt event loop on the creating thread).
class QtClock final : public Clock {
 public:
  QDateTime Now() const override;
  std::int64_t ElapsedMs() const override;
  std::unique_ptr<Timer> CreateTimer() override;
};

}  // namespace k2760
