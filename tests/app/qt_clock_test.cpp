/*
 * Runs QtClock against Qt's event loop: its timers fire only while QCoreApplication::processEvents
 * runs, and NowSeconds and ElapsedMs are checked against QDateTime and real elapsed time.
 */
#include "core/clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace k2760 {
namespace {

// The real clock's timers need the Qt event loop; these use periods of a few milliseconds.
TEST(QtClock, TimersFireFromTheEventLoop) {
  QtClock clock;
  int single = 0;
  int repeating = 0;
  auto once = clock.CreateTimer();
  auto often = clock.CreateTimer();
  once->StartSingleShot(5, [&] { ++single; });
  often->StartRepeating(2, [&] {
    // Stopping the timer from inside its own callback must end the repeats, so the count is
    // exactly 3.
    if (++repeating == 3) often->Stop();
  });
  EXPECT_TRUE(once->IsActive());
  QElapsedTimer elapsed;
  elapsed.start();
  // The 2 s cap turns a timer that never fires into a failed expectation rather than a hang.
  while ((single == 0 || often->IsActive()) && elapsed.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  EXPECT_EQ(single, 1);
  EXPECT_EQ(repeating, 3);
  EXPECT_FALSE(once->IsActive());
}

TEST(QtClock, NowIsTheSystemTimeAndElapsedMovesForward) {
  QtClock clock;
  EXPECT_LE(std::abs(clock.NowSeconds() - QDateTime::currentSecsSinceEpoch()), 1);
  const std::int64_t before = clock.ElapsedMs();
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_GE(clock.ElapsedMs() - before, 20);
}

}  // namespace
}  // namespace k2760
