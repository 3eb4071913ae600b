// One interface for time: the current time, blocking waits and timers. The program uses the
// Qt implementation (QtClock); tests use ManualClock (manual_clock.h), on which waits and
// timer periods cost no real time.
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

  // Blocks the caller for the given time. Only for the short pauses of the start-up sequence,
  // which runs before the main window exists; anything that runs while the window is open is
  // written as timer steps instead.
  virtual void Wait(int milliseconds) = 0;

  virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

// The real clock: QDateTime::currentDateTimeUtc(), QTimer timers (need a running Qt event loop
// on the creating thread) and a sleeping Wait.
class QtClock final : public Clock {
 public:
  QDateTime Now() const override;
  void Wait(int milliseconds) override;
  std::unique_ptr<Timer> CreateTimer() override;
};

}  // namespace k2760
