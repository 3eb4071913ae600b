// From the card's ring line to the program knowing a call rings: the simulated card at
// 115,200 bit/s sends "$HTCALL:RING,...", the library parses it on its reader thread, the event
// crosses to the GUI thread and the call controller starts the ring handling (page, sound,
// notifier). Target: within 100 ms.
#include <benchmark/benchmark.h>

#include "bench_support.h"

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
  QTemporaryDir root;
  k2760sim::SimulatedCard sim({.root = root.path().toStdString(), .baud = 115200});
  const CardLibrary& card = ProgramCardLibrary();
  const int32_t params[2] = {3, 5000};
  card.InitComParam(params);
  if (!sim.Start() || card.InitPort(sim.PortPath().c_str(), 115200, 8, 1, 0) != K2760_OK ||
      card.AtEx(0) != K2760_OK) {
    return state.SkipWithError("card not opened");
  }
  AppSettings settings;
  RunFacts facts;
  AppState appState;
  appState.modemState = kModemReady;
  Database database;
  QtClock clock;
  SilentPrompter prompter;
  ThreadCardQueue queue(card);
  AppContext context{settings, facts, appState, database, card, queue, clock, prompter};
  NoWindow window;
  EventDispatch dispatch(context, window);
  CardEventBridge bridge;
  dispatch.Attach(bridge);
  bridge.Register(card);
  CallController calls(context);
  RouteCallEvents(dispatch, calls);

  double worstMs = 0;
  for (auto _ : state) {
    bool rang = false;
    QElapsedTimer sinceRing;
    const auto connection = QObject::connect(&calls, &CallController::ringStarted, [&] {
      worstMs = std::max(worstMs, static_cast<double>(sinceRing.nsecsElapsed()) / 1e6);
      rang = true;
    });
    sinceRing.start();
    sim.Control("ring 13800138000");
    if (!SpinUntil([&] { return rang; })) return state.SkipWithError("no ring");
    QObject::disconnect(connection);
    state.PauseTiming();
    sim.Control("hangup");
    SpinUntil([&] { return calls.CurrentPhase() == CallController::Phase::kIdle; });
    state.ResumeTiming();
  }
  state.counters["max_ms"] = worstMs;
  bridge.Unregister();
  card.ClosePort();
  queue.Stop();
}
BENCHMARK(BM_RingToCallController)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
