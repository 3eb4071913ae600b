// The process-wide state every feature consults: what the card is doing, the unread count, the
// card's clock and the few flags shared between the main window, the event dispatch and the
// features. One object, owned by the program for its whole run, used on the GUI thread.
#pragma once

#include "core/card_clock.h"


namespace k2760 {

// ModemState values.
enum ModemStateValue : int {
  kModemUnknown = 0,        // not yet known; also while the port is handed to dial-up
  kModemReady = 1,
  kModemOnline = 3,         // the data connection holds the port
  kModemInCall = 4,
  kModemSending = 5,
  kModemNoCard = -1,        // card not found, port failed, or card start-up failed
  kModemIncomplete = -2,
  kModemPinNeeded = -3,     // UIM card needs its PIN, or is blocked for good
  kModemPukNeeded = -4,
};

// Icon numbers of the main window's status panel.
inline constexpr int kNewMessageIcon = 264;
inline constexpr int kIncomingCallIcon = 263;

// What several owners read: the features, the event dispatch, the status panel and the exit
// sequence. State one owner keeps to itself lives in that owner.
struct AppState {
  ModemStateValue modemState = kModemUnknown;  // ModemState
  int uimStatus = -1;               // the card's UIM status read at start-up (0..5), -1 unknown
  bool exitRequested = false;       // ExitRequested: end when the current operation ends
  int unreadCount = 0;              // UnreadCount
  CardClock cardClock;              // CardClock: unknown until the card gives its time
  bool messageHoldOff = false;      // MessageHoldOff: set for 30 s after a status token (event 7)
  int lastSignal = 0;               // last At_RSSI value
  bool cardReleased = false;        // CardEvent: set when the card was released at shutdown

  // What the card start-up sequence read.
  bool keepReceived = true;         // the card keeps received messages
  bool keepSent = true;             // the card keeps sent messages
};

}  // namespace k2760
