// Storing messages in the card's slots; shared by AT$HTTXSM and the control command "sms".
#pragma once

#include <optional>
#include <string>

#include "k2760sim/card_state.h"

namespace k2760sim {

class CardEngine;

// The first free slot, or nothing when all 23 are taken.
std::optional<int> FreeSlot(const MessageStore& store);

// A message stamped with the card clock's date and time.
StoredMessage StampedMessage(const CardEngine& card, std::string number, std::string text);

int CountMessages(const MessageStore& store);

}  // namespace k2760sim
