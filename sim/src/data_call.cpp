/*
 * Simulates the card as a data modem, with all state in card.state().data. Dial moves the call
 * from offline to online and answers CONNECT. While unauthenticated, DataReceived passes bytes to
 * TakeRequest, which gathers one PAP request line for Authenticate. A rejected request sends
 * PAP-NAK and EndCall, while an accepted one sends PAP-ACK. After that, bytes count as tx and are
 * watched for the escape sequence, which switches to the command phase where ATH and ATO apply.
 */
#include "data_call.h"

#include <utility>

#include "card_calls.h"
#include "card_replies.h"
#include "k2760sim/data_wire.h"
#include "k2760sim/card_engine.h"

namespace k2760sim {
namespace {

// A PAP request longer than this is not one: the card gives up on it.
constexpr std::size_t kRequestLineMax = 1024;

std::string Framed(std::string_view line) { return "\r\n" + std::string(line) + "\r\n"; }

// The counters go out as a framed stats line on the main line, so the dialler can read them
// between data bytes.
void ReportCounters(CardEngine& card) {
  const DataCall& data = card.state().data;
  card.SendRaw(Framed(wire::StatsLine({data.rx, data.tx})));
}

// The call ends on the card's side: NO CARRIER on the main line, the card offline.
void EndCall(CardEngine& card) {
  DataCall& data = card.state().data;
  data.phase = DataPhase::kOffline;
  data.authenticated = false;
  // Leftover request bytes and partial escape matches are dropped so the next call starts clean.
  data.pending.clear();
  data.escape_tail.clear();
  card.SendRaw(Framed(wire::kNoCarrier));
}

void Authenticate(CardEngine& card, std::string_view line) {
  DataCall& data = card.state().data;
  const auto account = wire::ParsePapRequest(line);
  // The user is recorded even when the request is then refused, so the state shows who tried.
  if (account) data.user = account->first;
  // Acceptance needs a parsable request, no forced auth failure, and both user and password equal
  // to the configured account.
  const bool accepted = account && data.fail != DialFailure::kAuth && account->first == data.account_user &&
                        account->second == data.account_password;
  if (!accepted) {
    card.SendRaw(Framed(wire::kPapNak));
    EndCall(card);
    return;
  }
  data.authenticated = true;
  card.SendRaw(Framed(wire::kPapAck));
  ReportCounters(card);
}

// Before authentication: collects the request line. Returns the bytes after it.
std::string_view TakeRequest(CardEngine& card, std::string_view bytes) {
  DataCall& data = card.state().data;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i];
    if (byte == '\r' || byte == '\n') {
      // Blank lines, such as the "\n" of a "\r\n" pair, are skipped rather than taken as an empty
      // request.
      if (data.pending.empty()) continue;
      const std::string line = std::exchange(data.pending, {});
      Authenticate(card, line);
      // Bytes after the request line survive only if Authenticate left the call online; after a
      // NAK the call is offline and the rest is discarded.
      return data.phase == DataPhase::kOnline ? bytes.substr(i + 1) : std::string_view();
    }
    data.pending += byte;
    // Without a line end within 1024 bytes, the card refuses and ends the call.
    if (data.pending.size() > kRequestLineMax) {
      card.SendRaw(Framed(wire::kPapNak));
      EndCall(card);
      return {};
    }
  }
  return {};
}

// ---> ATD#777  (also ATDT#777, ATD*99#)     <--- CONNECT | NO CARRIER | ERROR
std::string Dial(CardEngine& card, std::string_view args) {
  std::string_view number = args;
  // A single dial-mode letter is stripped, so "T#777" and "#777" dial the same number.
  if (!number.empty() && (number.front() == 'T' || number.front() == 't' || number.front() == 'P' ||
                          number.front() == 'p'))
    number.remove_prefix(1);
  if (!number.empty() && number.back() == ';') return reply::Error();  // a voice call: not a data modem's job
  CardState& state = card.state();
  if (number.empty() || number.size() > static_cast<std::size_t>(kPhoneNumberMax) ||
      number.find_first_not_of("0123456789*#+") != std::string_view::npos)
    return reply::Error();
  // A busy card answers ERROR, whereas network, UIM or forced connect failures below answer NO
  // CARRIER.
  if (state.data.phase != DataPhase::kOffline || state.call.phase != CallPhase::kIdle) return reply::Error();
  if (state.network != 2 || !UimUsable(state.uim_status) || state.data.fail == DialFailure::kConnect)
    return Framed(wire::kNoCarrier);
  DataCall& data = state.data;
  data.phase = DataPhase::kOnline;
  data.number = std::string(number);
  data.user.clear();
  data.authenticated = false;
  data.pending.clear();
  data.escape_tail.clear();
  // Counters restart at zero for each call.
  data.rx = data.tx = 0;
  return Framed(wire::kConnect);
}

}  // namespace

