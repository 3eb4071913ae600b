// The benchmarks that time the card's wire: the simulated card at 115,200 bit/s with its port
// opened through the program's card library, and the program's logic over it (a card thread,
// the real clock, a database in a temporary folder, the card's events when asked for).
#pragma once

#include "bench_support.h"

#include <k2760sim/simulated_card.h>

#include "core/app_context.h"
#include "core/app_settings.h"
#include "core/app_state.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/run_facts.h"

#include <QTemporaryDir>

#include <k2760.h>

namespace k2760::bench {

inline constexpr int kWireBaud = 115200;

class PacedCard {
 public:
  explicit PacedCard(int answerTimeoutMs = 5000)
      : sim_({.root = root_.path().toStdString(), .baud = kWireBaud}) {
    if (!sim_.Start()) return;
    const int32_t params[2] = {3, answerTimeoutMs};
    library_.InitComParam(params);
    ok_ = library_.InitPort(sim_.PortPath().c_str(), kWireBaud, 8, 1, 0) == K2760_OK &&
          library_.AtEx(0) == K2760_OK;
  }
  ~PacedCard() {
    library_.ClosePort();
    sim_.Stop();
  }
  PacedCard(const PacedCard&) = delete;
  PacedCard& operator=(const PacedCard&) = delete;

  bool Ok() const { return ok_; }
  const CardLibrary& Library() const { return library_; }
  std::string Control(const std::string& line) { return sim_.Control(line); }

 private:
  QTemporaryDir root_;
  k2760sim::SimulatedCard sim_;
  const CardLibrary& library_ = ProgramCardLibrary();
  bool ok_ = false;
};

struct PacedProgram {
  PacedCard card;
  QTemporaryDir dir;
  Database database;
  AppSettings settings;
  RunFacts facts;
  AppState state;
  QtClock clock;
  SilentPrompter prompter;
  ThreadCardQueue queue{card.Library()};
  AppContext context{settings, facts, state, database, card.Library(), queue, clock, prompter};
  NoWindow window;
  EventDispatch dispatch{context, window};
  CardEventBridge bridge;

  PacedProgram() {
    state.modemState = kModemReady;
    database.Open(dir.filePath(QStringLiteral("k2760.db")));
  }
  ~PacedProgram() {
    if (listening_) bridge.Unregister();
    queue.Stop();
  }
  PacedProgram(const PacedProgram&) = delete;
  PacedProgram& operator=(const PacedProgram&) = delete;

  // The card's notifications reach `dispatch` from now on.
  void Listen() {
    dispatch.Attach(bridge);
    bridge.Register(card.Library());
    listening_ = true;
  }

 private:
  bool listening_ = false;
};

}  // namespace k2760::bench
