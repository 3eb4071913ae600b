// The program's start-up: one running copy, the working directory, the settings with port
// discovery, the port, the database, the card start-up sequence with the sweep of stored
// messages, and the UIM status that decides ModemState. Every failure tells the user through
// the Prompter (in the language in force) and ends start-up.
#pragma once

#include "core/command_line.h"

#include <QString>

#include <memory>

namespace k2760 {

class SimulatorProcess;
class SingleInstance;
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

  Outcome Run(const StartupOptions& options);
  // 0 for a second copy (ends silently), 1 for a start-up failure.
  int ExitCode() const { return exitCode_; }

 private:
  Outcome Fail(const QString& text, int modemState);
  Outcome ReadUimStatus();

  AppContext& context_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<SimulatorProcess> simulator_;
  bool portOpen_ = false;
  int exitCode_ = 0;
};

// The text shown for UIM status 0 to 5 in the language chosen; empty for any other status.
QString UimStatusText(int status, bool english);

}  // namespace k2760
