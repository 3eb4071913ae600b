/*
 * Keeps the card's one call in CallState as it moves through its phases. DialCall and StartRinging
 * start a call through BeginCall. ConnectCall marks it connected. HangUpHere, HangUpFarEnd and
 * DropCall end it through Finish. Anything delayed goes through Later, which captures the call's
 * generation and phase, so a timer that fires after the call was replaced or moved on does
 * nothing. HangUpHere and HangUpFarEnd also put a record at the front of call_records, and lines
 * for the host go out through card.Notify.
 */
#include "card_calls.h"

#include <chrono>

#include "card_replies.h"
#include "k2760sim/card_engine.h"

namespace k2760sim {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kOriginationDelay{200};
constexpr milliseconds kAlertingDelay{400};
constexpr milliseconds kRingInterval{3000};

// The newest record goes first and is stamped with the card clock as "hh:mm". Each insert drops at
// most one record from the back, so with N slots the (N+1)th record pushes out the oldest.
void AddRecord(CardEngine& card, int kind, const std::string& number, int seconds) {
  auto& records = card.state().call_records;
  records.insert(records.begin(), CardCallRecord{kind, number, seconds, card.CardClockMinutes()});
  if (records.size() > static_cast<std::size_t>(kCallRecordSlots)) records.pop_back();
}

// A new call: bumps the generation so timers of the previous call stop doing anything.
void BeginCall(CardEngine& card, CallPhase phase, bool outgoing, std::string number) {
  CallState& call = card.state().call;
  // The generation is read before the reset because CallState{} would wipe it. For example,
  // generation 4 becomes 5 for the new call, and timers captured with 4 stop matching.
  const unsigned generation = call.generation + 1;
  call = CallState{};
  call.generation = generation;
  call.phase = phase;
  call.outgoing = outgoing;
  call.number = std::move(number);
}

// Clears the call but keeps its generation, so the next BeginCall still counts up from the same
// value.
void Finish(CardEngine& card) {
  const unsigned generation = card.state().call.generation;
  card.state().call = CallState{};
  card.state().call.generation = generation;
}

// Runs `step` later if the same call is still in `phase` by then.
void Later(CardEngine& card, milliseconds delay, CallPhase phase, void (*step)(CardEngine&)) {
  const unsigned generation = card.state().call.generation;
  // The generation and phase are captured by value and checked when the timer runs. `step` is a
  // plain function pointer, so only captureless lambdas such as those in DialCall can be passed.
  card.After(delay, [generation, phase, step](CardEngine& later) {
    const CallState& call = later.state().call;
    if (call.generation == generation && call.phase == phase) step(later);
  });
}

// Each ring sends RING with the caller. With auto_answer_rings 3, rings 1 and 2 each schedule
// another ring 3 s later, and ring 3 connects and tells the host. 0 never auto-answers. Answering
// or hanging up changes the phase or generation, so the pending ring is dropped.
void Ring(CardEngine& card) {
  CallState& call = card.state().call;
  ++call.rings;
  card.Notify(unsolicited::Ring(call.number));
  const int auto_answer = card.state().audio.auto_answer_rings;
  if (auto_answer > 0 && call.rings >= auto_answer) {
    ConnectCall(card, true);
    return;
  }
  Later(card, kRingInterval, CallPhase::kRinging, Ring);
}

}  // namespace

void DialCall(CardEngine& card, std::string number) {
  BeginCall(card, CallPhase::kDialling, true, std::move(number));
  // Both timers are dated from the same moment. ORIGINATION therefore comes at 200 ms and ALERTING
  // at 400 ms, and only while the call is still dialling.
  Later(card, kOriginationDelay, CallPhase::kDialling,
        [](CardEngine& c) { c.Notify(unsolicited::CallOrigination()); });
  Later(card, kAlertingDelay, CallPhase::kDialling, [](CardEngine& c) {
    c.state().call.phase = CallPhase::kAlerting;
    c.Notify(unsolicited::CallAlerting());
  });
}

void StartRinging(CardEngine& card, std::string caller) {
  BeginCall(card, CallPhase::kRinging, false, std::move(caller));
  Ring(card);
}

void ConnectCall(CardEngine& card, bool tell_host) {
  CallState& call = card.state().call;
  call.phase = CallPhase::kConnected;
  // The start time is the engine's current time, and ConnectedSeconds measures from it. tell_host
  // is false when the user answers with AT$QCCAV, so no CONNECTED line is sent.
  call.connected_at = card.now();
  if (tell_host) card.Notify(unsolicited::CallConnected());
}

int ConnectedSeconds(const CardEngine& card) {
  const CallState& call = card.state().call;
  if (call.phase != CallPhase::kConnected) return 0;
  // Whole seconds, truncated: 35.9 s connected gives 35.
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::seconds>(card.now() - call.connected_at).count());
}

int HangUpHere(CardEngine& card) {
  // The call is copied because Finish resets it before the record and the return value are used.
  const CallState call = card.state().call;
  const int seconds = ConnectedSeconds(card);
  switch (call.phase) {
    case CallPhase::kIdle:
      return 0;
    case CallPhase::kRinging:
      AddRecord(card, kRecordMissed, call.number, 0);
      break;
    // Dialling and alerting calls also land here; they are recorded with 0 seconds, since
    // ConnectedSeconds is 0 unless the call is connected.
    default:
      AddRecord(card, call.outgoing ? kRecordDialled : kRecordReceived, call.number, seconds);
  }
  Finish(card);
  return seconds;
}

bool HangUpFarEnd(CardEngine& card) {
  const CallState call = card.state().call;
  if (call.phase == CallPhase::kIdle) return false;
  const int seconds = ConnectedSeconds(card);
  if (call.phase == CallPhase::kConnected) {
    card.Notify(unsolicited::CallEnded(seconds));
    AddRecord(card, call.outgoing ? kRecordDialled : kRecordReceived, call.number, seconds);
  } else {
    card.Notify(unsolicited::CallCanceled());
    AddRecord(card, call.outgoing ? kRecordDialled : kRecordMissed, call.number, 0);
  }
  Finish(card);
  return true;
}

void DropCall(CardEngine& card) { Finish(card); }

const char* CallPhaseName(int phase) {
  // Any int outside the enum's values falls through to "unknown".
  switch (static_cast<CallPhase>(phase)) {
    case CallPhase::kIdle:
      return "idle";
    case CallPhase::kDialling:
      return "dialling";
    case CallPhase::kAlerting:
      return "alerting";
    case CallPhase::kConnected:
      return "connected";
    case CallPhase::kRinging:
      return "ringing";
  }
  return "unknown";
}

}  // namespace k2760sim
