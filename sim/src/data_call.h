// The card as a data modem: dialling a data call, the bytes of the call while online, the end
// of the call from either side, and the commands of the card's second tty. The exchange on the
// line is described in data_wire.h.
#pragma once

#include <string>
#include <string_view>

#include "k2760sim/card_state.h"

namespace k2760sim {

class CardEngine;

// True while the main line carries the data call (not escaped): received bytes are data.
bool InDataMode(const CardEngine& card);
// True from CONNECT until the call ends: the card's reports go to the second tty.
bool DataCallUp(const CardEngine& card);

// Bytes received on the main line while in data mode.
void DataReceived(CardEngine& card, std::string_view bytes);
// Control "traffic": adds to the counters and reports them to the dialler.
void AddTraffic(CardEngine& card, unsigned long long rx, unsigned long long tx);
// Control "drop": the network ends the call ("NO CARRIER"); false when there is none.
bool DropDataCall(CardEngine& card);

// One command line of the second tty; its whole answer.
//   ---> AT$HTRES1     <--- OK   (accepts the ringing call)
//   ---> AT$HTRES0     <--- OK   (refuses it)
std::string ChannelCommand(CardEngine& card, std::string_view line);

const char* DataPhaseName(DataPhase phase);

}  // namespace k2760sim
