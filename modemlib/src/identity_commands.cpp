// Identity, status and line-setting commands.
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "command_text.h"
#include "identity_answers.h"
#include "k2760.h"
#include "set_query.h"
#include "transaction.h"

using k2760::CalendarTime;
using k2760::IsCommandText;
using k2760::kAnswerSize;
using k2760::ParseNumberAfterColon;
using k2760::QueryCommand;
using k2760::QueryValue;
using k2760::SendCommand;
using k2760::SendTextCommand;
using k2760::SetOrQuery;
using k2760::SetOrQueryPair;
using k2760::SetQuery;
using k2760::SetQueryPair;
using k2760::TextShape;
using k2760::Transact;

// ---> AT
// <--- OK
int32_t At(void) {
  char answer[kAnswerSize];
  return Transact("AT\r", answer);
}

// ---> ATE0
// <--- OK
int32_t AtEx(int32_t echo) { return SendCommand("ATE%d\r", echo); }

namespace {

// Buffer sizes of the identity exports, NUL included (the arrays of their k2760.h signatures).
constexpr std::size_t kManufacturerSize = 99;  // At_GMI
constexpr std::size_t kRevisionSize = 60;      // At_GMR
constexpr std::size_t kSerialSize = 25;        // At_GSN, At_ESN
constexpr std::size_t kNumberSize = 20;        // At_MIN, At_MDN
constexpr std::size_t kTimeTextSize = 20;      // At_TIME: "2005-06-12 14:30:05" and its NUL
constexpr std::size_t kAccountInfoSize = 65;   // At_AINF

// The longest texts the card takes in these commands; longer ones are refused before sending.
constexpr std::size_t kMaxServiceCodeLength = 21;
constexpr std::size_t kMaxMinLength = 20;
constexpr std::size_t kMaxResponseTextLength = 31;

// The number of bytes stored in `out`, or the failure.
int32_t ReadText(const char* command, TextShape shape, char* out, std::size_t size) {
  if (out == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand(command, [&](std::string_view answer) -> int32_t {
    return k2760::ParseTextField(answer, shape, out, size);
  });
}

int32_t SuccessOf(int32_t stored) { return stored < 0 ? stored : K2760_OK; }

// Seconds since 1970 of that local date and time; 0 when the result would not be a positive
// 32-bit number (before 1970 or after January 2038).
int32_t LocalCalendarSeconds(const CalendarTime& time) {
  std::tm broken{};
  broken.tm_year = time.year - 1900;
  broken.tm_mon = time.month - 1;
  broken.tm_mday = time.day;
  broken.tm_hour = time.hour;
  broken.tm_min = time.minute;
  broken.tm_sec = time.second;
  broken.tm_isdst = -1;  // daylight saving as the system's zone rules have it
  const std::time_t seconds = std::mktime(&broken);
  if (seconds <= 0 || seconds > INT32_MAX) return 0;
  return static_cast<int32_t>(seconds);
}

}  // namespace

// ---> AT+CAD?     <--- +CAD: 1
int32_t At_CAD(void) { return QueryCommand("AT+CAD?\r", k2760::ParseServiceDigit); }

int32_t At_GMI(char buf[kManufacturerSize]) {
  return SuccessOf(ReadText("AT+GMI\r", k2760::kAfterColonToLineEnd, buf, kManufacturerSize));
}

int32_t At_GMM(char first[k2760::kModelFieldSize], char second[k2760::kModelFieldSize]) {
  if (first == nullptr || second == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand("AT+GMM\r", [&](std::string_view answer) -> int32_t {
    return k2760::ParseModel(answer, first, second);
  });
}

// The length of the revision text stored.
int32_t At_GMR(char buf[kRevisionSize]) {
  return ReadText("AT+GMR\r", k2760::kAfterColonToLineEnd, buf, kRevisionSize);
}

int32_t At_GSN(char buf[kSerialSize]) {
  return SuccessOf(ReadText("AT+GSN\r", k2760::kAfterSpaceToSpace, buf, kSerialSize));
}

int32_t At_ESN(char buf[kSerialSize]) {
  return SuccessOf(ReadText("AT$HTRDESN\r", k2760::kAfterSpaceToSpace, buf, kSerialSize));
}

// The length of the MIN stored.
int32_t At_MIN(char buf[kNumberSize]) {
  return ReadText("AT+MIN?\r", k2760::kAfterSpaceToLineEnd, buf, kNumberSize);
}

// The length of the number stored.
int32_t At_MDN(char buf[kNumberSize]) {
  return ReadText("AT$HTGTNO\r", k2760::kAfterColonToLineEnd, buf, kNumberSize);
}

int32_t At_SET_MDN(const char* number) {
  return SendTextCommand("AT$HTSTNO=%s\r", number);
}

int32_t At_SPC(const char* code) {
  if (!IsCommandText(code, kMaxServiceCodeLength)) return K2760_BAD_ARGUMENT;
  return SendCommand("AT$HTSPC=%s\r", code);
}

int32_t At_WMIN(const char* min) {
  if (!IsCommandText(min, kMaxMinLength)) return K2760_BAD_ARGUMENT;
  return SendCommand("AT+WMIN=%s\r", min);
}

// K2760_SETMIN_CODE_REFUSED: the code was not accepted (the MIN is then not sent);
// K2760_SETMIN_MIN_REFUSED: the card refused the MIN; K2760_SETMIN_FAILED: any other failure of
// the MIN. A closed port stays K2760_PORT_CLOSED.
int32_t At_SETMIN(const char* code, const char* min) {
  const k2760::CommandSequence unlocked_then_written;
  const int32_t code_result = At_SPC(code);
  if (code_result == K2760_PORT_CLOSED) return code_result;
  if (code_result != K2760_OK) return K2760_SETMIN_CODE_REFUSED;
  const int32_t min_result = At_WMIN(min);
  if (min_result == K2760_OK || min_result == K2760_PORT_CLOSED) return min_result;
  return min_result == K2760_CARD_ERROR ? K2760_SETMIN_MIN_REFUSED : K2760_SETMIN_FAILED;
}

int32_t At_RESET(void) { return SendCommand("AT$HTRST\r"); }

// ---> AT$HTTIME   <--- $HTTIME: 20050612143005
// Writes "2005-06-12 14:30:05" and returns the local calendar seconds of that time;
// K2760_BAD_ARGUMENT when the answer names no valid time that a positive 32-bit number can carry.
int32_t At_TIME(char buf[kTimeTextSize]) {
  if (buf == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand("AT$HTTIME\r", [buf](std::string_view answer) -> int32_t {
    CalendarTime time;
    if (!k2760::ParseNetworkTime(answer, &time)) return K2760_BAD_ARGUMENT;
    const int32_t seconds = LocalCalendarSeconds(time);
    if (seconds == 0) return K2760_BAD_ARGUMENT;
    std::snprintf(buf, kTimeTextSize, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute, time.second);
    return seconds;
  });
}

int32_t At_CSQ(int32_t q[2]) {
  if (q == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand("AT+CSQ?\r", [q](std::string_view answer) -> int32_t {
    return k2760::ParseNumberPair(answer, &q[0], &q[1]) ? K2760_OK : K2760_BAD_ARGUMENT;
  });
}

// ---> AT+SLEEP?   <--- +SLEEP: 1     (the set form takes 0 or 1 only)
int32_t At_SLEEP(int32_t* value, int32_t set) {
  static constexpr SetQuery kSleep{"AT+SLEEP=", "AT+SLEEP?\r", k2760::ParseSettingValue,
                                   k2760::IsZeroOrOne};
  return SetOrQuery(kSleep, value, set);
}

// ---> AT+IPR?     <--- +IPR: 115200
int32_t At_IPR(int32_t* value, int32_t set) {
  static constexpr SetQuery kBaud{"AT+IPR=", "AT+IPR?\r", k2760::ParseSettingValue};
  return SetOrQuery(kBaud, value, set);
}

// ---> AT+ICF?     <--- +ICF: 3,3
int32_t At_ICF(int32_t* a, int32_t* b, int32_t set) {
  static constexpr SetQueryPair kFraming{"AT+ICF=", "AT+ICF?\r", k2760::ParseNumberPair};
  return SetOrQueryPair(kFraming, a, b, set);
}

// ---> AT+IFC?     <--- +IFC: 2,2
int32_t At_IFC(int32_t* a, int32_t* b, int32_t set) {
  static constexpr SetQueryPair kFlow{"AT+IFC=", "AT+IFC?\r", k2760::ParseNumberPair};
  return SetOrQueryPair(kFlow, a, b, set);
}

int32_t AtCx(int32_t mode) { return SendCommand("AT&C%d\r", mode); }

int32_t AtDx(int32_t mode) { return SendCommand("AT&D%d\r", mode); }

// The whole configuration listing, as the card sent it.
int32_t AtV(char buf[kAnswerSize]) {
  if (buf == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand("AT&V\r", [buf](std::string_view answer) -> int32_t {
    std::memcpy(buf, answer.data(), answer.size());
    buf[answer.size()] = '\0';
    return K2760_OK;
  });
}

int32_t At_RSP(const char* text) {
  if (!IsCommandText(text, kMaxResponseTextLength)) return K2760_BAD_ARGUMENT;
  return SendCommand("AT+RSP=%s\r", text);
}

// ---> AT+CRM?     <--- +CRM: 2
int32_t At_CRM(int32_t* value, int32_t set) {
  static constexpr SetQuery kCrm{"AT+CRM=", "AT+CRM?\r", k2760::ParseSettingValue};
  return SetOrQuery(kCrm, value, set);
}

int32_t At_AINF(char buf[kAccountInfoSize]) {
  return SuccessOf(ReadText("AT+AINF?\r", k2760::kAfterSpaceOrColonToSpace, buf, kAccountInfoSize));
}

int32_t At_SetAINF(const char* first, const char* second) {
  if (!IsCommandText(first) || !IsCommandText(second)) return K2760_BAD_ARGUMENT;
  return SendCommand("AT+AINF=%s,%s\r", first, second);
}

// ---> AT+CTA?     <--- +CTA: 30
int32_t At_CTA(int32_t* value, int32_t set) {
  static constexpr SetQuery kCta{"AT+CTA=", "AT+CTA?\r", k2760::ParseSettingValue};
  return SetOrQuery(kCta, value, set);
}

// ---> AT+SCT?     <--- +SCT: 0
int32_t At_SCT(int32_t* value, int32_t set) {
  static constexpr SetQuery kSct{"AT+SCT=", "AT+SCT?\r", k2760::ParseSettingValue};
  return SetOrQuery(kSct, value, set);
}

int32_t At_SKTTIME(int32_t* value) {
  return QueryValue("AT*SKT*TIME\r", k2760::ParseSktTime, value);
}

int32_t At_CTYPE(char* kind, char buf[k2760::kCardTypeTextSize]) {
  if (kind == nullptr || buf == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand("AT=CTYPE?\r", [&](std::string_view answer) -> int32_t {
    return k2760::ParseCardType(answer, kind, buf);
  });
}

int32_t At_CREG(int32_t n, int32_t* status) {
  char command[k2760::kCommandSize];
  if (!k2760::FormatCommand(command, "AT+CREG=%d\r", n)) return K2760_BAD_ARGUMENT;
  return QueryValue(command, k2760::ParseRegistrationStatus, status);
}

// UIM card state: 0 not locked, 1 no card, 2 ready, 3 PIN needed, 4 PUK needed, 5 locked.
int32_t At_RUIM(int32_t* status) {
  return QueryValue("AT$HTUSTS\r", ParseNumberAfterColon, status);
}

// ---> AT$HTROAM   <--- $HTROAM:0
int32_t At_ROAM(int32_t* value) { return QueryValue("AT$HTROAM\r", ParseNumberAfterColon, value); }

// ---> AT$HTPING   <--- $HTPING:2     (2: service available)
int32_t At_CDMA(int32_t* service) {
  return QueryValue("AT$HTPING\r", ParseNumberAfterColon, service);
}

int32_t At_NAM(char nam[k2760::kNamFields][k2760::kNamSlotSize]) {
  if (nam == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand("AT$HTDRNI\r",
                      [nam](std::string_view answer) -> int32_t { return k2760::ParseNam(answer, nam); });
}

// ---> AT$HTRSSI   <--- $HTRSSI:75
int32_t At_RSSI(int32_t* rssi) { return QueryValue("AT$HTRSSI\r", ParseNumberAfterColon, rssi); }

int32_t At_NETINFO(int32_t info[k2760::kNetInfoFields]) {
  if (info == nullptr) return K2760_BAD_ARGUMENT;
  return QueryCommand(
      "AT$HTRNET\r", [info](std::string_view answer) -> int32_t { return k2760::ParseNetInfo(answer, info); });
}
