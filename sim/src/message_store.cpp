/*
 * Helpers over the card's fixed message slots: finding the lowest free slot, building a used
 * message stamped with the card clock's date and minutes, and counting the used slots.
 */
#include "message_store.h"

#include "k2760sim/card_engine.h"

namespace k2760sim {

std::optional<int> FreeSlot(const MessageStore& store) {
  for (int slot = 0; slot < kMessageSlots; ++slot)
    if (!store[slot].used) return slot;
  return std::nullopt;
}

StoredMessage StampedMessage(const CardEngine& card, std::string number, std::string text) {
  return StoredMessage{true, std::move(number), card.CardDate(), card.CardClockMinutes(), std::move(text)};
}

int CountMessages(const MessageStore& store) {
  int count = 0;
  for (const auto& message : store) count += message.used ? 1 : 0;
  return count;
}

}  // namespace k2760sim
