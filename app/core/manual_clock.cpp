/*
 * Runs timers by hand for tests. The clock and its timers share one Schedule, so a timer can be
 * stopped, restarted or destroyed from inside a callback and Advance() sees the change on its next
 * scan. Each timer owns one id in that schedule's map, and starting it again replaces its entry.
 */
#include "core/manual_clock.h"

#include <algorithm>
#include <functional>
#include <map>

namespace k2760 {

struct ManualClock::Schedule {
  struct Entry {
    std::int64_t due = 0;
    std::int64_t period = 0;  // 0: single shot
    std::uint64_t order = 0;  // starting order breaks ties between equal due times
    std::function<void()> callback;
  };
  std::int64_t nowMs = 0;
  std::int64_t elapsedMs = 0;  // moved by Advance() only
  std::uint64_t nextOrder = 0;
  std::uint64_t nextId = 0;
  // At most one entry per timer; a stopped or finished single-shot timer has none, which is what
  // IsActive() checks.
  std::map<std::uint64_t, Entry> active;  // by timer id
};

class ManualClock::ManualTimer final : public Timer {
 public:
  explicit ManualTimer(std::shared_ptr<Schedule> schedule)
      : schedule_(std::move(schedule)), id_(schedule_->nextId++) {}
  ~ManualTimer() override { Stop(); }

  void StartSingleShot(int milliseconds, std::function<void()> callback) override {
    Start(milliseconds, 0, std::move(callback));
  }
  void StartRepeating(int milliseconds, std::function<void()> callback) override {
    // A 0 ms repeating timer gets a 1 ms period: a period of 0 would mark it single shot, and each
    // run must move its due time forward for Advance() to end.
    Start(milliseconds, std::max(milliseconds, 1), std::move(callback));
  }
  void Stop() override { schedule_->active.erase(id_); }
  bool IsActive() const override { return schedule_->active.count(id_) != 0; }

 private:
  void Start(int milliseconds, std::int64_t period, std::function<void()> callback) {
    Schedule::Entry entry;
    // A negative delay falls due at the current time, not in the past.
    entry.due = schedule_->nowMs + std::max(milliseconds, 0);
    entry.period = period;
    entry.order = schedule_->nextOrder++;
    entry.callback = std::move(callback);
    schedule_->active[id_] = std::move(entry);
  }

  std::shared_ptr<Schedule> schedule_;
  std::uint64_t id_;
};

ManualClock::ManualClock(QDateTime start) : schedule_(std::make_shared<Schedule>()) {
  schedule_->nowMs = start.toMSecsSinceEpoch();
}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::Now() const {
  return QDateTime::fromMSecsSinceEpoch(schedule_->nowMs, Qt::UTC);
}

void ManualClock::SetNow(const QDateTime& now) { schedule_->nowMs = now.toMSecsSinceEpoch(); }

std::int64_t ManualClock::ElapsedMs() const { return schedule_->elapsedMs; }

std::unique_ptr<Timer> ManualClock::CreateTimer() {
  return std::make_unique<ManualTimer>(schedule_);
}

void ManualClock::Advance(std::int64_t milliseconds) {
  const std::int64_t start = schedule_->nowMs;
  const std::int64_t elapsedAtStart = schedule_->elapsedMs;
  // Example: a 100 ms repeating timer started now, then Advance(250), runs it at +100 and +200,
  // leaves it due at +300 and ends with the clock at +250.
  const std::int64_t target = start + std::max<std::int64_t>(milliseconds, 0);
  for (;;) {
    auto next = schedule_->active.end();
    for (auto it = schedule_->active.begin(); it != schedule_->active.end(); ++it) {
      if (it->second.due > target) continue;
      if (next == schedule_->active.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.order < next->second.order)) {
        next = it;
      }
    }
    if (next == schedule_->active.end()) break;
    // Time never goes back, even for an entry whose due time SetNow has already passed.
    schedule_->nowMs = std::max(schedule_->nowMs, next->second.due);
    schedule_->elapsedMs = elapsedAtStart + (schedule_->nowMs - start);
    auto callback = next->second.callback;  // the callback may restart, stop or destroy it
    // Rescheduling before the call gives the timer a fresh order, so among equal due times it runs
    // after timers started earlier.
    if (next->second.period > 0) {
      next->second.due += next->second.period;
      next->second.order = schedule_->nextOrder++;
    } else {
      schedule_->active.erase(next);
    }
    if (callback) callback();
  }
  schedule_->nowMs = std::max(schedule_->nowMs, target);
  schedule_->elapsedMs = elapsedAtStart + (schedule_->nowMs - start);
}

}  // namespace k2760
