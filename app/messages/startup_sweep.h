// Received messages move from the card into SmsLog: at start-up (the sweep of the messages
// waiting on the card) and for each new-message event (StoreReceivedMessage). A message is
// deleted from the card only after its row was stored, so a failed insert loses nothing.
#pragma once

#include <k2760.h>

namespace k2760 {

class Clock;
class Database;
struct CardLibrary;

inline constexpr int kCardMessageSlots = 23;

// Stores one message read from the card (slot = its card index) as a received SmsLog row
// (action 0, type 0, the given operateType: 2 unread, 1 already shown) and then deletes it from
// the card. Returns true when the row was stored; the card copy stays when it was not.
bool StoreReceivedMessage(const CardMessage& message, int slot, int operateType,
                          Database& database, const CardLibrary& card, const Clock& clock);

struct SweepResult {
  int found = 0;    // messages read off the card
  int stored = 0;   // of them stored (and deleted from the card)
};

// Reads slots 0..22 while fewer than expectedCount messages were found; each one found is
// stored as unread. The caller holds the command lock.
SweepResult RunStartupSweep(int expectedCount, Database& database, const CardLibrary& card,
                            const Clock& clock);

}  // namespace k2760
