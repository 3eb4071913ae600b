// PIN commands: protection and automatic entry, entering and changing the PIN, the PUK, the
// card's own password, and the attempts left.
#include <string_view>

#include "command_text.h"
#include "k2760.h"
#include "pin_answers.h"
#include "set_query.h"

using k2760::IsCommandText;
using k2760::QueryValue;
using k2760::SendCommand;
using k2760::SendTextCommand;

namespace {

// The mode argument of the two PIN settings: 0 and 1 are the values to set, 2 reads.
constexpr int32_t kPinSettingOff = 0;
constexpr int32_t kPinSettingRead = 2;

// Modes 0 and 1 switch the setting (the card's result is returned); mode 2 reads it into
// `value`. Other modes are refused.
int32_t PinSetting(const char* command_prefix, int32_t mode, int32_t* value) {
  if (mode < kPinSettingOff || mode > kPinSettingRead) return K2760_BAD_ARGUMENT;
  if (mode != kPinSettingRead) return SendCommand("%s%d\r", command_prefix, mode);
  char command[k2760::kCommandSize];
  if (!k2760::FormatCommand(command, "%s%d\r", command_prefix, mode)) return K2760_BAD_ARGUMENT;
  return QueryValue(command, k2760::ParseNumberAfterColon, value);
}

}  // namespace

// ---> AT$HTEPIN=2     <--- $HTEPIN:1     (1: PIN protection on)
int32_t At_PINSTATUS(int32_t mode, int32_t* value) { return PinSetting("AT$HTEPIN=", mode, value); }

// ---> AT$HTIPIN=2     <--- $HTIPIN:0     (the card's automatic PIN entry)
int32_t At_PININPUTSTATUS(int32_t mode, int32_t* value) {
  return PinSetting("AT$HTIPIN=", mode, value);
}

// K2760_OK whenever the card answers OK; the caller tells a wrong PIN by attempts left below
// all of them (k2760::kPinAttempts).
int32_t At_INPIN(const char* pin, int32_t* attemptsLeft) {
  if (!IsCommandText(pin)) return K2760_BAD_ARGUMENT;
  char command[k2760::kCommandSize];
  if (!k2760::FormatCommand(command, "AT$HTPIN=%s\r", pin)) return K2760_BAD_ARGUMENT;
  return QueryValue(command, k2760::ParsePinAttempts, attemptsLeft);
}

// ---> AT$HTSPIN=5678     <--- OK
int32_t At_NEWPIN(const char* pin) {
  return SendTextCommand("AT$HTSPIN=%s\r", pin);
}

// ---> AT$HTRPIN=12345678     <--- OK     (the attempts back, the PIN kept)
int32_t At_RESETPIN(const char* text) {
  return SendTextCommand("AT$HTRPIN=%s\r", text);
}

// ---> AT$HTPUK=12345678,1234     <--- OK
int32_t At_PUK(const char* puk, const char* newPin) {
  if (!IsCommandText(puk) || !IsCommandText(newPin)) return K2760_BAD_ARGUMENT;
  return SendCommand("AT$HTPUK=%s,%s\r", puk, newPin);
}

// ---> AT$HTMPWD=secret     <--- OK
int32_t At_KEY(const char* text) {
  return SendTextCommand("AT$HTMPWD=%s\r", text);
}

int32_t At_GETPINFO(char first[k2760::kPinInfoFieldSize], char second[k2760::kPinInfoFieldSize]) {
  if (first == nullptr || second == nullptr) return K2760_BAD_ARGUMENT;
  return k2760::QueryCommand("AT$HTINFO\r", [&](std::string_view answer) -> int32_t {
    return k2760::ParsePinInfo(answer, first, second);
  });
}
