// k2760 [--simulate] [--workdir DIR] [--port NAME] [--tray] [--help] [--version]
//       [--exit-when-ready] [tel:NUMBER | sms:NUMBER?body=TEXT]
// k2760 COMMAND [ARGUMENTS...]   (handed to the running k2760 over its command socket)
#pragma once

#include "core/command_registry.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace k2760 {

struct CommandLine {
  bool simulate = false;       // start a simulated card (k2760-sim) and use it
  bool help = false;
  bool version = false;
  bool exitWhenReady = false;  // end as soon as the main window has the card's clock
  bool tray = false;           // --tray: start with the window in the tray (the login start)
  QString workDir;             // --workdir DIR
  QString port;                // --port NAME: the card's tty; discovery is skipped
  // Non-empty: run as a client of the running program. The command's name, then every word
  // after it as given (words starting with "-" included: they belong to the command).
  QStringList clientCommand;
  // A tel: or sms: link given instead of a command (the desktop's URL handler): the running
  // program opens it, or this one once it is up.
  QString link;
  QString error;               // non-empty: the arguments were not understood
};

// arguments[0] is the program name. Accepts "--workdir DIR" and "--workdir=DIR" (same for
// --port). The first word that is not an option starts a client command; the program's own
// options other than --help and --version have no meaning with one and are refused. A first word
// that starts with a URL scheme ("tel:", "sms:", ...) is a link, the last word allowed; which
// links can be opened is for the running program to say.
CommandLine ParseCommandLine(const QStringList& arguments);

// One line per command, "  SYNOPSIS  SUMMARY", the summaries aligned.
QStringList CommandUsageLines(const std::vector<CommandUsage>& commands);

// Empty while $XDG_RUNTIME_DIR names the runtime folder; otherwise a note that the command socket
// lives in a private folder of this user in the temporary directory instead.
QString RuntimeDirectoryNote();

// The usage text printed for --help and after a command-line error: the options, then the
// commands handed to the running program, then where its command socket is looked for.
QString CommandLineUsage(const std::vector<CommandUsage>& commands, const QString& socketPath);

}  // namespace k2760
