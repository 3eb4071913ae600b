// The companion command run when the computer is about to sleep (SUSPEND_COMMAND): a program
// and its arguments, started detached and never through a shell, so nothing in it is expanded.
#pragma once

#include <QString>

namespace k2760 {

// Starts the command; false when there is none or it could not be started.
bool RunSuspendCommand(const QString& command);

}  // namespace k2760
