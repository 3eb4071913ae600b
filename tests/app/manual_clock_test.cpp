/*
 * Checks a clock that moves only when told to. Due timers fire in time order, and each one sees
 * Now() at its own due moment. The elapsed count follows Advance but not SetNow. A callback may
 * restart or stop its own timer.
 */
#include "core/manual_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace k2760 {
namespace {

TEST(ManualClock, RunsDueTimersInTimeOrderWithTheirOwnNow) {
  ManualClock clock;
  const QDateTime start = clock.Now();
  QStringList fired;
  auto repeating = clock.CreateTimer();
  auto single = clock.CreateTimer();
  auto late = clock.CreateTimer();
  repeating->StartRepeating(1000, [&] {
    fired << QStringLiteral("tick@%1").arg(start.msecsTo(clock.Now()));
  });
  single->StartSingleShot(1500, [&] { fired << QStringLiteral("once@%1").arg(start.msecsTo(clock.Now())); });
  late->StartSingleShot(5000, [&] { fired << QStringLiteral("late"); });

  // 2999 ms covers the ticks due at 1000 and 2000 and the single shot at 1500; the tick at 3000
  // and the one at 5000 are not yet due.
  clock.Advance(2999);
  EXPECT_EQ(fired, (QStringList{"tick@1000", "once@1500", "tick@2000"}));
  EXPECT_EQ(start.msecsTo(clock.Now()), 2999);
  EXPECT_FALSE(single->IsActive());
  EXPECT_TRUE(repeating->IsActive());

  repeating->Stop();
  late.reset();  // destroying a timer stops it
  // With one timer stopped and the other destroyed, another 10000 ms fires nothing.
  clock.Advance(10000);
  EXPECT_EQ(fired.size(), 3);
}

TEST(ManualClock, ElapsedFollowsAdvanceButNotSetNow) {
  ManualClock clock;
  std::int64_t seenInCallback = -1;
  auto timer = clock.CreateTimer();
  timer->StartSingleShot(250, [&] { seenInCallback = clock.ElapsedMs(); });
  clock.Advance(300);
  // The callback reads 250, its due time, not the 300 the clock ends at.
  EXPECT_EQ(seenInCallback, 250);
  EXPECT_EQ(clock.ElapsedMs(), 300);
  // Setting the wall clock back (the user changed the time) leaves the monotonic count alone.
  clock.SetNow(clock.Now().addSecs(-3600));
  clock.Advance(100);
  EXPECT_EQ(clock.ElapsedMs(), 400);
}

TEST(ManualClock, CallbackMayRestartOrStopItsTimer) {
  ManualClock clock;
  int fired = 0;
  auto timer = clock.CreateTimer();
  std::function<void()> again = [&] {
    // Each firing starts the next, up to a third; so 1000 ms yields 3 firings, not 10.
    if (++fired < 3) timer->StartSingleShot(100, again);
  };
  timer->StartSingleShot(100, again);
  clock.Advance(1000);
  EXPECT_EQ(fired, 3);

  int ticks = 0;
  timer->StartRepeating(100, [&] {
    // Stopping from inside the second tick prevents every later tick.
    if (++ticks == 2) timer->Stop();
  });
  clock.Advance(1000);
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace k2760
