// Voice-call, audio and call-forwarding commands.
#include <string_view>

#include "command_text.h"
#include "k2760.h"
#include "set_query.h"
#include "transaction.h"
#include "voice_answers.h"

using k2760::IsCommandText;
using k2760::IsZeroOrOne;
using k2760::ParseSettingValue;
using k2760::QueryCommand;
using k2760::SendCommand;
using k2760::SendTextCommand;
using k2760::SetOrQuery;
using k2760::SetQuery;

namespace {

// Feature codes with a fixed meaning for the register form.
constexpr int32_t kUnregistrableCode = 73;
constexpr int32_t kCodeWithoutNumber = 74;

const SetQuery kMute{"AT$HTMUTE=", "AT$HTMUTE?\r", ParseSettingValue};
const SetQuery kVolume{"AT$HTSTEV=", "AT$HTSTEV?\r", k2760::ParseVolume};
const SetQuery kVolumeNumber{"AT$HTSTEV=", "AT$HTSTEV?\r", ParseSettingValue};
const SetQuery kMicrophoneGain{"AT+MICG=", "AT+MICG?\r", k2760::ParseMicrophoneGain};
const SetQuery kRingMode{"AT$HTRNG=", "AT$HTRNG?\r", ParseSettingValue};
const SetQuery kEarphoneKey{"AT+EARKEY=", "AT+EARKEY?\r", ParseSettingValue};
const SetQuery kCallerId{"AT+CID=", "AT+CID?\r", ParseSettingValue};
const SetQuery kVoiceSetting{"AT+SETVOC=", "AT+SETVOC?\r", ParseSettingValue, IsZeroOrOne};
const SetQuery kAutoAnswer{"ATS0=", "ATS0?\r", k2760::ParseAutoAnswer};

}  // namespace

// ---> AT+CDV"13800138000"     <--- OK     (the call is being set up)
int32_t At_CDV(const char* number) { return SendTextCommand("AT+CDV\"%s\"\r", number); }

// ---> AT$QCCAV     <--- OK     (answers the ringing call)
int32_t AtQCCAV(void) { return SendCommand("AT$QCCAV\r"); }

// ---> AT+CHV     <--- 35 s
// Every hang-up the card confirms is reported as a call end with its duration, as the card's own
// call-end notification is.
int32_t At_CHV(void) {
  return QueryCommand("AT+CHV\r", [](std::string_view answer) -> int32_t {
    int32_t seconds;
    if (!k2760::ParseCallDuration(answer, &seconds)) return K2760_BAD_ARGUMENT;
    k2760::PostEvent(K2760_EV_CALL_ENDED, seconds);
    return K2760_OK;
  });
}

// ---> AT$HTDTMF=5     <--- OK
int32_t At_DTMF(const char* digits) { return SendTextCommand("AT$HTDTMF=%s\r", digits); }

// ---> AT+TONE=0,0,5     <--- OK     (the program's local key click)
int32_t At_TONE(int32_t a, int32_t b, int32_t key) { return SendCommand("AT+TONE=%d,%d,%d\r", a, b, key); }

// ---> AT$HTMUTE?     <--- $HTMUTE: 1
int32_t At_MUTE(int32_t* value, int32_t set) { return SetOrQuery(kMute, value, set); }

// ---> AT$HTSTEV?     <--- $HTSTEV: 5
int32_t At_VOL(int32_t* value, int32_t set) { return SetOrQuery(kVolume, value, set); }

// The same setting as At_VOL, its answer read as a whole number.
int32_t At_VMUTE(int32_t* value, int32_t set) { return SetOrQuery(kVolumeNumber, value, set); }

// ---> AT+MICG?     <--- +MICG: 0,2,0,5
int32_t At_MICG(int32_t* value, int32_t set) { return SetOrQuery(kMicrophoneGain, value, set); }

// ---> AT$HTRNG?     <--- $HTRNG: 1
int32_t At_VIB(int32_t* value, int32_t set) { return SetOrQuery(kRingMode, value, set); }

// ---> AT+EARKEY?     <--- +EARKEY: 0
int32_t At_EARKEY(int32_t* value, int32_t set) { return SetOrQuery(kEarphoneKey, value, set); }

// ---> AT+CID?     <--- +CID: 1
int32_t At_CID(int32_t* value, int32_t set) { return SetOrQuery(kCallerId, value, set); }

// ---> AT+SETVOC?     <--- +SETVOC: 0     (only 0 and 1 may be set)
int32_t At_SETVOC(int32_t* value, int32_t set) { return SetOrQuery(kVoiceSetting, value, set); }

// ---> ATS0?     <--- 001
int32_t AtS0(int32_t* value, int32_t set) { return SetOrQuery(kAutoAnswer, value, set); }

// ---> AT$FXHOOK=1     <--- OK
int32_t At_DIALVOX(int32_t hook) { return SendCommand("AT$FXHOOK=%d\r", hook); }

// CDMA feature codes go out through the dial command.
// ---> AT+CDV*72555     <--- OK     (register forwarding to 555)
// ---> AT+CDV*720       <--- OK     (cancel it)
int32_t At_FORWARD(int32_t code, const char* number, int32_t set) {
  if (set == 0) return SendCommand("AT+CDV*%d0\r", code);
  if (code == kUnregistrableCode) return K2760_BAD_ARGUMENT;
  if (code == kCodeWithoutNumber) return SendCommand("AT+CDV*%d\r", code);
  if (!IsCommandText(number)) return K2760_BAD_ARGUMENT;
  return SendCommand("AT+CDV*%d%s\r", code, number);
}
