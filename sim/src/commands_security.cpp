// PIN, service mode, alarm, call-record and TCP commands.
#include <cstdio>

#include "card_replies.h"
#include "command_args.h"
#include "k2760sim/card_engine.h"

namespace k2760sim {
namespace {

using reply::Error;
using reply::Field;
using reply::Info;
using reply::Ok;

bool ValidPin(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 8) return false;
  for (char c : pin)
    if (c < '0' || c > '9') return false;
  return true;
}

// AT$HTEPIN / AT$HTIPIN: mode 0 or 1 changes the setting (service mode only), 2 reads it.
std::string PinSetting(CardEngine& card, std::string_view args, std::string_view label, int& setting) {
  const auto value = AssignedValue(args);
  const auto mode = value ? ParseInt(*value) : std::nullopt;
  if (!mode || *mode < 0 || *mode > 2) return Error();
  if (*mode == 2) return Info(Field(label, setting));
  if (!card.state().service_open || !UimUsable(card.state().uim_status)) return Error();
  setting = *mode;
  return Ok();
}

// A wrong PIN or PUK costs an attempt; the last one moves the UIM card on to `blocked_status`.
// The answer names the attempts left after "INCORRECT:".
std::string WrongCode(std::string_view label, int& attempts, int& uim_status, int blocked_status) {
  attempts = attempts > 0 ? attempts - 1 : 0;
  if (attempts == 0) uim_status = blocked_status;
  return Info(std::string(label) + ": INCORRECT:" + std::to_string(attempts));
}

std::string CallRecordLine(const CardCallRecord& record) {
  return "$HTRDCL:" + std::to_string(record.kind) + "," + record.number + "," +
         std::to_string(record.seconds) + "," + record.time;
}

std::optional<int> IntArgument(std::string_view args) {
  const auto value = AssignedValue(args);
  return value ? ParseInt(*value) : std::nullopt;
}

// "a.b.c.d" with each part 0-255.
bool ValidAddress(std::string_view text) {
  const auto parts = Split(text, '.');
  if (parts.size() != 4) return false;
  for (const auto part : parts) {
    const auto number = ParseInt(part);
    if (!number || *number < 0 || *number > 255 || part.front() == '-') return false;
  }
  return true;
}

std::string StoreText(std::string& target, std::string_view args, std::size_t max) {
  const auto text = AssignedValue(args);
  if (!text || text->size() > max) return Error();
  target = std::string(*text);
  return Ok();
}

}  // namespace

