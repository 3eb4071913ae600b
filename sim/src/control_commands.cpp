// The control language of the simulated card. One line in, one line out:
//
//   sms NUMBER TEXT...        stores a received message in the first free slot (card clock's date
//                             and time; TEXT is UTF-8 with C escapes, kept as GBK) and sends
//                             "$HTRXRM"; answers "OK <slot>"
//   ring [NUMBER]             an incoming call: "$HTCALL:RING,<NUMBER>" now and every 3 s until
//                             AT$QCCAV, AT+CHV or hangup; no NUMBER = hidden caller. During a
//                             connected call it sends "$HTCALL:WAITING,<NUMBER>" instead
//   answer                    the far end answers the call being dialled ("CALL,CONNECTED")
//   hangup                    the far end hangs up: "CALL,CANCELED" before connection, else
//                             "CALL,END,DURATION:<n>s"
//   earphone                  the headset key is pressed ("$HTCALL:EARPHONE,1")
//   unplug                    the card is pulled out: root entries go, the line hangs up
//   signal N                  signal value of $HTRSSI and +CSQ (0-99)
//   network N                 network service state of $HTPING (2 = service available)
//   uim N                     UIM status of $HTUSTS (0-5)
//   pin CODE                  PIN protection on with that PIN; the UIM card needs it now (status 3)
//   puk CODE                  sets the PUK
//   state                     "OK " and the card's whole state as one line of JSON
//   send BYTES                writes BYTES (C escapes \r \n \t \0 \\ \" \xHH) to the line at once
//   status WORD               sends the short status token "$HTSRV:<WORD>" (e.g. ONLINE)
//   silent on|off             the card stops answering (and echoing) commands / resumes
//   delay MS                  every answer is held MS milliseconds before it is sent
//   fail-send on|off          AT$HTTXSM answers ERROR / works again
//   pb uim|mem INDEX NUMBER NAME...   sets a phonebook entry (NAME UTF-8, at most 14 GBK bytes)
//   pb uim|mem INDEX EMPTY    frees the entry
//   pbfill uim|mem            fills all 250 entries of the book
//   time YYYYMMDDhhmmss       sets the card's network clock (it keeps running)
//   ready                     sends "$HTREADY:"
//   reset                     restarts the card as at power-on (echo on, PIN asked again,
//                             calls dropped) and sends "$HTREADY:"
//   voicemail NUMBER [COUNT]  a voice-mail notice arrives ("$HTRXVM"); "voicemail none" clears it
//   code-request              sends "PLEASE ENTER SERVICE CODE"
//   last                      "OK <the last command received, C-escaped>"
//   echo [on|off]             "OK 1" or "OK 0": the echo setting (ATE), optionally set first
//   account USER PASSWORD     the account a data call's PAP request is checked against
//   dial-fail none|open|connect|auth   the next data calls fail that way (open: the tty link
//                             under the root dangles; connect: ATD answers NO CARRIER; auth:
//                             PAP-NAK) / work again
//   traffic RX TX             adds bytes to the data call's counters (reported to the dialler)
//   drop                      the network ends the data call: "NO CARRIER", the card offline
//   help                      "OK " and the list of commands
#include "control_commands.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "card_calls.h"
#include "card_replies.h"
#include "command_args.h"
#include "data_call.h"
#include "escapes.h"
#include "k2760sim/card_engine.h"
#include "message_store.h"
#include "phonebook_rules.h"
#include "state_json.h"
#include "text_codec.h"

namespace k2760sim {
namespace {

// The words of a control line after its verb, and the rest of the line from a given word on.
class Words {
 public:
  explicit Words(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
      while (at < text.size() && text[at] == ' ') ++at;
      if (at >= text.size()) break;
      const std::size_t end = std::min(text.find(' ', at), text.size());
      starts_.push_back(at);
      words_.push_back(text.substr(at, end - at));
      at = end;
    }
    text_ = text;
  }
  std::size_t size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }
  std::string_view operator[](std::size_t i) const { return words_[i]; }
  std::string_view RestFrom(std::size_t i) const {
    return i < words_.size() ? text_.substr(starts_[i]) : std::string_view();
  }
  // The text after the verb exactly as it came, spaces included.
  std::string_view Raw() const { return text_; }

 private:
  std::string_view text_;
  std::vector<std::string_view> words_;
  std::vector<std::size_t> starts_;
};

std::string Ok(std::string_view detail = {}) { return detail.empty() ? "OK" : "OK " + std::string(detail); }
std::string Fail(std::string_view reason) { return "ERROR " + std::string(reason); }

