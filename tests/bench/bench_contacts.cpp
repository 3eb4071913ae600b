// Contacts: importing 250 contacts into an empty UIM book against the simulated card at 115,200
// bit/s, compared with the wire time of the commands it sends (target: within 1.1 times); the PC
// list of 10,000 contacts from the query to its first screen (target: under 50 ms); and the
// filter as the user types over those 10,000 (target: under 20 ms a keystroke).
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <k2760sim/simulated_card.h>

#include "contacts/contact_list_model.h"
#include "contacts/contact_store.h"
#include "contacts/pc_contacts.h"
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"
#include "core/prompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace k2760;
using namespace k2760::bench;

// Used three ways: the simulated card's line pace, the port's open speed and the divisor in
// WireSeconds, so changing it changes the target and the measurement together.
constexpr int kWireBaud = 115200;
constexpr double kBitsPerByte = 10;  // start bit, 8 data bits, stop bit
constexpr int kPcContacts = 10'000;
constexpr int kScreenRows = 20;

// Members are built in declaration order, so the queue gets the card library and the context and
// store get everything above them; moving a member above what it takes would hand it an unbuilt
// object.
struct Harness {
  QTemporaryDir dir;
  Database database;
  AppSettings settings;
  RunFacts facts;
  AppState state;
  ManualClock clock;
  SilentPrompter prompter;
  const CardLibrary& card = ProgramCardLibrary();
  ThreadCardQueue queue{card};
  AppContext context{settings, facts, state, database, card, queue, clock, prompter};
  ContactStore store{context};

  Harness() {
    settings.language = 1;
    state.modemState = kModemReady;
    // The database lives in the temporary directory, so each harness starts empty and its file is
    // removed with the harness.
    database.Open(dir.filePath(QStringLiteral("k2760.db")));
  }
  // Runs before any member is destroyed, so the card thread ends while the store and context it
  // may still use exist.
  ~Harness() { queue.Stop(); }
};

// Every field depends on i, so contacts never repeat: i = 42 gives mobile 13800000042 and name
// "Contact 42".
Contact Numbered(int i) {
  Contact c;
  c.name = QStringLiteral("Contact %1").arg(i);
  c.mobile = QString::number(13800000000LL + i);
  c.group = QStringLiteral("Friend");
  c.email = QStringLiteral("c%1@example.com").arg(i);
  return c;
}

// The bytes both ways of one exchange: the command and the card's answer (echo off).
double WireSeconds(const std::string& command, const std::string& answer) {
  // Example: slot 0's read is 15 bytes out and 29 back, 44 bytes at 10 bits each, so 440 / 115,200
  // ≈ 3.8 ms.
  return static_cast<double>(command.size() + answer.size()) * kBitsPerByte / kWireBaud;
}

// What importing into an empty UIM book sends: every slot read once, then one write a contact.
double ImportWireSeconds(const ContactList& contacts) {
  double seconds = 0;
  // Each of the kBookSlots slots is read once and answered as EMPTY, which is what the benchmark
  // loop resets the simulated book to.
  for (int slot = 0; slot < kBookSlots; ++slot) {
    const std::string index = std::to_string(slot);
    seconds += WireSeconds("AT$HTRDUIMPB=" + index + "\r",
                           "\r\n$HTRDUIMPB:" + index + ",EMPTY,\r\n\r\nOK\r\n");
  }
  // Contact n goes to slot n, and its number and name count as their UTF-8 bytes.
  for (int slot = 0; slot < static_cast<int>(contacts.size()); ++slot) {
    const Contact& c = contacts[static_cast<std::size_t>(slot)];
    seconds += WireSeconds("AT$HTADUIMPB=" + std::to_string(slot) + "," + c.mobile.toStdString() +
                               "," + c.name.toStdString() + "\r",
                           "\r\nOK\r\n");
  }
  return seconds;
}

