// Shared pieces of the logic tests: the program's context over a temporary database, a scripted
// prompter, a fixed time zone, an environment variable set for one test, and a simulated card on
// a pty with its sysfs root.
#pragma once

#include "core/app_context.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/manual_clock.h"
#include "core/prompter.h"
#include "support/scripted_prompter.h"

#include <k2760sim/simulated_card.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace k2760::testing {

// What a feature's logic is built over in a test: the context and everything it refers to, over
// the given card library (which must outlive it), with a manual clock and a scripted prompter.
// The database stays closed until OpenDatabase(). `Queue` is built from the library and any
// `queueExtras`.
template <class Queue>
class BasicLogicContext {
 public:
  template <class... QueueExtras>
  explicit BasicLogicContext(const CardLibrary& card,
                             ScriptedPrompter::Unscripted unscripted =
                                 ScriptedPrompter::Unscripted::kAnswerOk,
                             QueueExtras&... queueExtras)
      : library(card), queue(card, queueExtras...), prompter(unscripted) {}

  // Opens (creating) the program's database file in `dir`, a folder of this object's own.
  ::testing::AssertionResult OpenDatabase() {
    if (!dir.isValid()) return ::testing::AssertionFailure() << "no temporary folder";
    const int opened = database.Open(dir.filePath(QStringLiteral("k2760.db")));
    if (opened != 0) return ::testing::AssertionFailure() << "Database::Open gave " << opened;
    return ::testing::AssertionSuccess();
  }

  const CardLibrary& library;
  QTemporaryDir dir;
  Database database;
  ManualClock clock;
  AppSettings settings;
  RunFacts facts;
  AppState state;
  Queue queue;
  ScriptedPrompter prompter;
  AppContext context{settings, facts, state, database, library, queue, clock, prompter};
};

using LogicContext = BasicLogicContext<SyncCardQueue>;

// A main window stand-in that records what the event dispatch asked of it.
class RecordingDispatchHost final : public DispatchHost {
 public:
  void SetPanelText(const QString& text) override { panelTexts << text; }
  void SetSignalLevel(int percent) override { levels.push_back(percent); }
  void ShowCardClock(std::int64_t cardClock) override { clocks.push_back(cardClock); }
  void AddStatusIcon(int icon) override { added.push_back(icon); }
  void RemoveStatusIcon(int icon) override { removed.push_back(icon); }
  void OnCardClockKnown() override { ++clockKnown; }
  void EndConnectionForExit() override { ++connectionEnded; }
  void CloseMainWindow() override { ++closed; }

  QStringList panelTexts;
  std::vector<int> levels, added, removed;
  std::vector<std::int64_t> clocks;
  int clockKnown = 0, connectionEnded = 0, closed = 0;
};

// Sets an environment variable for the lifetime of the object (unset when value is null).
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const QByteArray& value);
  ~ScopedEnvironment();

 private:
  const char* name_;
  bool hadValue_;
  QByteArray oldValue_;
};

// Runs local-time conversions in the given zone ("UTC", "America/New_York", ...).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();

 private:
  std::unique_ptr<ScopedEnvironment> tz_;
};

// A simulated card with a root directory (its /dev and /sys trees) and K2760_SYSROOT pointing
// at it while the object lives.
class SimulatedCardRoot {
 public:
  // baud 0: as fast as the pty goes; otherwise bytes are paced like the real wire.
  explicit SimulatedCardRoot(int baud = 0);
  ~SimulatedCardRoot();

  bool Start();
  // Opens the card's port through `library` as start-up does (three tries of each command, each
  // waiting up to `answerTimeoutMs`) and turns the card's echo off.
  ::testing::AssertionResult OpenPort(const CardLibrary& library, int answerTimeoutMs) const;
  std::string Control(const std::string& line);
  QString Root() const { return dir_.path(); }
  QString PortPath() const;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<k2760sim::SimulatedCard> card_;
  std::unique_ptr<ScopedEnvironment> sysroot_;
};

// Runs the Qt event loop (queued calls, timers, socket notifiers) until `done` holds or the deadline passes.
template <class Predicate>
bool SpinUntil(Predicate done, int deadlineMs = 20'000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < deadlineMs) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return done();
}

// Permission bits of a file (a symbolic link's own), or -1 when it does not exist.
int ModeOf(const QString& path);

// Writes "name=value" lines (values quoted) under [General] of an INI file.
void WriteIniFile(const QString& path, const QStringList& lines);

}  // namespace k2760::testing
