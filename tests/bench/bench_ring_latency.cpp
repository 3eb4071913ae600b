// From the card's ring line to the program knowing a call rings: the simulated card at
// 115,200 bit/s sends "$HTCALL:RING,...", the library parses it on its reader thread, the event
// crosses to the GUI thread and the call controller starts the ring handling (page, sound,
// notifier). Target: within 100 ms.
#include <benchmark/benchmark.h>

#include "bench_paced_card.h"

#include <k2760sim/simulated_card.h>

#include "calls/call_controller.h"
#include "calls/call_events.h"
#include "core/app_context.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/prompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace k2760;
using namespace k2760::bench;

void BM_RingToCallController(benchmark::State& state) {
  PacedProgram program;
  if (!program.card.Ok()) return state.SkipWithError("card not opened");
  program.Listen();
  CallController calls(program.context);
  RouteCallEvents(program.dispatch, calls);

  double worstMs = 0;
  for (auto _ : state) {
    bool rang = false;
    QElapsedTimer sinceRing;
    const auto connection = QObject::connect(&calls, &CallController::ringStarted, [&] {
      worstMs = std::max(worstMs, static_cast<double>(sinceRing.nsecsElapsed()) / 1e6);
      rang = true;
    });
    sinceRing.start();
    program.card.Control("ring 13800138000");
    if (!SpinUntil([&] { return rang; })) return state.SkipWithError("no ring");
    QObject::disconnect(connection);
    state.PauseTiming();
    program.card.Control("hangup");
    SpinUntil([&] { return calls.CurrentPhase() == CallController::Phase::kIdle; });
    state.ResumeTiming();
  }
  state.counters["max_ms"] = worstMs;
}
BENCHMARK(BM_RingToCallController)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return k2760::bench::RunBenchmarksWithEventLoop(argc, argv); }
