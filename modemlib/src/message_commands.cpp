// Short-message and voice-mail commands.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "answer_text.h"
#include "command_text.h"
#include "k2760.h"
#include "message_answers.h"
#include "set_query.h"
#include "transaction.h"

using k2760::FormatCommand;
using k2760::IsCommandText;
using k2760::kAnswerSize;
using k2760::kCommandSize;
using k2760::ParseLabelledNumber;
using k2760::QueryCommand;
using k2760::QueryValue;
using k2760::SendCommand;
using k2760::SetOrQuery;
using k2760::SetQuery;

namespace {

// A message command carries up to a few hundred bytes of text: it is built in a buffer of its own.
constexpr std::size_t kMessageCommandSize = 500;

// A message text may run over several lines (line feeds), but a carriage return would end the
// command inside it and hand the rest to the card as a command of its own.
bool IsMessageText(const char* text) { return text != nullptr && std::strchr(text, '\r') == nullptr; }

const SetQuery kReceivedStatus{"AT$HTSSRM=", "AT$HTGSRM\r", [](std::string_view answer, int32_t* value) {
                                 return ParseLabelledNumber(answer, "$HTGSRM:", value);
                               }};
const SetQuery kSentStatus{"AT$HTSSSM=", "AT$HTGSSM\r", [](std::string_view answer, int32_t* value) {
                             return ParseLabelledNumber(answer, "$HTGSSM:", value);
                           }};

}  // namespace

// ---> AT$HTTXSM="","555","abc"     <--- OK     (the card accepted the message)
int32_t At_CMGS(const char* number, const char* firstField, const char* text) {
  if (!IsCommandText(number) || !IsCommandText(firstField) || !IsMessageText(text)) return K2760_BAD_ARGUMENT;
  char command[kMessageCommandSize];
  const int length =
      std::snprintf(command, sizeof command, "AT$HTTXSM=\"%s\",\"%s\",\"%s\"\r", firstField, number, text);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof command) return K2760_BAD_ARGUMENT;
  char answer[kAnswerSize];
  return k2760::Transact(command, answer);
}

// ---> AT$HTRDRM=3     <--- $HTRDRM:3,13800138000,06/12,14:30,See you at 8, at the gate
// K2760_OK, or K2760_NO_MESSAGE when the card has no message at that index.
int32_t At_RDRECMS(int32_t index, CardMessage* message) {
  if (message == nullptr) return K2760_BAD_ARGUMENT;
  char command[kCommandSize];
  if (!FormatCommand(command, "AT$HTRDRM=%d\r", index)) return K2760_BAD_ARGUMENT;
  return QueryCommand(command, [message](std::string_view answer) -> int32_t {
    return k2760::ParseReceivedMessage(answer, message);
  });
}

// ---> AT$HTDLRM=3     <--- OK
int32_t At_DELRECMS(int32_t index) { return SendCommand("AT$HTDLRM=%d\r", index); }

// ---> AT$HTCTRM     <--- $HTCTRM:5
int32_t At_RECMSCNT(int32_t* count) {
  return QueryValue("AT$HTCTRM\r", [](std::string_view answer, int32_t* value) {
    return ParseLabelledNumber(answer, "$HTCTRM:", value);
  }, count);
}

// ---> AT$HTSSRM=1     <--- OK
// ---> AT$HTGSRM       <--- $HTGSRM:1
int32_t At_RECMSTS(int32_t* value, int32_t set) { return SetOrQuery(kReceivedStatus, value, set); }

// ---> AT$HTRDSM=2     <--- $HTRDSM:2,13800138000,Hello, again
int32_t At_RDSNDMS(int32_t index, char buf[kAnswerSize]) {
  if (buf == nullptr) return K2760_BAD_ARGUMENT;
  char command[kCommandSize];
  if (!FormatCommand(command, "AT$HTRDSM=%d\r", index)) return K2760_BAD_ARGUMENT;
  return QueryCommand(command, [buf](std::string_view answer) -> int32_t {
    std::string_view text;
    if (!k2760::ParseSentMessage(answer, &text)) return K2760_BAD_ARGUMENT;
    k2760::CopyField(text, buf, kAnswerSize);
    return K2760_OK;
  });
}

// ---> AT$HTDLSM=2     <--- OK
int32_t At_DELSNDMS(int32_t index) { return SendCommand("AT$HTDLSM=%d\r", index); }

// ---> AT$HTCTSM     <--- $HTCTSM:4
int32_t At_SNDMSCNT(int32_t* count) {
  return QueryValue("AT$HTCTSM\r", [](std::string_view answer, int32_t* value) {
    return ParseLabelledNumber(answer, "$HTCTSM:", value);
  }, count);
}

// ---> AT$HTSSSM=1     <--- OK
// ---> AT$HTGSSM       <--- $HTGSSM:1
int32_t At_SNDMSTS(int32_t* value, int32_t set) { return SetOrQuery(kSentStatus, value, set); }

// ---> AT$HTDLAM=1     <--- OK     (the card's "delete all" selector)
int32_t At_DELMS(int32_t selector) { return SendCommand("AT$HTDLAM=%d\r", selector); }

// ---> AT$HTRDVM     <--- $FXRDVM:1,13800138000,06/12,09:05
int32_t At_RDVOXMS(CardMessage* notice) {
  if (notice == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand("AT$HTRDVM\r", [notice](std::string_view answer) -> int32_t {
    return k2760::ParseVoiceMailNotice(answer, notice);
  });
}

// ---> AT$HTDLVM     <--- OK
int32_t At_DELVOXMS(void) { return SendCommand("AT$HTDLVM\r"); }
