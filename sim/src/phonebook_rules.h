// What a phonebook entry may hold; shared by the AT commands and the control command "pb".
#pragma once

#include "k2760sim/card_state.h"

namespace k2760sim {

// A number of 1 to 20 characters out of digits, "+", "*", "#" and "P" (pause); a GBK name of
// at most 14 bytes without line ends. "EMPTY" is the card's word for a free entry, never a number.
bool ValidEntry(const PhonebookEntry& entry);

// A number a message or call may go to: the same characters as a phonebook number.
bool ValidNumber(std::string_view number);

}  // namespace k2760sim
