// The control language: one line in, one line out starting "OK" or "ERROR". The control socket
// of k2760-sim and SimulatedCard::Control both run it.
#pragma once

#include <string>
#include <string_view>

namespace k2760sim {

class CardEngine;

std::string RunControl(CardEngine& card, std::string_view line);

// The list of control commands with their usage, for --help and the "help" command.
std::string ControlHelp();

}  // namespace k2760sim
