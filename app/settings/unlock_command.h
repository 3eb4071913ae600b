// `k2760 unlock`: unlocks a card that waits for its PIN, or its PUK and a new PIN, through the
// same logic as the PIN page. The codes come on standard input, one a line, never as arguments.
#pragma once

#include "core/command_registry.h"

namespace k2760 {

class PinController;

inline constexpr CommandUsage kUnlockUsage{
    "unlock", "unlock",
    "unlock the UIM card: its PIN on standard input (or the PUK, then the new PIN, one a line)"};

void RegisterUnlockCommand(CommandRegistry& registry, PinController& pins);

}  // namespace k2760
