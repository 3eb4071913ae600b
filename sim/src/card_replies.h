// Every byte shape the card sends: command answers and unsolicited lines. Kept in one place so
// the library's parsers and the card agree on a single definition of each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "k2760sim/card_state.h"

namespace k2760sim::reply {

// ---> AT              <--- \r\nOK\r\n
std::string Ok();
// <--- \r\nERROR\r\n
std::string Error();
// <--- \r\n<line>\r\n\r\nOK\r\n
std::string Info(std::string_view line);
// <--- \r\n<line 1>\r\n<line 2>\r\n...\r\n\r\nOK\r\n
std::string InfoLines(const std::vector<std::string>& lines);

// "<label>:<value>", the card's usual info line (no space after the colon).
std::string Field(std::string_view label, std::string_view value);
std::string Field(std::string_view label, int value);

}  // namespace k2760sim::reply

namespace k2760sim::unsolicited {

// "$HTRXRM:<slot>,<body bytes>,<number>,<MM/DD>,<hh:mm>,<body>\r\n"
std::string MessageStored(int slot, const StoredMessage& message);
// "$HTRXVM:<count>\r\n"
std::string VoiceMailArrived(int count);
// "$HTREADY:\r\n"
std::string Ready();
// "$HTSRV:<word>\r\n", a short status token
std::string StatusToken(std::string_view word);
// "PLEASE ENTER SERVICE CODE\r\n"
std::string ServiceCodeRequest();
std::string CallOrigination();
std::string CallAlerting();
std::string CallConnected();
std::string CallCanceled();
std::string CallEnded(int seconds);
std::string Ring(std::string_view caller);
std::string Waiting(std::string_view caller);
std::string Termination();
std::string Earphone();

}  // namespace k2760sim::unsolicited