bool InDataMode(const CardEngine& card) { return card.state().data.phase == DataPhase::kOnline; }

bool DataCallUp(const CardEngine& card) { return card.state().data.phase != DataPhase::kOffline; }

void DataReceived(CardEngine& card, std::string_view bytes) {
  DataCall& data = card.state().data;
  if (!data.authenticated) bytes = TakeRequest(card, bytes);
  // A refused request has set the phase offline, so nothing further is counted.
  if (bytes.empty() || data.phase != DataPhase::kOnline) return;
  data.tx += bytes.size();
  // Only the last kEscape.size() bytes are kept, so an escape split across reads still matches,
  // e.g. "+" then "++" leaves "+++".
  data.escape_tail = (data.escape_tail + std::string(bytes));
  if (data.escape_tail.size() > wire::kEscape.size())
    data.escape_tail.erase(0, data.escape_tail.size() - wire::kEscape.size());
  // Counters are reported before the escape check, so the escape bytes are counted too.
  ReportCounters(card);
  if (data.escape_tail == wire::kEscape) {
    data.phase = DataPhase::kCommand;
    data.escape_tail.clear();
    card.SendRaw(reply::Ok());
  }
}

void AddTraffic(CardEngine& card, unsigned long long rx, unsigned long long tx) {
  DataCall& data = card.state().data;
  data.rx += rx;
  data.tx += tx;
  // The dialler hears of the counters only after authentication; before that they just accumulate.
  if (data.authenticated) ReportCounters(card);
}

bool DropDataCall(CardEngine& card) {
  if (!DataCallUp(card)) return false;
  EndCall(card);
  return true;
}

std::string ChannelCommand(CardEngine& card, std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // AT$HTRES1 and AT$HTRES0 work only while a call is ringing; otherwise they, like any other
  // line, get ERROR.
  const bool ringing = card.state().call.phase == CallPhase::kRinging;
  if (line == "AT") return reply::Ok();
  if (line == "AT$HTRES1" && ringing) {
    ConnectCall(card, false);
    return reply::Ok();
  }
  if (line == "AT$HTRES0" && ringing) {
    HangUpHere(card);
    return reply::Ok();
  }
  return reply::Error();
}

void AddDataCommands(CommandTable& table) {
  table["D"] = Dial;
  // After "+++": ATH ends the data call, ATO goes back into it.
  // ---> ATH     <--- OK
  table["H"] = [](CardEngine& card, std::string_view args) {
    // Only "ATH" or "ATH0" are accepted.
    if (!args.empty() && args != "0") return reply::Error();
    DataCall& data = card.state().data;
    data.phase = DataPhase::kOffline;
    data.authenticated = false;
    return reply::Ok();
  };
  // ---> ATO     <--- CONNECT
  table["O"] = [](CardEngine& card, std::string_view args) {
    // ATO resumes the call only from the command phase entered through the escape sequence.
    if (!args.empty() || card.state().data.phase != DataPhase::kCommand) return reply::Error();
    card.state().data.phase = DataPhase::kOnline;
    return Framed(wire::kConnect);
  };
}

const char* DataPhaseName(DataPhase phase) {
  switch (phase) {
    case DataPhase::kOffline:
      return "offline";
    case DataPhase::kOnline:
      return "online";
    case DataPhase::kCommand:
      return "command";
  }
  // Reached only for a value outside the enumerators.
  return "unknown";
}

}  // namespace k2760sim
