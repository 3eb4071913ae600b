// `k2760 status`: the program's state as one line of JSON, for scripts and the desktop's own
// tools. It asks the card one question (its network, At_CDMA) when the card can be asked, and
// otherwise answers at once from what the program already knows.
#pragma once

#include "core/app_state.h"
#include "core/command_registry.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace k2760 {

class ConnectionStatus;
struct AppContext;

inline constexpr CommandUsage kStatusUsage{"status", "status",
                                           "print the program's state as one line of JSON"};


struct StatusSnapshot {
  int modemState = kModemUnknown;
  int uimStatus = -1;
  int signalPercent = 0;
  std::optional<int> network;  // At_CDMA's value; none when the card could not be asked
  int unread = 0;
  bool online = false;
  std::int64_t connectedSeconds = 0, sentBytes = 0, receivedBytes = 0;
  std::optional<std::int64_t> cardClock;  // seconds since 1970, while known
};

// {"modem_state":1,"uim_status":1,"signal":80,"network":2,"unread":0,"online":false,
//  "connected_seconds":0,"sent_bytes":0,"received_bytes":0,"card_clock":"2024-03-15T10:00:00"}
// on one line (no line break); card_clock in local time, null while unknown, like network.
QByteArray StatusJson(const StatusSnapshot& snapshot);

// Registers `status`. The state is read when the request comes; connection may be null (no
// dial-up feature): then the program is not online and its counts are zero.
void RegisterStatusCommand(CommandRegistry& registry, AppContext& context,
                           const ConnectionStatus* connection);

}  // namespace k2760
