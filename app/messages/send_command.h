// The command socket's `send NUMBER[,NUMBER...] TEXT`: the composer's Send, through the same
// engine, checks and records. TEXT "-" reads the text from the client's standard input (UTF-8);
// several words after the numbers are one text, joined by blanks. The client waits until the
// last part is through.
//
//   $ k2760 send 10086,10010 hello      stdout "Send Success:2"                     exit 0
//   $ k2760 send 10086 -  < note.txt    stdout "Send Success:1 Send False:1"        exit 1
//   $ k2760 send 10086 "a ☺"            stderr "The character "☺" cannot be ..."    exit 2
#pragma once

#include "core/command_registry.h"

namespace k2760 {

class SendEngine;

inline constexpr CommandUsage kSendUsage{
    "send", "send NUMBER[,NUMBER...] TEXT",
    "send TEXT (\"-\": standard input) as a short message to each NUMBER"};

// Registers `send`. `engine` must outlive the registry's use.
void RegisterSendCommand(CommandRegistry& registry, SendEngine& engine);

}  // namespace k2760
