// The server address the TCP commands take.
#pragma once

#include <string_view>

namespace k2760 {

// ---> AT+GSIP="192.168.0.1"
// True for a double-quoted dotted address of four decimal numbers, each 0 to 255.
bool IsQuotedAddress(std::string_view text);

}  // namespace k2760
