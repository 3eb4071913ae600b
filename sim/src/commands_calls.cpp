// Voice-call, audio and call-forwarding commands.
#include <array>
#include <cstdio>

#include "card_calls.h"
#include "card_replies.h"
#include "command_args.h"
#include "k2760sim/card_engine.h"
#include "phonebook_rules.h"

namespace k2760sim {
namespace {

using reply::Error;
using reply::Info;
using reply::Ok;

// CDMA feature codes go out through the dial command: AT+CDV*<code><number> registers,
// AT+CDV*<code>0 cancels, AT+CDV*74 registers the code alone.
std::string FeatureCode(CardEngine& card, std::string_view digits) {
  // `digits` is the text after "*". The first two characters are the code and the rest is the
  // number: "72555" registers 555 under 72, "720" erases 72, and "74" stores an empty number under
  // 74. Each accepted entry is logged in feature_codes, cancels included.
  CardState& state = card.state();
  if (digits.size() < 2) return Error();
  const auto code = ParseInt(digits.substr(0, 2));
  const std::string_view number = digits.substr(2);
  if (!code || (!number.empty() && !ValidNumber(number))) return Error();
  state.feature_codes.push_back("*" + std::string(digits));
  if (number == "0")
    state.forwarding.erase(*code);
  else
    state.forwarding[*code] = std::string(number);
  return Ok();
}

bool ValidDtmf(std::string_view digits) {
  if (digits.empty()) return false;
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || c == '*' || c == '#')) return false;
  return true;
}

}  // namespace

void AddCallCommands(CommandTable& table) {
  // ---> AT+CDV"13800138000"     <--- OK, then ORIGINATION and CALL,ALERTING lines
  // ---> AT+CDV*72555            <--- OK (feature code registered, no call)
  table["+CDV"] = [](CardEngine& card, std::string_view args) {
    // A feature code skips the call, network and UIM checks that a real dial needs.
    if (!args.empty() && args.front() == '*') return FeatureCode(card, args.substr(1));
    std::string_view number = args;
    // Quotes are removed only when both ends have one, so an unquoted number is also accepted.
    if (number.size() >= 2 && number.front() == '"' && number.back() == '"')
      number = number.substr(1, number.size() - 2);
    const CardState& state = card.state();
    // Dialling needs an idle call, network equal to 2 and a usable UIM; otherwise no call starts.
    if (!ValidNumber(number) || state.call.phase != CallPhase::kIdle || state.network != 2 ||
        !UimUsable(state.uim_status))
      return Error();
    DialCall(card, std::string(number));
    return Ok();
  };
  // ---> AT$QCCAV     <--- OK (answers the ringing call)
  table["$QCCAV"] = [](CardEngine& card, std::string_view args) {
    // Only a ringing call can be answered. ConnectCall is told not to send CONNECTED to the host.
    if (!args.empty() || card.state().call.phase != CallPhase::kRinging) return Error();
    ConnectCall(card, false);
    return Ok();
  };
  // Ends or rejects any call and reports how long it was connected.
  // ---> AT+CHV       <--- \r\n35 s\r\n\r\nOK\r\n
  table["+CHV"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    // Answers even when no call exists; HangUpHere then returns 0, giving "0 s".
    return Info(std::to_string(HangUpHere(card)) + " s");
  };
  table["$HTDTMF"] = [](CardEngine& card, std::string_view args) {
    const auto digits = AssignedValue(args);
    // Only 0-9, "*" and "#" are accepted. The digits are appended to dtmf_sent, which grows with
    // each command.
    if (!digits || !ValidDtmf(*digits)) return Error();
    card.state().dtmf_sent += *digits;
    return Ok();
  };
  // ---> AT+TONE=0,0,5     <--- OK (local key tone)
  table["+TONE"] = [](CardEngine& card, std::string_view args) {
    const auto value = AssignedValue(args);
    const auto parts = value ? SplitCommas(*value) : std::vector<std::string_view>{};
    if (parts.size() != 3) return Error();
    std::array<int, 3> tone{};
    // last_tone changes only after all three values parse, so a bad third value leaves it
    // untouched.
    for (int i = 0; i < 3; ++i) {
      const auto number = ParseInt(parts[i]);
      if (!number || *number < 0 || *number > 255) return Error();
      tone[i] = *number;
    }
    card.state().last_tone = tone;
    return Ok();
  };
  table["$HTMUTE"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "$HTMUTE", card.state().audio.mute, 0, 1);
  };
  // ---> AT$HTSTEV?     <--- $HTSTEV:3
  table["$HTSTEV"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "$HTSTEV", card.state().audio.volume, 0, 9);
  };
  // The gain is reported twice, so that both ways the library reads it find it.
  // ---> AT+MICG?     <--- +MICG:0,2,1,2
  table["+MICG"] = [](CardEngine& card, std::string_view args) {
    int& gain = card.state().audio.mic_gain;
    // The query is answered here with the gain twice. SetOrQuery's own "?" branch is never
    // reached, and it handles only the set form.
    if (args == "?") return Info("+MICG:0," + std::to_string(gain) + ",1," + std::to_string(gain));
    return SetOrQuery(args, "+MICG", gain, 0, 7);
  };
  table["$HTRNG"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "$HTRNG", card.state().audio.ring_mode, 0, 3);
  };
  table["+EARKEY"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "+EARKEY", card.state().audio.earkey, 0, 1);
  };
  table["+CID"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "+CID", card.state().audio.caller_id, 0, 1);
  };
  table["+SETVOC"] = [](CardEngine& card, std::string_view args) {
    return SetOrQuery(args, "+SETVOC", card.state().audio.voice_privacy, 0, 1);
  };
  // Rings before the card answers by itself; 0 = never.
  // ---> ATS0?     <--- \r\n003\r\n\r\nOK\r\n
  table["S0"] = [](CardEngine& card, std::string_view args) {
    int& rings = card.state().audio.auto_answer_rings;
    if (args == "?") {
      char text[8];
      // Padded to three digits: 3 rings gives "003".
      std::snprintf(text, sizeof text, "%03d", rings);
      return Info(text);
    }
    const auto value = AssignedValue(args);
    const auto number = value ? ParseInt(*value) : std::nullopt;
    if (!number || *number < 0 || *number > 255) return Error();
    rings = *number;
    return Ok();
  };
  table["$FXHOOK"] = [](CardEngine& card, std::string_view args) {
    // Only the set form exists; "AT$FXHOOK?" answers ERROR.
    const auto value = AssignedValue(args);
    const auto hook = value ? ParseInt(*value) : std::nullopt;
    if (!hook || *hook < 0 || *hook > 1) return Error();
    card.state().audio.hook = *hook;
    return Ok();
  };
}

}  // namespace k2760sim
