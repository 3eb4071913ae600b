// The command socket's `call NUMBER`, `answer` and `hangup`: the call page's buttons, through the
// same controller methods, checks and records. A refusal's message is the client's error line.
//
//   $ k2760 call 13800138000     stdout "Calling 13800138000"         exit 0
//   $ k2760 answer               stderr "No call is ringing."         exit 2
//   $ k2760 hangup               stdout "Call ended"                  exit 0
#pragma once

#include "core/command_registry.h"

namespace k2760 {

class CallController;
struct AppContext;

inline constexpr CommandUsage kCallUsage{"call", "call NUMBER",
                                         "dial NUMBER (digits, *, #, +; at most 29)"};
inline constexpr CommandUsage kAnswerUsage{"answer", "answer", "answer the ringing call"};
inline constexpr CommandUsage kHangUpUsage{"hangup", "hangup",
                                           "end the call on the line, or refuse a ringing one"};

// Registers the three commands. `controller` and `context` must outlive the registry's use.
void RegisterCallCommands(CommandRegistry& registry, CallController& controller,
                          const AppContext& context);

}  // namespace k2760
