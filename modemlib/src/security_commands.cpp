// Security, clock, call-record and TCP commands.
#include <string_view>

#include "command_text.h"
#include "identity_answers.h"
#include "k2760.h"
#include "security_answers.h"
#include "set_query.h"

using k2760::IsCommandText;
using k2760::QueryCommand;
using k2760::QueryValue;
using k2760::SendCommand;
using k2760::SendTextCommand;

namespace {

// Modes 0 and 1 switch the setting (the card's result is returned); mode 2 reads it into
// `value`. Other modes are refused.
int32_t PinSetting(const char* command_prefix, int32_t mode, int32_t* value) {
  if (mode < 0 || mode > 2) return -6;
  if (mode != 2) return SendCommand("%s%d\r", command_prefix, mode);
  char command[k2760::kCommandSize];
  if (!k2760::FormatCommand(command, "%s%d\r", command_prefix, mode)) return -6;
  return QueryValue(command, k2760::ParseNumberAfterColon, value);
}

int32_t ReadCallRecord(const char* command_prefix, int32_t key, CardCallRecord* record) {
  if (record == nullptr) return -6;
  char command[k2760::kCommandSize];
  if (!k2760::FormatCommand(command, "%s%d\r", command_prefix, key)) return -6;
  return QueryCommand(command, [record](std::string_view answer) {
    return k2760::ParseCallRecord(answer, record);
  });
}

}  // namespace

// ---> AT$HTEPIN=2     <--- $HTEPIN:1     (1: PIN protection on)
int32_t At_PINSTATUS(int32_t mode, int32_t* value) { return PinSetting("AT$HTEPIN=", mode, value); }

// ---> AT$HTIPIN=2     <--- $HTIPIN:0     (the card's automatic PIN entry)
int32_t At_PININPUTSTATUS(int32_t mode, int32_t* value) {
  return PinSetting("AT$HTIPIN=", mode, value);
}

// Result 1 whenever the card answers OK; the caller tells a wrong PIN by attempts left below 3.
int32_t At_INPIN(const char* pin, int32_t* attemptsLeft) {
  if (!IsCommandText(pin)) return -6;
  char command[k2760::kCommandSize];
  if (!k2760::FormatCommand(command, "AT$HTPIN=%s\r", pin)) return -6;
  return QueryValue(command, k2760::ParsePinAttempts, attemptsLeft);
}

int32_t At_NEWPIN(const char* pin) {
  return SendTextCommand("AT$HTSPIN=%s\r", pin);
}

int32_t At_RESETPIN(const char* text) {
  return SendTextCommand("AT$HTRPIN=%s\r", text);
}

int32_t At_PUK(const char* puk, const char* newPin) {
  if (!IsCommandText(puk) || !IsCommandText(newPin)) return -6;
  return SendCommand("AT$HTPUK=%s,%s\r", puk, newPin);
}

int32_t At_KEY(const char* text) {
  return SendTextCommand("AT$HTMPWD=%s\r", text);
}

int32_t At_GETPINFO(char first[20], char second[20]) {
  if (first == nullptr || second == nullptr) return -6;
  return QueryCommand("AT$HTINFO\r", [&](std::string_view answer) {
    return k2760::ParsePinInfo(answer, first, second);
  });
}

// 1 when the card accepted the code and opened its service mode.
int32_t At_SVROPEN(const char* code) {
  return SendTextCommand("AT$HTSSP=%s\r", code);
}

int32_t At_SVRCLOSE(void) { return SendCommand("AT$HTFSP\r"); }

// The last four values go right-aligned in two characters: AT$HTARM=1, 7, 5,30, 0
int32_t At_SetClock(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return SendCommand("AT$HTARM=%d,%2d,%2d,%2d,%2d\r", a, b, c, d, e);
}

int32_t At_DelClock(void) { return SendCommand("AT$HTARMR\r"); }

int32_t At_ENSL(int32_t value) { return SendCommand("AT$HTENSL=%d\r", value); }

// `list` receives the first number, the count n and the n numbers: 2 + n integers, never more
// than 2 + kMaxListCount (1,022), whatever the card sends.
int32_t At_RDSL(int32_t* list) {
  if (list == nullptr) return -6;
  return QueryCommand("AT$HTRDSL\r", [list](std::string_view answer) {
    return k2760::ParseCardList(answer, list);
  });
}

// 1 with the record filled, 0 when the card has no such record.
int32_t At_GetCallRec(int32_t index, CardCallRecord* record) {
  return ReadCallRecord("AT$HTRDCL=", index, record);
}

// The card answers a search with a "$HTRDCL:" line, read as At_GetCallRec reads it.
int32_t At_SearchCallRec(int32_t key, CardCallRecord* record) {
  return ReadCallRecord("AT$HTSRCL=", key, record);
}

int32_t At_DelCallRec(int32_t index) { return SendCommand("AT$HTLDCL=%d\r", index); }

int32_t At_TCPIPACCOUNT(const char* user) {
  return SendTextCommand("AT$TCPUID=%s\r", user);
}

int32_t At_TCPIPPSW(const char* password) {
  return SendTextCommand("AT$TCPPASSWD=%s\r", password);
}

int32_t AtD(const char* text) {
  return SendTextCommand("ATD=%s\r", text);
}

int32_t AtOPENTCP(const char* address, int32_t port) {
  if (!IsCommandText(address)) return -6;
  return SendCommand("AT$TCPOPEN=%s,%d\r", address, port);
}

int32_t AtCLOSETCP(void) { return SendCommand("AT$TCPCLOSE\r"); }

int32_t AtEXITTCP(void) { return SendCommand("AT$TCPEXIT\r"); }

// The address goes to the card as given, quotes included: "192.168.0.1".
int32_t At_DIP(const char* address) {
  if (address == nullptr || !k2760::IsQuotedAddress(address)) return -6;
  return SendCommand("AT+GSIP=%s\r", address);
}

int32_t At_DPORT(int32_t port) { return SendCommand("AT+GSPORT=\"%d\"\r", port); }

int32_t At_CBIP(char buf[16]) {
  if (buf == nullptr) return -6;
  return QueryCommand("AT+CBIP?\r", [buf](std::string_view answer) {
    const int32_t stored =
        k2760::ParseTextField(answer, k2760::kAfterSpaceOrColonToLineEnd, buf, 16);
    return stored < 0 ? stored : 1;
  });
}

// ---> AT+RPORT?       <--- +RPORT: 8080
int32_t At_RPORT(int32_t* port) {
  return QueryValue("AT+RPORT?\r", k2760::ParseSettingValue, port);
}
