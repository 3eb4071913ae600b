// The window's event loop while the card thread is busy: the longest gap between two ticks of a
// 1 ms timer, while the card thread reads a whole 250-entry phonebook at 115,200 bit/s, and while
// it waits on a card that does not answer. Target: no stall over 50 ms.
#include <benchmark/benchmark.h>

#include "bench_paced_card.h"

#include "core/card_library.h"
#include "core/card_queue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

using k2760::CardLibrary;
using k2760::bench::PacedCard;

constexpr int kTickMs = 1;

// Runs `work` as one request on the card thread and the event loop until its result is back;
// returns the longest gap between two ticks in milliseconds.
double LongestStall(const std::function<void(const CardLibrary&)>& work) {
  k2760::ThreadCardQueue queue(k2760::ProgramCardLibrary());
  bool done = false;
  QElapsedTimer sinceTick;
  qint64 longestNs = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
    sinceTick.restart();
  });
  sinceTick.start();
  ticker.start(kTickMs);
  queue.Run(work, [&] { done = true; });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  queue.Stop();
  return static_cast<double>(longestNs) / 1e6;
}

void BM_EventLoopWhilePhonebookIsRead(benchmark::State& state) {
  PacedCard card(50'000);
  if (!card.Ok()) return state.SkipWithError("card not opened");
  card.Control("pbfill uim");
  double worst = 0;
  int read = 0;
  for (auto _ : state) {
    worst = std::max(worst, LongestStall([&read](const CardLibrary& library) {
      read = 0;
      for (int index = 0; index < K2760_PHONEBOOK_ENTRIES; ++index) {
        PbEntry entry{};
        if (library.At_RDPB(1, index, &entry) == K2760_OK) ++read;
      }
    }));
  }
  if (read != K2760_PHONEBOOK_ENTRIES) return state.SkipWithError("phonebook not read whole");
  state.counters["max_stall_ms"] = worst;
}
BENCHMARK(BM_EventLoopWhilePhonebookIsRead)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EventLoopWhileCardIsSilent(benchmark::State& state) {
  constexpr int kSilentTimeoutMs = 2000;
  PacedCard card(kSilentTimeoutMs);
  if (!card.Ok()) return state.SkipWithError("card not opened");
  card.Control("silent on");
  double worst = 0;
  for (auto _ : state) {
    worst = std::max(worst, LongestStall([](const CardLibrary& library) {
      int32_t rssi = 0;
      library.At_RSSI(&rssi);
    }));
  }
  state.counters["max_stall_ms"] = worst;
}
BENCHMARK(BM_EventLoopWhileCardIsSilent)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return k2760::bench::RunBenchmarksWithEventLoop(argc, argv); }
