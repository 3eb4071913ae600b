// Shared pieces of the GUI tests: a scripted prompter, a fake card library, and a main window
// built over them with a manual clock, as the program builds it over the real ones.
#pragma once

#include "core/app_context.h"
#include "core/app_settings.h"
#include "core/app_state.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/command_registry.h"
#include "core/feature_host.h"
#include "core/feature_links.h"
#include "core/database.h"
#include "core/main_window_controller.h"
#include "core/manual_clock.h"
#include "core/pages/main_window.h"
#include "core/pages/page_factory.h"
#include "core/prompter.h"
#include "core/startup_steps.h"
#include "feature_set.h"
#include "support/scripted_prompter.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace k2760::guitest {

// What the fake card answers and what it was asked; each MainWindowHarness has its own.
struct FakeCard {
  int32_t rssi = 80;
  int32_t cardTime = 0;  // 0: the card does not give its clock yet
  int closePortCalls = 0;
  int registrations = 0;
  bool present = true;
  int32_t speaker = 2;     // AT$HTSTEV: 0 off, 1..3 the level
  int32_t microphone = 0;  // AT$HTMUTE: 0 on
  std::vector<std::string> dialled;
  int hangUps = 0;
};
CardLibrary FakeCardLibrary(FakeCard& fake);

// A dial-up stand-in for the close sequence: ends the connection after the given time on the
// clock, as the real one waits for the line to drop.
class FakeConnection final : public ConnectionCloser {
 public:
  explicit FakeConnection(Clock& clock) : clock_(clock) {}
  bool IsDialInProgress() const override { return dialing; }
  void EndConnection(std::function<void()> done) override;

  bool dialing = false;
  int endCalls = 0;
  int endedConnections = 0;
  int hangUpMs = 3000;

 private:
  Clock& clock_;
  std::unique_ptr<Timer> wait_;
};

// The main window as the program builds it, over fakes. language: 1 English, 0 Chinese.
struct MainWindowHarness {
  explicit MainWindowHarness(int language = 1);
  ~MainWindowHarness();

  // The window's opening (events registered, timers started), window shown.
  void Open();
  // The card gives its clock; the next signal-and-clock poll (5 s later) brings the buttons up.
  void MakeCardClockKnown(int32_t cardTime = 1710496800);
  // Runs deferred deletions and queued calls.
  static void ProcessEvents();

  QTemporaryDir workDir;
  AppSettings settings;
  RunFacts facts;
  AppState state;
  Database database;
  ManualClock clock;
  testing::ScriptedPrompter prompter{testing::ScriptedPrompter::Unscripted::kFail};
  FakeCard fake;
  CardLibrary card;
  SyncCardQueue queue;
  AppContext context;
  CardEventBridge bridge;
  MainWindowController controller;
  PageFactory pages;
  FeatureLinks links;
  CommandRegistry commands;
  StartupSteps steps;
  FeatureHost host;
  FeatureSet features;
  FakeConnection connection;
  MainWindow window;
  int closeRequests = 0;
};

}  // namespace k2760::guitest
