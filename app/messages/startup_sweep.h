// Received messages move from the card into SmsLog: at start-up (the sweep of the messages
// waiting on the card) and for each new-message event. The card is read on the card thread, the
// rows are written on the GUI thread, and a message is deleted from the card only after its row
// was stored, so neither a failed insert nor a pulled-out card loses a message.
#pragma once

#include "core/startup_steps.h"

#include <k2760.h>

#include <functional>
#include <memory>
#include <vector>

namespace k2760 {

class Clock;
class Database;
struct AppContext;
struct CardLibrary;

inline constexpr int kCardMessageSlots = 23;

struct SlotMessage {
  int slot = 0;
  CardMessage message{};
};

struct CardMessages {
  std::vector<SlotMessage> messages;
  bool portLost = false;  // the card went away while being read
};

// On the card thread: reads slots 0..22 until expectedCount messages were found. A message
// counts only when the card's answer names the slot that was asked for: an answer that belongs
// to another slot is neither stored nor deleted.
CardMessages ReadCardMessages(const CardLibrary& card, int expectedCount);

// On the card thread: deletes the given slots.
void DeleteCardMessages(const CardLibrary& card, const std::vector<int>& cardSlots);

// On the GUI thread: stores one message read from the card as a received SmsLog row (action 0,
// type 0, the given operateType: 2 unread, 1 already shown). True when the row was stored.
bool StoreReceivedMessage(const CardMessage& message, int operateType, Database& database,
                          const Clock& clock);

struct SweepResult {
  int found = 0;          // messages read off the card
  int stored = 0;         // of them stored (and deleted from the card)
  bool portLost = false;  // the card went away during the sweep
};

// The start-up sweep: read, store each one found as unread, delete the stored ones from the card.
// `done` runs on the GUI thread unless the object is destroyed first.
class StartupSweep {
 public:
  explicit StartupSweep(AppContext& context);
  ~StartupSweep();

  void Run(int expectedCount, std::function<void(SweepResult)> done);

 private:
  void OnRead(const CardMessages& read);

  AppContext& context_;
  std::function<void(SweepResult)> done_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The start-up step the messages feature registers: the sweep, when the card holds messages.
// `sweep` must outlive the start-up.
StartupStep SweepStartupStep(StartupSweep& sweep);

}  // namespace k2760
