// The program's start-up in two halves. Prepare() does what needs no card answer: one running
// copy, the working directory, the settings with port discovery, the port and the database.
// StartCard() then runs the card start-up sequence, the features' start-up steps (the sweep of
// stored messages among them) and the UIM status that decides ModemState on the card thread,
// while the window is already up and can be closed. Every failure tells the user through the Prompter (in the language in force) and ends
// start-up.
#pragma once

#include "core/app_state.h"
#include "core/card_startup.h"
#include "core/command_line.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

namespace k2760 {

class CardStartup;
class SimulatorProcess;
class SingleInstance;
class StartupSteps;
struct AppContext;

struct StartupOptions {
  CommandLine commandLine;
  QString settingsFile;     // empty: DefaultSettingsFile()
  QString lockFile;         // empty: SingleInstance::DefaultLockPath()
  QString simulatorBinary;  // empty: SimulatorProcess::DefaultBinary()
};

class AppStartup {
 public:
  enum class Outcome {
    OpenWindow,  // start-up done: open the main window (ModemState says what the card can do)
    Exit,        // end the program with exitCode
  };

  explicit AppStartup(AppContext& context);
  // Stops the simulated card started for --simulate and releases the single-instance lock.
  ~AppStartup();

  // OpenWindow: go on with StartCard().
  Outcome Prepare(const StartupOptions& options);
  // `done` runs once on the GUI thread with the outcome; not after the card was released
  // (the user closed the program meanwhile). `steps` must outlive the start-up.
  void StartCard(const StartupSteps& steps, std::function<void(Outcome)> done);
  // 0 for a second copy (ends silently), 1 for a start-up failure.
  int ExitCode() const { return exitCode_; }
  // Prepare() found another copy of the program running (the caller asks it to show itself).
  bool SecondCopy() const { return secondCopy_; }

 private:
  void OnCardStarted(const CardStartupResult& result);
  void RunStep(std::size_t index);
  void ReadUimStatus();
  void OnUimStatus(int result, int status);
  void Finish(Outcome outcome);
  Outcome Fail(const QString& text, ModemStateValue modemState);
  void FailForRemovedCard();

  AppContext& context_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<SimulatorProcess> simulator_;
  std::unique_ptr<CardStartup> cardStartup_;
  const StartupSteps* steps_ = nullptr;
  std::function<void(Outcome)> done_;
  CardStartupResult card_;  // what the sequence read, for the steps
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool portOpen_ = false;
  int exitCode_ = 0;
  bool secondCopy_ = false;
};

// UIM card states as At_RUIM reports them.
enum UimStatus : int {
  kUimNotLocked = 0,
  kUimAbsent = 1,
  kUimReady = 2,        // PIN passed
  kUimNeedsPin = 3,
  kUimNeedsPuk = 4,
  kUimBlocked = 5,      // locked for good
};

// The text shown for UIM status 0 to 5 in the language chosen; empty for any other status.
QString UimStatusText(int status, bool english);

}  // namespace k2760
