/*
 * Supplies the program's real time source: UTC wall time, a monotonic millisecond count from the
 * steady clock, and timers that each wrap one QTimer, whose timeout runs whatever callback the
 * last start call stored.
 */
#include "core/clock.h"

#include <QTimer>

#include <chrono>

namespace k2760 {
namespace {

class QtTimer final : public Timer {
 public:
  QtTimer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // Copy first: the callback may restart or stop this timer.
      auto callback = callback_;
      if (callback) callback();
    });
  }

  void StartSingleShot(int milliseconds, std::function<void()> callback) override {
    Start(milliseconds, std::move(callback), true);
  }
  void StartRepeating(int milliseconds, std::function<void()> callback) override {
    Start(milliseconds, std::move(callback), false);
  }
  void Stop() override { timer_.stop(); }
  bool IsActive() const override { return timer_.isActive(); }

 private:
  // QTimer::start on a running timer restarts it, so a second start replaces both the period and
  // the callback, as the Timer interface promises.
  void Start(int milliseconds, std::function<void()> callback, bool singleShot) {
    callback_ = std::move(callback);
    timer_.setSingleShot(singleShot);
    timer_.start(milliseconds);
  }

  QTimer timer_;
  std::function<void()> callback_;
};

}  // namespace

QDateTime QtClock::Now() const { return QDateTime::currentDateTimeUtc(); }

// Counts from the steady clock's own epoch, so only differences between two values mean anything.
std::int64_t QtClock::ElapsedMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::unique_ptr<Timer> QtClock::CreateTimer() { return std::make_unique<QtTimer>(); }

}  // namespace k2760
