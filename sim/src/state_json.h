// The card's whole state as one line of JSON (control command "state"). Texts are UTF-8.
#pragma once

#include <string>

namespace k2760sim {

class CardEngine;

std::string StateJson(const CardEngine& card);

}  // namespace k2760sim
