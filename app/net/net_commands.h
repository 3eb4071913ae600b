// The command socket's `connect` and `disconnect`: the connect page's button, through the same
// connection manager, checks and records. `connect` answers once online or failed.
//
//   $ k2760 connect        stdout "Login successful."               exit 0
//   $ k2760 connect        stderr "PIN locked.Please open PIN first!" exit 2
//   $ k2760 disconnect     stdout "Disconnecting successful!"       exit 0
#pragma once

#include "core/command_registry.h"

namespace k2760 {

class ConnectionManager;

inline constexpr CommandUsage kConnectUsage{"connect", "connect",
                                            "go online with the account in force"};
inline constexpr CommandUsage kDisconnectUsage{"disconnect", "disconnect", "end the connection"};

void RegisterNetCommands(CommandRegistry& registry, ConnectionManager& manager);

}  // namespace k2760
