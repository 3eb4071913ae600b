/*
 * Moves messages from the card into the message log. The card thread reads the slots and deletes
 * messages from the card. The result callback stores the rows. Only the slots whose rows were
 * stored are deleted. StartupSweep chains these steps, and SweepStartupStep wraps it as a start-up
 * step.
 */
#include "messages/startup_sweep.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_startup.h"
#include "core/card_text.h"
#include "core/record_log.h"
#include "messages/message_log.h"

namespace k2760 {

CardMessages ReadCardMessages(const CardLibrary& card, int expectedCount) {
  CardMessages read;
  // Reading stops at slot 22, once expectedCount messages are found, or when the port closes. An
  // expectedCount of 0 reads no slot at all.
  for (int slot = 0; slot < kCardMessageSlots && static_cast<int>(read.messages.size()) < expectedCount;
       ++slot) {
    SlotMessage found;
    found.slot = slot;
    const int result = card.At_RDRECMS(slot, &found.message);
    if (result == K2760_PORT_CLOSED) {
      read.portLost = true;
      break;
    }
    // A failed read or an answer naming another slot is skipped, and the loop goes on to the next
    // slot.
    if (result != K2760_OK || found.message.indexOrCount != slot) continue;
    read.messages.push_back(found);
  }
  return read;
}

void DeleteCardMessages(const CardLibrary& card, const std::vector<int>& cardSlots) {
  for (int slot : cardSlots) {
    // Deleting stops at the first closed port, so the remaining slots keep their messages.
    if (card.At_DELRECMS(slot) == K2760_PORT_CLOSED) return;
  }
}

bool StoreReceivedMessage(const CardMessage& message, int operateType, Database& database,
                          const Clock& clock) {
  MessageRecord record;
  record.slot = message.indexOrCount;
  // The number and the text are decoded with their fixed buffer sizes.
  record.time = ParseCardTime(message.date, message.time, clock);
  record.tel = FromCardText(message.number, sizeof message.number);
  record.action = 0;
  record.type = 0;
  record.operateType = operateType;
  record.status = 0;
  record.errCode = 0;
  record.content = FromCardText(message.text, sizeof message.text);
  return MessageLog(database, clock).Add(record);
}

StartupSweep::StartupSweep(AppContext& context) : context_(context) {}

StartupSweep::~StartupSweep() { *alive_ = false; }

void StartupSweep::Run(int expectedCount, std::function<void(SweepResult)> done) {
  done_ = std::move(done);
  context_.cardQueue.Submit<CardMessages>(
      [expectedCount](const CardLibrary& card) { return ReadCardMessages(card, expectedCount); },
      [this, alive = alive_](CardMessages read) {
        if (*alive) OnRead(read);
      });
}

void StartupSweep::OnRead(const CardMessages& read) {
  constexpr int kUnread = 2;
  SweepResult result;
  result.found = static_cast<int>(read.messages.size());
  result.portLost = read.portLost;
  std::vector<int> stored;
  for (const SlotMessage& found : read.messages) {
    if (StoreReceivedMessage(found.message, kUnread, context_.database, context_.clock)) {
      stored.push_back(found.slot);
    }
  }
  result.stored = static_cast<int>(stored.size());
  // Nothing is deleted when no row was stored, or when the port was lost, even for rows that were
  // stored. done gets the result straight away.
  if (stored.empty() || read.portLost) {
    if (done_) done_(result);
    return;
  }
  // Only the stored slots are deleted, on the card thread. done runs after that, unless the sweep
  // was destroyed meanwhile.
  context_.cardQueue.Run([stored](const CardLibrary& card) { DeleteCardMessages(card, stored); },
                         [this, alive = alive_, result] {
                           if (*alive && done_) done_(result);
                         });
}

StartupStep SweepStartupStep(StartupSweep& sweep) {
  return [&sweep](const CardStartupResult& card, std::function<void(StepOutcome)> done) {
    // A card that holds no messages skips the sweep. A port lost during the sweep ends start-up as
    // CardGone.
    if (card.storedMessages == 0) return done(StepOutcome::Continue);
    sweep.Run(card.storedMessages, [done](SweepResult result) {
      done(result.portLost ? StepOutcome::CardGone : StepOutcome::Continue);
    });
  };
}

}  // namespace k2760