std::optional<bool> OnOff(std::string_view word) {
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

Phonebook* BookNamed(CardEngine& card, std::string_view name) {
  if (name == "uim") return &card.state().uim_book;
  if (name == "mem") return &card.state().mem_book;
  return nullptr;
}

// Sets an integer of the state from a single number word within [low, high].
std::string SetNumber(const Words& words, int& target, int low, int high) {
  const auto value = words.size() == 1 ? ParseInt(words[0]) : std::nullopt;
  if (!value || *value < low || *value > high)
    return Fail("expected a number " + std::to_string(low) + "-" + std::to_string(high));
  target = *value;
  return Ok();
}

std::string SetFlag(const Words& words, bool& target) {
  const auto value = words.size() == 1 ? OnOff(words[0]) : std::nullopt;
  if (!value) return Fail("expected on or off");
  target = *value;
  return Ok();
}

std::string Sms(CardEngine& card, const Words& words) {
  if (words.size() < 2) return Fail("usage: sms NUMBER TEXT...");
  if (!ValidNumber(words[0])) return Fail("bad number");
  const auto utf8 = DecodeEscapes(words.RestFrom(1));
  const auto gbk = utf8 ? Utf8ToGbk(*utf8) : std::nullopt;
  if (!gbk) return Fail("text is not UTF-8 that GBK can carry");
  if (gbk->size() > static_cast<std::size_t>(kMessageTextMax)) return Fail("text longer than 160 GBK bytes");
  const auto slot = FreeSlot(card.state().received);
  if (!slot) return Fail("message memory full");
  StoredMessage& message = card.state().received[*slot];
  message = StampedMessage(card, std::string(words[0]), *gbk);
  card.Notify(unsolicited::MessageStored(*slot, message));
  return Ok(std::to_string(*slot));
}

std::string Ring(CardEngine& card, const Words& words) {
  if (words.size() > 1) return Fail("usage: ring [NUMBER]");
  const std::string caller(words.size() ? words[0] : std::string_view());
  if (!caller.empty() && !ValidNumber(caller)) return Fail("bad number");
  CallState& call = card.state().call;
  if (call.phase == CallPhase::kConnected) {
    call.waiting_number = caller;
    card.Notify(unsolicited::Waiting(caller));
    return Ok("waiting");
  }
  if (call.phase != CallPhase::kIdle) return Fail("a call is in progress");
  StartRinging(card, caller);
  return Ok();
}

std::string Answer(CardEngine& card, const Words&) {
  const CallPhase phase = card.state().call.phase;
  if (phase != CallPhase::kDialling && phase != CallPhase::kAlerting) return Fail("no call being dialled");
  ConnectCall(card, true);
  return Ok();
}

std::string Pb(CardEngine& card, const Words& words) {
  Phonebook* book = words.size() >= 3 ? BookNamed(card, words[0]) : nullptr;
  const auto index = book ? ParseInt(words[1]) : std::nullopt;
  if (!index || *index < 0 || *index >= kPhonebookSize)
    return Fail("usage: pb uim|mem INDEX NUMBER NAME... | pb uim|mem INDEX EMPTY");
  if (words[2] == "EMPTY" && words.size() == 3) {
    (*book)[*index] = PhonebookEntry{};
    return Ok();
  }
  const auto name = Utf8ToGbk(words.RestFrom(3));
  if (!name) return Fail("name is not UTF-8 that GBK can carry");
  PhonebookEntry entry{std::string(words[2]), *name};
  if (!ValidEntry(entry)) return Fail("bad number or name longer than 14 GBK bytes");
  (*book)[*index] = std::move(entry);
  return Ok();
}

std::string PbFill(CardEngine& card, const Words& words) {
  Phonebook* book = words.size() == 1 ? BookNamed(card, words[0]) : nullptr;
  if (!book) return Fail("usage: pbfill uim|mem");
  for (int index = 0; index < kPhonebookSize; ++index) {
    char number[16];
    std::snprintf(number, sizeof number, "1380000%04d", index);
    (*book)[index] = PhonebookEntry{number, "Contact" + std::to_string(index)};
  }
  return Ok();
}

std::string Time(CardEngine& card, const Words& words) {
  std::tm t{};
  char end = 0;
  if (words.size() != 1 || words[0].size() != 14 ||
      words[0].find_first_not_of("0123456789") != std::string_view::npos ||
      std::sscanf(std::string(words[0]).c_str(), "%4d%2d%2d%2d%2d%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday,
                  &t.tm_hour, &t.tm_min, &t.tm_sec, &end) != 6)
    return Fail("usage: time YYYYMMDDhhmmss");
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  t.tm_isdst = -1;
  const std::time_t wanted = std::mktime(&t);
  if (wanted == static_cast<std::time_t>(-1)) return Fail("not a valid time");
  card.state().clock_offset_s = static_cast<long long>(wanted) - static_cast<long long>(std::time(nullptr));
  return Ok();
}

std::string VoiceMail(CardEngine& card, const Words& words) {
  VoiceMailNotice& notice = card.state().voice_mail;
  if (words.size() == 1 && words[0] == "none") {
    notice = VoiceMailNotice{};
    return Ok();
  }
  const auto count = words.size() == 2 ? ParseInt(words[1]) : std::optional<int>(notice.count + 1);
  if (words.empty() || words.size() > 2 || !ValidNumber(words[0]) || !count || *count < 1 || *count > 99)
    return Fail("usage: voicemail NUMBER [COUNT] | voicemail none");
  notice = VoiceMailNotice{*count, std::string(words[0]), card.CardDate(), card.CardClockMinutes()};
  card.Notify(unsolicited::VoiceMailArrived(*count));
  return Ok();
}

std::string Account(CardEngine& card, const Words& words) {
  if (words.size() != 2) return Fail("usage: account USER PASSWORD");
  card.state().data.account_user = std::string(words[0]);
  card.state().data.account_password = std::string(words[1]);
  return Ok();
}

std::string DialFail(CardEngine& card, const Words& words) {
  static constexpr std::pair<std::string_view, DialFailure> kFailures[] = {
      {"none", DialFailure::kNone},
      {"open", DialFailure::kOpen},
      {"connect", DialFailure::kConnect},
      {"auth", DialFailure::kAuth},
  };
  for (const auto& [name, failure] : kFailures)
    if (words.size() == 1 && words[0] == name) {
      card.state().data.fail = failure;
      return Ok();
    }
  return Fail("usage: dial-fail none|open|connect|auth");
}

std::string Traffic(CardEngine& card, const Words& words) {
  const auto rx = words.size() == 2 ? ParseCount(words[0]) : std::nullopt;
  const auto tx = words.size() == 2 ? ParseCount(words[1]) : std::nullopt;
  if (!rx || !tx) return Fail("usage: traffic RX TX (byte counts)");
  if (!DataCallUp(card)) return Fail("no data call");
  AddTraffic(card, *rx, *tx);
  return Ok();
}

struct ControlCommand {
  const char* verb;
  const char* usage;
  const char* what;
  std::string (*run)(CardEngine& card, const Words& words);
};

const std::vector<ControlCommand>& Commands();

std::string Help(CardEngine&, const Words&) {
  std::string verbs;
  for (const auto& command : Commands()) verbs += (verbs.empty() ? "" : " ") + std::string(command.verb);
  return Ok(verbs);
}

const std::vector<ControlCommand>& Commands() {
  static const std::vector<ControlCommand> commands = {
      {"sms", "sms NUMBER TEXT...",
       "store a received message (UTF-8 text, C escapes) and send $HTRXRM; answers OK <slot>", Sms},
      {"ring", "ring [NUMBER]",
       "incoming call: RING now and every 3 s; no NUMBER = hidden caller; WAITING during a call", Ring},
      {"answer", "answer", "the far end answers the call being dialled (CALL,CONNECTED)", Answer},
      {"hangup", "hangup", "the far end hangs up (CALL,CANCELED, or CALL,END,DURATION:<n>s once connected)",
       [](CardEngine& card, const Words&) { return HangUpFarEnd(card) ? Ok() : Fail("no call"); }},
      {"earphone", "earphone", "the headset key is pressed ($HTCALL:EARPHONE,1)",
       [](CardEngine& card, const Words&) {
         card.Notify(unsolicited::Earphone());
         return Ok();
       }},
      {"unplug", "unplug", "pull the card out: root entries removed, line hung up, program ends",
       [](CardEngine& card, const Words&) {
         card.RequestUnplug();
         return Ok();
       }},
      {"signal", "signal N", "signal value of $HTRSSI and +CSQ (0-99)",
       [](CardEngine& card, const Words& w) { return SetNumber(w, card.state().signal, 0, 99); }},
      {"network", "network N", "network service state of $HTPING (2 = service available)",
       [](CardEngine& card, const Words& w) { return SetNumber(w, card.state().network, 0, 9); }},
      {"uim", "uim N", "UIM status of $HTUSTS (0-5)",
       [](CardEngine& card, const Words& w) { return SetNumber(w, card.state().uim_status, 0, 5); }},
      {"pin", "pin CODE", "PIN protection on with that PIN; the UIM card needs it now",
       [](CardEngine& card, const Words& words) {
         if (words.size() != 1 || words[0].size() < 4 || words[0].size() > 8 || !ParseInt(words[0]) ||
             words[0].front() == '-')
           return Fail("usage: pin CODE (4-8 digits)");
         PinState& pin = card.state().pin;
         pin.protection = true;
         pin.entry_mode = 1;
         pin.pin = std::string(words[0]);
         pin.attempts = 3;
         card.state().uim_status = kUimNeedsPin;
         return Ok();
       }},
      {"puk", "puk CODE", "set the PUK",
       [](CardEngine& card, const Words& words) {
         if (words.size() != 1) return Fail("usage: puk CODE");
         card.state().pin.puk = std::string(words[0]);
         return Ok();
       }},
      {"state", "state", "the whole card state as one line of JSON after OK",
       [](CardEngine& card, const Words&) { return Ok(StateJson(card)); }},
      {"send", "send BYTES", "write BYTES to the line at once (C escapes \\r \\n \\t \\0 \\\\ \\\" \\xHH)",
       [](CardEngine& card, const Words& words) {
         const auto bytes = DecodeEscapes(words.Raw());
         if (!bytes || bytes->empty()) return Fail("usage: send BYTES (C escapes \\r \\n \\t \\\\ \\xHH)");
         card.SendRaw(*bytes);
         return Ok();
       }},
      {"status", "status WORD", "send the status token $HTSRV:<WORD>",
       [](CardEngine& card, const Words& words) {
         if (words.size() != 1) return Fail("usage: status WORD");
         card.Notify(unsolicited::StatusToken(words[0]));
         return Ok();
       }},
      {"silent", "silent on|off", "stop answering (and echoing) commands / resume",
       [](CardEngine& card, const Words& w) { return SetFlag(w, card.state().behaviour.silent); }},
      {"delay", "delay MS", "hold every answer MS milliseconds before sending it",
       [](CardEngine& card, const Words& w) {
         return SetNumber(w, card.state().behaviour.delay_ms, 0, 600000);
       }},
      {"fail-send", "fail-send on|off", "AT$HTTXSM answers ERROR / works again",
       [](CardEngine& card, const Words& w) { return SetFlag(w, card.state().behaviour.fail_send); }},
      {"pb", "pb uim|mem INDEX NUMBER NAME... | pb uim|mem INDEX EMPTY",
       "set a phonebook entry (name at most 14 GBK bytes) / free it", Pb},
      {"pbfill", "pbfill uim|mem", "fill all 250 entries of a phonebook", PbFill},
      {"time", "time YYYYMMDDhhmmss", "set the card's network clock (it keeps running)", Time},
      {"ready", "ready", "send $HTREADY:",
       [](CardEngine& card, const Words&) {
         card.Notify(unsolicited::Ready());
         return Ok();
       }},
      {"reset", "reset", "restart as at power-on (echo on, PIN asked again) and send $HTREADY:",
       [](CardEngine& card, const Words&) {
         card.PowerCycle();
         return Ok();
       }},
      {"voicemail", "voicemail NUMBER [COUNT] | voicemail none",
       "a voice-mail notice arrives ($HTRXVM) / clear it", VoiceMail},
      {"code-request", "code-request", "send PLEASE ENTER SERVICE CODE",
       [](CardEngine& card, const Words&) {
         card.Notify(unsolicited::ServiceCodeRequest());
         return Ok();
       }},
      {"last", "last", "the last command the card received, C-escaped, after OK",
       [](CardEngine& card, const Words&) { return Ok(EncodeEscapes(card.state().last_command)); }},
      {"echo", "echo [on|off]", "the echo setting (ATE) as OK 1 / OK 0, optionally set first",
       [](CardEngine& card, const Words& words) {
         if (words.size() > 1 || (words.size() == 1 && !OnOff(words[0]))) return Fail("usage: echo [on|off]");
         if (words.size() == 1) card.state().line.echo = *OnOff(words[0]);
         return Ok(card.state().line.echo ? "1" : "0");
       }},
      {"account", "account USER PASSWORD", "the account data calls are checked against (default vemo vemo)",
       Account},
      {"dial-fail", "dial-fail none|open|connect|auth",
       "data calls fail: tty cannot be opened / NO CARRIER / PAP refused; none = work again", DialFail},
      {"traffic", "traffic RX TX", "add bytes to the data call's counters", Traffic},
      {"drop", "drop", "the network ends the data call (NO CARRIER, card offline)",
       [](CardEngine& card, const Words&) { return DropDataCall(card) ? Ok() : Fail("no data call"); }},
      {"help", "help", "the list of command names", Help},
  };
  return commands;
}

}  // namespace

std::string RunControl(CardEngine& card, std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  const std::size_t verb_end = std::min(line.find(' '), line.size());
  const std::string_view verb = line.substr(0, verb_end);
  const std::string_view rest = verb_end < line.size() ? line.substr(verb_end + 1) : std::string_view();
  for (const auto& command : Commands())
    if (verb == command.verb) return command.run(card, Words(rest));
  return Fail("unknown command '" + std::string(verb) + "' (try help)");
}

std::string ControlHelp() {
  std::string text;
  for (const auto& command : Commands())
    text += "  " + std::string(command.usage) + "\n      " + command.what + "\n";
  return text;
}

}  // namespace k2760sim