void BM_ImportIntoEmptyUimBook(benchmark::State& state) {
  QTemporaryDir root;
  k2760sim::SimOptions options;
  options.root = root.path().toStdString();
  options.baud = kWireBaud;
  k2760sim::SimulatedCard sim(options);
  if (!sim.Start()) return state.SkipWithError("simulated card not started");
  Harness h;
  const int32_t params[2] = {3, 5000};
  h.card.InitComParam(params);
  if (h.card.InitPort(sim.PortPath().c_str(), kWireBaud, 8, 1, 0) != K2760_OK || h.card.AtEx(0) != K2760_OK) {
    return state.SkipWithError("card not opened");
  }
  ContactList contacts;
  // One contact per slot, so the import fills the book exactly and every write should succeed.
  for (int i = 0; i < kBookSlots; ++i) contacts.push_back(Numbered(i));
  const double wire = ImportWireSeconds(contacts);
  double worstRatio = 0;
  int added = 0;
  for (auto _ : state) {
    // Emptying the book is left out of the timing; without it, later iterations would import into
    // a full book and stop matching ImportWireSeconds.
    state.PauseTiming();
    for (int slot = 0; slot < kBookSlots; ++slot) sim.Control("pb uim " + std::to_string(slot) + " EMPTY");
    state.ResumeTiming();
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<ImportReport> report;
    h.store.Import(StoragePlace::kUim, contacts, [&](ImportReport r) { report = r; });
    while (!report) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Elapsed seconds over wire seconds: 1.08 meets the 1.1 target, and only the slowest iteration
    // is kept.
    worstRatio = std::max(worstRatio, static_cast<double>(elapsed.nsecsElapsed()) / 1e9 / wire);
    added = report->added;
  }
  h.card.ClosePort();
  // added holds the last iteration's report, so a short count in that run skips the result.
  if (added != kBookSlots) return state.SkipWithError("not every contact was written");
  state.counters["wire_ms"] = wire * 1000;
  state.counters["ratio_to_wire"] = worstRatio;
}
BENCHMARK(BM_ImportIntoEmptyUimBook)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

struct PcList {
  Harness h;
  ContactListModel model;
  ContactFilterModel filter;
  PcList() {
    ContactList contacts;
    for (int i = 0; i < kPcContacts; ++i) contacts.push_back(Numbered(i));
    std::optional<ImportReport> report;
    h.store.Import(StoragePlace::kPc, contacts, [&](ImportReport r) { report = r; });
    filter.setSourceModel(&model);
    // The proxy is sorted by the serial column before any contacts are loaded.
    filter.sort(ContactListModel::kSerial);
  }
  // What a view asks for its first screen.
  void ReadFirstScreen() {
    // The min covers filters that leave fewer rows than a screen: 3 matches read only 3 rows.
    for (int row = 0; row < std::min(kScreenRows, filter.rowCount()); ++row)
      for (int column = 0; column < ContactListModel::kColumnCount; ++column)
        benchmark::DoNotOptimize(filter.index(row, column).data());
  }
};

void BM_PcListOf10000(benchmark::State& state) {
  PcList list;
  for (auto _ : state) {
    std::optional<PlaceContents> contents;
    list.h.store.Load(StoragePlace::kPc, 0, [&](PlaceContents c) { contents = std::move(c); });
    // contents is dereferenced at once, so Load must have called back before returning.
    list.model.SetContacts(std::move(contents->contacts), true);
    list.ReadFirstScreen();
  }
}
BENCHMARK(BM_PcListOf10000)->Unit(benchmark::kMillisecond);

void BM_FilterAKeystrokeOver10000(benchmark::State& state) {
  PcList list;
  std::optional<PlaceContents> contents;
  list.h.store.Load(StoragePlace::kPc, 0, [&](PlaceContents c) { contents = std::move(c); });
  list.model.SetContacts(std::move(contents->contacts), true);
  // Ten characters, so each iteration times ten keystrokes, each a longer prefix of the same
  // number.
  const QString typed = QStringLiteral("1380000999");
  int keystrokes = 0;
  double worstMs = 0;
  for (auto _ : state) {
    for (int length = 1; length <= typed.size(); ++length) {
      QElapsedTimer elapsed;
      elapsed.start();
      list.filter.SetKeyword(typed.left(length));
      list.ReadFirstScreen();
      worstMs = std::max(worstMs, static_cast<double>(elapsed.nsecsElapsed()) / 1e6);
      ++keystrokes;
    }
    // Clearing the keyword lets the next iteration start again from the whole list.
    list.filter.SetKeyword({});
  }
  state.counters["keystrokes"] = keystrokes;
  state.counters["worst_keystroke_ms"] = worstMs;
}
BENCHMARK(BM_FilterAKeystrokeOver10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return k2760::bench::RunBenchmarksWithEventLoop(argc, argv); }
