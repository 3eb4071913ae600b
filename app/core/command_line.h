// k2760 [--simulate] [--workdir DIR] [--port NAME] [--help] [--version] [--exit-when-ready]
#pragma once

#include <QString>
#include <QStringList>

namespace k2760 {

struct CommandLine {
  bool simulate = false;       // start a simulated card (k2760-sim) and use it
  bool help = false;
  bool version = false;
  bool exitWhenReady = false;  // end as soon as the main window has the card's clock
  QString workDir;             // --workdir DIR
  QString port;                // --port NAME: the card's tty; discovery is skipped
  QString error;               // non-empty: the arguments were not understood
};

// arguments[0] is the program name. Accepts "--workdir DIR" and "--workdir=DIR" (same for
// --port).
CommandLine ParseCommandLine(const QStringList& arguments);

// The usage text printed for --help and after a command-line error.
QString CommandLineUsage();

}  // namespace k2760
