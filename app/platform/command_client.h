// The client side of the command socket: `k2760 COMMAND ...` hands its words to the running
// program, gives it standard input when the command asks for it, prints the answer and ends with
// the command's exit status. Plain blocking POSIX: it runs before any Qt application exists.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace k2760 {

// Returns the exit status: the command's own (0, 1 or 2), or kCommandNotRunning (3) at once,
// after the line "k2760 is not running" on `err`, when no program listens on socketPath. The
// command's output goes to `out`, each of its error lines to `err`; `in` is read (to its end,
// at most 64 KiB) only when the command asks for standard input.
int RunCommandClient(const QString& socketPath, const QStringList& commandAndArguments,
                     std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace k2760
