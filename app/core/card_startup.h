// The fixed command sequence that prepares the card once its port is open: probe, echo off,
// signal, the two message statuses, the count of stored messages.
#pragma once

namespace k2760 {

class Clock;
struct CardLibrary;

struct CardStartupResult {
  int result = -1;             // 1 done, -1 the card answered no probe
  int probes = 0;              // At calls made
  int signal = 0;              // last At_RSSI value (0 when it failed)
  bool receivedStatus = true;  // the card keeps received messages
  bool sentStatus = true;      // the card keeps sent messages
  int storedMessages = 0;      // At_RECMSCNT, 0 when it failed: the start-up unread count
};

inline constexpr int kStartupProbeAttempts = 4;
inline constexpr int kStartupProbePauseMs = 500;

// Runs the sequence; the caller holds the command lock. Waits between probes through the clock.
CardStartupResult RunCardStartup(const CardLibrary& card, Clock& clock);

}  // namespace k2760
