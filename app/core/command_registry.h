// The commands of the command socket (`k2760 COMMAND ...`). Core registers `status`; each feature
// registers its own through its entry point. A handler answers once, possibly later (after the
// card has answered): the socket keeps the client waiting until then.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace k2760 {

// Exit statuses of the client, fixed for the scripts that call it.
enum CommandStatus : int {
  kCommandDone = 0,
  kCommandFailed = 1,      // done in part, or the card said no
  kCommandRefused = 2,     // bad input or wrong state: nothing was done
  kCommandNotRunning = 3,  // no running program to ask
};

struct CommandRequest {
  QStringList arguments;  // the words after the command's name
  QByteArray input;       // the client's standard input, for commands that read it
  QString directory;      // the client's working directory (absolute; empty when not told)
};

struct CommandReply {
  int status = kCommandDone;
  QString output;       // printed on the client's standard output (one line, may be empty)
  QStringList errors;   // printed on the client's standard error, one line each
};

using CommandResponder = std::function<void(const CommandReply&)>;
using CommandHandler = std::function<void(const CommandRequest&, CommandResponder reply)>;

// Usage of one command, for `k2760 --help` and the error of a mistyped request.
struct CommandUsage {
  const char* name;
  const char* synopsis;  // "send NUMBER[,NUMBER...] TEXT"
  const char* summary;
};

// Brings the running program's window to the front: what a second start asks for.
inline constexpr CommandUsage kShowUsage{"show", "show", "bring the program's window to the front"};

struct CommandEntry {
  CommandUsage usage;
  // True when the request needs the client's standard input (decided from its arguments).
  std::function<bool(const QStringList& arguments)> readsInput;
  CommandHandler handler;
};

class CommandRegistry {
 public:
  void Register(CommandEntry entry) { commands_.push_back(std::move(entry)); }
  // nullptr for a name nobody registered.
  const CommandEntry* Find(const QString& name) const {
    for (const CommandEntry& entry : commands_)
      if (name == QLatin1String(entry.usage.name)) return &entry;
    return nullptr;
  }
  const std::vector<CommandEntry>& Commands() const { return commands_; }

 private:
  std::vector<CommandEntry> commands_;
};

}  // namespace k2760
