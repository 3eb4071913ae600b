// Short-message and voice-mail commands.
#include "card_replies.h"
#include "command_args.h"
#include "k2760sim/card_engine.h"
#include "message_store.h"
#include "phonebook_rules.h"

namespace k2760sim {
namespace {

using reply::Error;
using reply::Field;
using reply::Info;
using reply::Ok;

// Accepts only a slot in the range 0 to kMessageSlots - 1; a missing value, a non-number, a
// negative or a too-large number gives nullopt, so every caller answers ERROR.
std::optional<int> SlotArgument(std::string_view args) {
  const auto value = AssignedValue(args);
  const auto slot = value ? ParseInt(*value) : std::nullopt;
  if (!slot || *slot < 0 || *slot >= kMessageSlots) return std::nullopt;
  return slot;
}

// ---> AT$HTRDRM=0     <--- $HTRDRM:0,13800138000,06/12,14:30,text      (free: $HTRDRM:0,NO MESSAGE)
std::string ReadMessage(std::string_view label, const MessageStore& store, std::string_view args) {
  const auto slot = SlotArgument(args);
  if (!slot) return Error();
  // A free slot is not an error: it is answered with the slot number and NO MESSAGE.
  const StoredMessage& message = store[*slot];
  const std::string head = std::string(label) + ":" + std::to_string(*slot) + ",";
  if (!message.used) return Info(head + "NO MESSAGE");
  return Info(head + message.number + "," + message.date + "," + message.time + "," + message.text);
}

std::string DeleteMessage(MessageStore& store, std::string_view args) {
  const auto slot = SlotArgument(args);
  if (!slot) return Error();
  // Deleting a slot that is already free still answers OK; the slot is reset to a
  // default-constructed StoredMessage.
  store[*slot] = StoredMessage{};
  return Ok();
}

std::string Count(std::string_view label, const MessageStore& store, std::string_view args) {
  // The count commands take no argument, so any text after the command name answers ERROR.
  if (!args.empty()) return Error();
  return Info(Field(label, CountMessages(store)));
}

std::string SetStatus(int& status, std::string_view args) {
  const auto value = AssignedValue(args);
  const auto number = value ? ParseInt(*value) : std::nullopt;
  // Only 0 and 1 are accepted; on ERROR the stored status keeps its old value.
  if (!number || (*number != 0 && *number != 1)) return Error();
  status = *number;
  return Ok();
}

// The three quoted fields of AT$HTTXSM="first","number","text". The text is not escaped, so it
// runs from after the number's closing quote and comma to the last quote of the line.
struct OutgoingMessage {
  std::string_view number;
  std::string_view text;
};
// Worked example: for AT$HTTXSM="","555","abc" the outer quotes are stripped to leave
// `","555","abc`; the first separator is at 0, so removing 3 characters leaves `555","abc`, the
// next separator is at 3, and the result is number "555" and text "abc".
std::optional<OutgoingMessage> ParseSend(std::string_view args) {
  const auto value = AssignedValue(args);
  // A lone `""` passes this test, but its empty inner part then fails the first search.
  if (!value || value->size() < 2 || value->front() != '"' || value->back() != '"') return std::nullopt;
  std::string_view inner = value->substr(1, value->size() - 2);
  const auto first_end = inner.find("\",\"");
  if (first_end == std::string_view::npos) return std::nullopt;
  // The first field is skipped along with its separator and is never used.
  inner.remove_prefix(first_end + 3);
  const auto number_end = inner.find("\",\"");
  if (number_end == std::string_view::npos) return std::nullopt;
  // Only two separators are searched for, so the text may itself contain quotes or `","`.
  return OutgoingMessage{inner.substr(0, number_end), inner.substr(number_end + 3)};
}

}  // namespace

void AddMessageCommands(CommandTable& table) {
  // The card takes the message when the network serves it; a full sent store drops its oldest.
  // ---> AT$HTTXSM="","555","abc"     <--- OK
  table["$HTTXSM"] = [](CardEngine& card, std::string_view args) {
    const auto message = ParseSend(args);
    CardState& state = card.state();
    if (!message || !ValidNumber(message->number) ||
        message->text.size() > static_cast<std::size_t>(kMessageTextMax))
      return Error();
    // Network state 2 is the same value +CAD and +CREG report as served. fail_send makes a
    // well-formed send fail even when the card could send it.
    if (state.network != 2 || !UimUsable(state.uim_status) || state.behaviour.fail_send) return Error();
    auto slot = FreeSlot(state.sent);
    if (!slot) {
      // Slot 0 is dropped, every later slot moves down one, and the freed last slot takes the new
      // message.
      std::move(state.sent.begin() + 1, state.sent.end(), state.sent.begin());
      state.sent.back() = StoredMessage{};
      slot = kMessageSlots - 1;
    }
    // The new message is built by StampedMessage from the card, the number and the text.
    state.sent[*slot] = StampedMessage(card, std::string(message->number), std::string(message->text));
    return Ok();
  };
  table["$HTRDRM"] = [](CardEngine& card, std::string_view args) {
    return ReadMessage("$HTRDRM", card.state().received, args);
  };
  table["$HTRDSM"] = [](CardEngine& card, std::string_view args) {
    return ReadMessage("$HTRDSM", card.state().sent, args);
  };
  table["$HTDLRM"] = [](CardEngine& card, std::string_view args) {
    return DeleteMessage(card.state().received, args);
  };
  table["$HTDLSM"] = [](CardEngine& card, std::string_view args) {
    return DeleteMessage(card.state().sent, args);
  };
  // ---> AT$HTCTRM     <--- $HTCTRM:2
  table["$HTCTRM"] = [](CardEngine& card, std::string_view args) {
    return Count("$HTCTRM", card.state().received, args);
  };
  table["$HTCTSM"] = [](CardEngine& card, std::string_view args) {
    return Count("$HTCTSM", card.state().sent, args);
  };
  // ---> AT$HTSSRM=1   <--- OK        ---> AT$HTGSRM   <--- $HTGSRM:1
  table["$HTSSRM"] = [](CardEngine& card, std::string_view args) {
    return SetStatus(card.state().received_status, args);
  };
  table["$HTGSRM"] = [](CardEngine& card, std::string_view args) {
    return args.empty() ? Info(Field("$HTGSRM", card.state().received_status)) : Error();
  };
  table["$HTSSSM"] = [](CardEngine& card, std::string_view args) {
    return SetStatus(card.state().sent_status, args);
  };
  table["$HTGSSM"] = [](CardEngine& card, std::string_view args) {
    return args.empty() ? Info(Field("$HTGSSM", card.state().sent_status)) : Error();
  };
  // Deletes all messages of a kind: 0 received, 1 sent, 2 both.
  table["$HTDLAM"] = [](CardEngine& card, std::string_view args) {
    const auto value = AssignedValue(args);
    const auto kind = value ? ParseInt(*value) : std::nullopt;
    if (!kind || *kind < 0 || *kind > 2) return Error();
    // Kind 2 passes both tests, so both stores are cleared; 0 clears only received and 1 only
    // sent.
    if (*kind != 1) card.state().received = MessageStore{};
    if (*kind != 0) card.state().sent = MessageStore{};
    return Ok();
  };
  // ---> AT$HTRDVM     <--- $FXRDVM:1,13800138000,06/12,14:30     (none: $FXRDVM:0)
  table["$HTRDVM"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    const VoiceMailNotice& notice = card.state().voice_mail;
    // Both answers carry the label $FXRDVM, not the command's own name.
    if (notice.count == 0) return Info("$FXRDVM:0");
    return Info("$FXRDVM:" + std::to_string(notice.count) + "," + notice.number + "," + notice.date + "," +
                notice.time);
  };
  table["$HTDLVM"] = [](CardEngine& card, std::string_view args) {
    if (!args.empty()) return Error();
    // The notice is replaced by a default-constructed VoiceMailNotice.
    card.state().voice_mail = VoiceMailNotice{};
    return Ok();
  };
}

}  // namespace k2760sim
