// Going online's costs: one traffic-meter sample (the interface's counters read from sysfs, the
// figures, the warnings, now and then the record), the network records page's first screen over
// 100,000 connection records, and a dial from start to "Login successful." with a scripted pppd
// (process start included: an upper bound of the log line's way to the page). Targets: a sample
// under 1 ms, the first screen within one frame (16 ms), the login under 100 ms.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/manual_clock.h"
#include "core/prompter.h"
#include "core/record_log.h"
#include "net/net_records.h"
#include "net/net_records_model.h"
#include "net/traffic_meter.h"
#include "platform/dialer.h"
#include "platform/interface_counters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using namespace k2760;
using namespace k2760::bench;

// Builds a whole program context over a temporary folder. Members are constructed in declaration
// order, so `context` only binds to members that already exist, and `ok` is computed last. `ok` is
// true only when the folder exists and the database file inside it opened with result 0; each
// benchmark skips when it is false.
struct Program {
  QTemporaryDir dir;
  AppSettings settings;
  RunFacts facts;
  AppState state;
  Database database;
  CardLibrary card;
  SyncCardQueue queue{card};
  ManualClock clock;
  SilentPrompter prompter;
  AppContext context{settings, facts, state, database, card, queue, clock, prompter};
  bool ok = dir.isValid() && database.Open(dir.filePath(QStringLiteral("k2760.db"))) == 0;
};

// Writes the value as decimal text, for example 12345 becomes "12345". Truncate leaves the file
// holding only the new number. If the file cannot be opened, nothing is written and no error is
// reported.
void WriteCounter(const QString& path, std::uint64_t value) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QByteArray::number(value));
}

// Builds a statistics tree for ppp0 under the temporary folder and gives the meter a reader that
// uses that folder as its root. Each sample then reads these files instead of the real
// interface's.
void BM_TrafficMeterSample(benchmark::State& state) {
  Program program;
  const QString statistics = program.dir.filePath(QStringLiteral("sys/class/net/ppp0/statistics"));
  if (!program.ok || !QDir().mkpath(statistics)) return state.SkipWithError("setup");
  const QString root = program.dir.path();
  program.settings.warningFlower = 100;
  program.settings.warningFlowerMonthly = 1000;
  TrafficMeter meter(program.context, [root](const QString& name) {
    return ReadInterfaceCounters(name, root);
  });
  // Both counters start at 0 before Start, so the meter's first reading is zero.
  std::uint64_t bytes = 0;
  WriteCounter(statistics + "/rx_bytes", bytes);
  WriteCounter(statistics + "/tx_bytes", bytes);
  meter.Start(QStringLiteral("ppp0"));
  // Only Sample is timed. Rewriting the counter happens with timing paused. The received count
  // grows by 12,345 per iteration (12,345, then 24,690, and so on), while the sent count stays at
  // 0.
  for (auto _ : state) {
    state.PauseTiming();
    bytes += 12'345;
    WriteCounter(statistics + "/rx_bytes", bytes);
    state.ResumeTiming();
    meter.Sample();
  }
  meter.Stop();
}
// Reported in microseconds of wall time, against the 1 ms target per sample.
BENCHMARK(BM_TrafficMeterSample)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_NetRecordsFirstScreen(benchmark::State& state) {
  Program program;
  if (!program.ok) return state.SkipWithError("setup");
  // Rows are 600 s apart from the start time, so the last of the 100,000 is 99,999 × 600 s, about
  // 694 days later, inside the filter below. cTime cycles 0 to 3599. bDel is 1 on every tenth row
  // (i = 0, 10, 20, …), which is 10,000 rows.
  constexpr int kRows = 100'000;
  const qint64 start = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
  // One transaction around all inserts, so setup does not commit row by row. The results of
  // Execute are not checked.
  program.database.Execute(QStringLiteral("BEGIN"));
  for (int i = 0; i < kRows; ++i) {
    program.database.Execute(QStringLiteral("INSERT INTO NetLog (dtDate,cTime,cRecv,cSend,bDel) "
                                            "VALUES (?,?,?,?,?)"),
                             {DateTimeText(start + i * 600LL), i % 3600, 1'000'000LL + i, 50'000 + i,
                              i % 10 == 0 ? 1 : 0});
  }
  program.database.Execute(QStringLiteral("COMMIT"));
  const NetRecords records(program.database);
  NetRecordsModel model(records, true);
  const NetRecordFilter everything{QDate(2023, 1, 1), QDate(2025, 12, 31)};
  // Each iteration reruns the same query. Passing rowCount to DoNotOptimize keeps the result
  // counted as used.
  for (auto _ : state) {
    model.Query(everything, 0.005f);
    benchmark::DoNotOptimize(model.rowCount());
  }
  // Reports how many rows the model holds after the last query.
  state.counters["rows_shown"] = model.rowCount();
}
BENCHMARK(BM_NetRecordsFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scripted pppd is chosen through K2760_PPPD. FAKE_PPPD_LINES are the lines it prints in
// order. The timed span runs from constructing the Dialer to the kConnected state.
void BM_DialToLoginSuccessful(benchmark::State& state) {
  const QByteArray script = QByteArray(K2760_FAKE_PPPD);
  qputenv("K2760_PPPD", script);
  qputenv("FAKE_PPPD_LINES", "Serial connection established.\nUsing interface ppp0\n"
                             "Connect: ppp0 <--> /dev/ttyUSB0\nPAP authentication succeeded\n"
                             "local  IP address 10.64.64.64\n");
  qputenv("FAKE_PPPD_HOLD", "1");
  QtClock clock;
  for (auto _ : state) {
    Dialer dialer(clock, true);
    bool connected = false;
    // The lambda captures locals by reference. The dialer, and with it the connection, is
    // destroyed at the end of each iteration, before those locals are.
    QObject::connect(&dialer, &Dialer::stateChanged, [&](DialState dial, const QString&) {
      if (dial == DialState::kConnected) connected = true;
    });
    QElapsedTimer waited;
    waited.start();
    if (!dialer.Start({"#777", "vemo", "vemo"}, QStringLiteral("/dev/ttyUSB0"))) {
      return state.SkipWithError("not started");
    }
    // Pumps events in 1 ms slices for at most 5 s. If no kConnected arrives, the whole benchmark
    // is skipped.
    while (!connected && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    if (!connected) return state.SkipWithError("never connected");
    // Hanging up and waiting until the process has ended are left out of the timing, so each
    // iteration starts with no pppd running.
    state.PauseTiming();
    dialer.HangUp();
    while (dialer.IsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    state.ResumeTiming();
  }
}
// A fixed 10 iterations, because each one starts a process.
BENCHMARK(BM_DialToLoginSuccessful)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

// processEvents in the benchmarks needs the QCoreApplication that this helper creates before
// running them.
int main(int argc, char** argv) { return k2760::bench::RunBenchmarksWithEventLoop(argc, argv); }