void AddSecurityCommands(CommandTable& table) {
  // ---> AT$HTEPIN=2     <--- $HTEPIN:1     (1 = PIN protection on)
  table["$HTEPIN"] = [](CardEngine& card, std::string_view args) {
    int enabled = card.state().pin.protection ? 1 : 0;
    const std::string answer = PinSetting(card, args, "$HTEPIN", enabled);
    card.state().pin.protection = enabled == 1;
    return answer;
  };
  // ---> AT$HTIPIN=2     <--- $HTIPIN:0     (0 = the card enters the PIN itself)
  table["$HTIPIN"] = [](CardEngine& card, std::string_view args) {
    return PinSetting(card, args, "$HTIPIN", card.state().pin.entry_mode);
  };
  // ---> AT$HTPIN=1234   <--- OK                                   (right PIN)
  //                      <--- $HTPIN: INCORRECT:2 then OK          (wrong PIN, 2 attempts left)
  table["$HTPIN"] = [](CardEngine& card, std::string_view args) {
    CardState& state = card.state();
    const auto pin = AssignedValue(args);
    if (!pin || state.uim_status == kUimAbsent || state.uim_status == kUimNeedsPuk ||
        state.uim_status == kUimBlocked)
      return Error();
    if (*pin != state.pin.pin) return WrongCode("$HTPIN", state.pin.attempts, state.uim_status, kUimNeedsPuk);
    state.pin.attempts = 3;
    if (state.uim_status == kUimNeedsPin) state.uim_status = kUimReady;
    return Ok();
  };
  // ---> AT$HTSPIN=5678  <--- OK     (service mode, PIN already through)
  table["$HTSPIN"] = [](CardEngine& card, std::string_view args) {
    CardState& state = card.state();
    const auto pin = AssignedValue(args);
    if (!pin || !ValidPin(*pin) || !state.service_open || !UimUsable(state.uim_status)) return Error();
    state.pin.pin = std::string(*pin);
    return Ok();
  };
  // Unblocks with the PUK and sets a new PIN. A wrong PUK answers ERROR and costs an attempt;
  // the tenth locks the UIM card for good.
  // ---> AT$HTPUK=12345678,1234     <--- OK
  table["$HTPUK"] = [](CardEngine& card, std::string_view args) {
    CardState& state = card.state();
    const auto value = AssignedValue(args);
    const auto parts = value ? SplitCommas(*value) : std::vector<std::string_view>{};
    if (parts.size() != 2 || !ValidPin(parts[1]) || state.uim_status == kUimAbsent ||
        state.uim_status == kUimBlocked)
      return Error();
    if (parts[0] != state.pin.puk) {
      WrongCode("$HTPUK", state.pin.puk_attempts, state.uim_status, kUimBlocked);
      return Error();
    }
    state.pin.pin = std::string(parts[1]);
    state.pin.attempts = 3;
    state.pin.puk_attempts = 10;
    state.uim_status = kUimReady;
    return Ok();
  };
  // Resets the PIN attempt counter with the PUK, keeping the PIN.
  // ---> AT$HTRPIN=12345678     <--- OK
  table["$HTRPIN"] = [](CardEngine& card, std::string_view args) {
    CardState& state = card.state();
    const auto puk = AssignedValue(args);
    if (!puk || state.uim_status == kUimAbsent || state.uim_status == kUimBlocked) return Error();
    if (*puk != state.pin.puk) {
      WrongCode("$HTRPIN", state.pin.puk_attempts, state.uim_status, kUimBlocked);
      return Error();
    }
    state.pin.attempts = 3;
    state.pin.puk_attempts = 10;
    if (state.uim_status == kUimNeedsPuk) state.uim_status = kUimReady;
    return Ok();
  };
  table["$HTMPWD"] = [](CardEngine& card, std::string_view args) {
    return StoreText(card.state().misc.master_password, args, 16);
  };
  // ---> AT$HTINFO     <--- $HTINFO:3,10     (PIN and PUK attempts left)
  table["$HTINFO"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    const PinState& pin = card.state().pin;
    return Info("$HTINFO:" + std::to_string(pin.attempts) + "," + std::to_string(pin.puk_attempts));
  };
  // Service mode: opened only by the service programming code.
  // ---> AT$HTSSP=315372     <--- OK          ---> AT$HTFSP     <--- OK
  table["$HTSSP"] = [](CardEngine& card, std::string_view args) {
    const auto code = AssignedValue(args);
    if (!code || *code != card.state().service_code) return Error();
    card.state().service_open = true;
    return Ok();
  };
  table["$HTFSP"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    card.state().service_open = false;
    return Ok();
  };
  // ---> AT$HTARM=1, 7, 5,30, 0     <--- OK        ---> AT$HTARMR     <--- $HTARMR:1,7,5,30,0
  table["$HTARM"] = [](CardEngine& card, std::string_view args) {
    const auto value = AssignedValue(args);
    const auto parts = value ? SplitCommas(*value) : std::vector<std::string_view>{};
    if (parts.size() != 5) return Error();
    std::array<int, 5> alarm{};
    for (int i = 0; i < 5; ++i) {
      std::string_view part = parts[i];
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      const auto number = ParseInt(part);
      if (!number) return Error();
      alarm[i] = *number;
    }
    card.state().misc.alarm = alarm;
    return Ok();
  };
  table["$HTARMR"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    std::string line = "$HTARMR:";
    for (int i = 0; i < 5; ++i) line += (i ? "," : "") + std::to_string(card.state().misc.alarm[i]);
    return Info(line);
  };
  // AT$HTENSL=<n> adds n to a short list of at most 10 numbers, read back by AT$HTRDSL.
  // ---> AT$HTRDSL     <--- $HTRDSL:1,2,7,9     (1 while the list holds numbers, the count, the numbers)
  table["$HTENSL"] = [](CardEngine& card, std::string_view args) {
    const auto number = IntArgument(args);
    auto& list = card.state().misc.sl_list;
    if (!number || list.size() >= 10) return Error();
    list.push_back(*number);
    return Ok();
  };
  table["$HTRDSL"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    const auto& list = card.state().misc.sl_list;
    std::string line = "$HTRDSL:" + std::to_string(list.empty() ? 0 : 1) + "," + std::to_string(list.size());
    for (int number : list) line += "," + std::to_string(number);
    return Info(line);
  };
  // The card's own call list, newest first: kind (0 dialled, 1 received, 2 missed), number,
  // connected seconds, hh:mm of the end.
  // ---> AT$HTRDCL=0     <--- $HTRDCL:0,13800138000,35,14:30     (none: $HTRDCL:NO RECORD)
  table["$HTRDCL"] = [](CardEngine& card, std::string_view args) {
    const auto index = IntArgument(args);
    const auto& records = card.state().call_records;
    if (!index || *index < 0 || *index >= kCallRecordSlots) return Error();
    if (*index >= static_cast<int>(records.size())) return Info("$HTRDCL:NO RECORD");
    return Info(CallRecordLine(records[*index]));
  };
  // AT$HTSRCL=<kind>: the newest record of that kind, answered as AT$HTRDCL does.
  table["$HTSRCL"] = [](CardEngine& card, std::string_view args) {
    const auto kind = IntArgument(args);
    if (!kind) return Error();
    for (const auto& record : card.state().call_records)
      if (record.kind == *kind) return Info(CallRecordLine(record));
    return Info("$HTRDCL:NO RECORD");
  };
  table["$HTLDCL"] = [](CardEngine& card, std::string_view args) {
    const auto index = IntArgument(args);
    auto& records = card.state().call_records;
    if (!index || *index < 0 || *index >= static_cast<int>(records.size())) return Error();
    records.erase(records.begin() + *index);
    return Ok();
  };
  table["$TCPUID"] = [](CardEngine& card, std::string_view args) {
    return StoreText(card.state().tcp.user, args, 64);
  };
  table["$TCPPASSWD"] = [](CardEngine& card, std::string_view args) {
    return StoreText(card.state().tcp.password, args, 64);
  };
  table["D="] = [](CardEngine& card, std::string_view args) {
    if (args.empty()) return Error();
    card.state().tcp.last_dial = std::string(args);
    return Ok();
  };
  // ---> AT$TCPOPEN=10.0.0.1,80     <--- OK while the network serves the card
  table["$TCPOPEN"] = [](CardEngine& card, std::string_view args) {
    const auto value = AssignedValue(args);
    const auto parts = value ? SplitCommas(*value) : std::vector<std::string_view>{};
    const auto port = parts.size() == 2 ? ParseInt(parts[1]) : std::nullopt;
    if (!port || *port <= 0 || *port > 65535 || parts[0].empty() || card.state().network != 2) return Error();
    card.state().tcp.open = true;
    card.state().tcp.peer = std::string(parts[0]) + ":" + std::to_string(*port);
    return Ok();
  };
  table["$TCPCLOSE"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty() || !card.state().tcp.open) return Error();
    card.state().tcp.open = false;
    return Ok();
  };
  table["$TCPEXIT"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    card.state().tcp.open = false;
    return Ok();
  };
  // ---> AT+GSIP="192.168.0.1"     <--- OK        ---> AT+CBIP?     <--- +CBIP:192.168.0.1
  table["+GSIP"] = [](CardEngine& card, std::string_view args) {
    auto address = AssignedValue(args);
    if (!address || address->size() < 2 || address->front() != '"' || address->back() != '"') return Error();
    address = address->substr(1, address->size() - 2);
    if (!ValidAddress(*address)) return Error();
    card.state().tcp.ip = std::string(*address);
    return Ok();
  };
  // ---> AT+GSPORT="8080"     <--- OK        ---> AT+RPORT?     <--- +RPORT:8080
  table["+GSPORT"] = [](CardEngine& card, std::string_view args) {
    auto port_text = AssignedValue(args);
    if (!port_text || port_text->size() < 2 || port_text->front() != '"' || port_text->back() != '"')
      return Error();
    const auto port = ParseInt(port_text->substr(1, port_text->size() - 2));
    if (!port || *port < 0 || *port > 65535) return Error();
    card.state().tcp.port = *port;
    return Ok();
  };
  table["+CBIP?"] = [](CardEngine& card, std::string_view args) {
    return args.empty() ? Info(Field("+CBIP", card.state().tcp.ip)) : Error();
  };
  table["+RPORT?"] = [](CardEngine& card, std::string_view args) {
    return args.empty() ? Info(Field("+RPORT", card.state().tcp.port)) : Error();
  };
}

}  // namespace k2760sim
