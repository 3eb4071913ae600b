// The call in progress, shared by the AT call commands and the control commands that play the
// far end (ring, answer, hangup).
#pragma once

#include <string>
#include <string_view>

namespace k2760sim {

class CardEngine;

// AT+CDV: the call is set up, then ORIGINATION and ALERTING follow ~200 ms apart.
void DialCall(CardEngine& card, std::string number);
// Control "ring": RING now and every 3 s until answered, rejected or hung up.
void StartRinging(CardEngine& card, std::string caller);
// The dialled party answers (control "answer"), or the user answers a ringing call.
void ConnectCall(CardEngine& card, bool tell_host);
// AT+CHV: ends any call; returns the connected seconds (0 when it never connected).
int HangUpHere(CardEngine& card);
// Control "hangup": the far end ends the call; false when there is none.
bool HangUpFarEnd(CardEngine& card);
// Seconds the current call has been connected.
int ConnectedSeconds(const CardEngine& card);
// Forgets the call without any line (power cycle, unplug).
void DropCall(CardEngine& card);
const char* CallPhaseName(int phase);

}  // namespace k2760sim
