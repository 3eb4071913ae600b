// What the benchmarks that run program logic share: a prompter that answers nothing, a window
// that shows nothing, and a wait for the event loop to reach a condition.
#pragma once

#include "core/event_dispatch.h"
#include "core/prompter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdint>

namespace k2760::bench {

class SilentPrompter final : public Prompter {
 public:
  void ShowMessage(const QString&, const QString&, Icon) override {}
  bool AskOkCancel(const QString&, const QString&, Icon) override { return false; }
};

class NoWindow final : public DispatchHost {
 public:
  void SetPanelText(const QString&) override {}
  void SetSignalLevel(int) override {}
  void ShowCardClock(std::int64_t) override {}
  void AddStatusIcon(int) override {}
  void RemoveStatusIcon(int) override {}
  void OnCardClockKnown() override {}
  void EndConnectionForExit() override {}
  void CloseMainWindow() override {}
};

// Runs the event loop until done() holds or the deadline passes; done() at the end.
template <class Predicate>
bool SpinUntil(Predicate done, int deadlineMs = 30'000) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < deadlineMs) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
  }
  return done();
}

// main() of a benchmark whose logic needs Qt's event loop.
inline int RunBenchmarksWithEventLoop(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace k2760::bench
