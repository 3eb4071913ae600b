// TCP over the card: the account, the dial, the connection and the server address and port.
#include <cstddef>
#include <string_view>

#include "command_text.h"
#include "identity_answers.h"
#include "k2760.h"
#include "set_query.h"
#include "tcp_address.h"

using k2760::IsCommandText;
using k2760::SendCommand;
using k2760::SendTextCommand;

namespace {

// At_CBIP's buffer: a dotted address of at most 15 characters and the NUL.
constexpr std::size_t kServerAddressSize = 16;

}  // namespace

// ---> AT$TCPUID=card     <--- OK
int32_t At_TCPIPACCOUNT(const char* user) {
  return SendTextCommand("AT$TCPUID=%s\r", user);
}

// ---> AT$TCPPASSWD=secret     <--- OK
int32_t At_TCPIPPSW(const char* password) {
  return SendTextCommand("AT$TCPPASSWD=%s\r", password);
}

// ---> ATD=#777     <--- OK
int32_t AtD(const char* text) {
  return SendTextCommand("ATD=%s\r", text);
}

// ---> AT$TCPOPEN=10.0.0.1,8080     <--- OK
int32_t AtOPENTCP(const char* address, int32_t port) {
  if (!IsCommandText(address)) return K2760_BAD_ARGUMENT;
  return SendCommand("AT$TCPOPEN=%s,%d\r", address, port);
}

// ---> AT$TCPCLOSE     <--- OK
int32_t AtCLOSETCP(void) { return SendCommand("AT$TCPCLOSE\r"); }

// ---> AT$TCPEXIT     <--- OK
int32_t AtEXITTCP(void) { return SendCommand("AT$TCPEXIT\r"); }

// The address goes to the card as given, quotes included: "192.168.0.1".
int32_t At_DIP(const char* address) {
  if (address == nullptr || !k2760::IsQuotedAddress(address)) return K2760_BAD_ARGUMENT;
  return SendCommand("AT+GSIP=%s\r", address);
}

// ---> AT+GSPORT="8080"     <--- OK
int32_t At_DPORT(int32_t port) { return SendCommand("AT+GSPORT=\"%d\"\r", port); }

// ---> AT+CBIP?     <--- +CBIP: 10.0.0.172
int32_t At_CBIP(char buf[kServerAddressSize]) {
  if (buf == nullptr) return K2760_BAD_ARGUMENT;
  return k2760::QueryCommand("AT+CBIP?\r", [buf](std::string_view answer) -> int32_t {
    const int32_t stored =
        k2760::ParseTextField(answer, k2760::kAfterSpaceOrColonToLineEnd, buf, kServerAddressSize);
    return stored < 0 ? stored : K2760_OK;
  });
}

// ---> AT+RPORT?       <--- +RPORT: 8080
int32_t At_RPORT(int32_t* port) {
  return k2760::QueryValue("AT+RPORT?\r", k2760::ParseSettingValue, port);
}
