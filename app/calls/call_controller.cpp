/*
 * Runs the single voice call's state machine. Keypad methods edit `digits_`. Dial, Answer and
 * HangUp check the state, set `pending_` and submit a card command, then finish in OnDialled,
 * OnAnswered or OnHungUp when the result returns. The card's own call events open, connect and
 * close `call_`, and CloseCall writes the TelLog row. After each change to `pending_` or `call_`,
 * UpdateModemState moves the shared modem state between ready and in-call. Callbacks hold a copy
 * of `alive_` and compare call ids, so a late result never touches a destroyed controller or a
 * different call.
 */
#include "calls/call_controller.h"

#include "calls/call_number.h"
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_state_texts.h"
#include "core/card_text.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/twin_text.h"

namespace k2760 {
namespace {

constexpr TwinText kNetBusyText{"Net busy,try again after 5 sec.", "网络忙,请5秒后再试."};
constexpr TwinText kNotReadyText{"The card is not ready.", "无线上网卡未就绪."};
constexpr TwinText kCallOnLineText{"A call is in progress.", "正在通话中."};
constexpr TwinText kWaitText{"Please wait: the card has not answered yet.",
                         "请稍候: 无线上网卡尚未应答."};
constexpr TwinText kNoNumberText{"Please enter a number.", "请输入号码."};
constexpr TwinText kDialFailedText{"The card did not dial the number.", "无线上网卡未能拨出该号码."};
constexpr TwinText kNothingRingsText{"No call is ringing.", "没有来电."};
constexpr TwinText kAnswerFailedText{"The call could not be answered.", "未能接听来电."};
constexpr TwinText kCallGoneText{"The call ended before it was answered.", "来电在接听前已结束."};
constexpr TwinText kNothingToHangUpText{"No call to hang up.", "没有可挂断的通话."};
constexpr TwinText kHangUpFailedText{"The card did not end the call.", "无线上网卡未能挂断通话."};

constexpr TwinText kCallingLabel{"Calling...", "正在呼叫..."};
constexpr TwinText kAnswerCallLabel{"Answer Call!", "请接听来电!"};
constexpr TwinText kEndCallLabel{"End call", "通话结束"};
constexpr TwinText kUnknownCall{"Unknown Call", "未知呼叫"};

// At_CDMA's service state when calls can be made; the card is asked this often before a dial.
constexpr int32_t kServiceAvailable = 2;
// The check loop stops at the first report of service, so the card is asked at most three times.
constexpr int kNetworkChecks = 3;

// At_TONE's first two arguments select the local key click.
constexpr int32_t kKeyClick = 0;

constexpr int kCallTimerPeriodMs = 1000;

// TelLog codes.
constexpr int kActionDialled = 1;
constexpr int kActionIncoming = 2;
constexpr int kActionRejected = 3;
constexpr int kErrMissed = 201;

QString TextOf(const AppContext& context, const TwinText& text) {
  return context.Text(text.english, text.chinese);
}

// Nothing was sent to the card; the user is told why.
CallOutcome Refusal(const AppContext& context, const TwinText& text, bool boxed = false) {
  // `boxed` only matters when no CallDone is given: Report then shows the message in a box.
  return {CallOutcome::Kind::kRefused, TextOf(context, text), boxed};
}

// The card said no, or the call went away meanwhile: no message box, the user may try again.
CallOutcome Failure(const AppContext& context, const TwinText& text) {
  return {CallOutcome::Kind::kFailed, TextOf(context, text), false};
}

QString DurationText(int seconds) {
  // For 3725 seconds: 3725 / 3600 = 1 hour, 3725 % 3600 / 60 = 2 minutes and 3725 % 60 = 5
  // seconds, giving "01:02:05".
  return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

}  // namespace

struct CallController::DialResult {
  bool networkAvailable = false;
  int32_t dialled = 0;  // At_CDV's result
};

CallController::CallController(AppContext& context, QObject* parent)
    : QObject(parent), context_(context), callTimer_(context.clock.CreateTimer()) {}

// Queued replies still hold the flag and see it false, so they return without using the destroyed
// controller.
CallController::~CallController() { *alive_ = false; }

QString CallController::NumberDisplay() const { return DisplayedNumber(digits_); }

QString CallController::Caller() const {
  return call_ && !call_->outgoing ? call_->number : QString();
}

bool CallController::KeyPress(QChar key) {
  // Online is checked first and is the only refusal here that shows a message box; the others just
  // return false.
  if (Online()) {
    Report({}, Refusal(context_, kDisconnectFirstText, true));
    return false;
  }
  const int tone = KeyToneIndex(key);
  // A negative tone index, a ringing call, a pending card command or the modem sending messages
  // each reject the key silently.
  if (tone < 0 || phase_ == Phase::kRinging || Busy() ||
      context_.state.modemState == kModemSending) {
    return false;
  }
  // The first key after idle starts a fresh number, dropping digits left over from an earlier
  // call.
  if (phase_ == Phase::kIdle) {
    digits_.clear();
    SetPhase(Phase::kEntering);
  }
  if (phase_ == Phase::kConversation) {
    // The far end hears the key; the number shown stays the one that was called.
    const QByteArray digit(1, key.toLatin1());
    context_.cardQueue.Run([digit](const CardLibrary& card) { card.At_DTMF(digit.constData()); });
    return true;
  }
  // Once a number is dialled, `call_` exists and further digits are refused, as they are at
  // kMaxDialDigits.
  if (call_ || digits_.size() >= kMaxDialDigits) return false;
  if (context_.settings.dialDeclare != 0) {
    context_.cardQueue.Run(
        [tone](const CardLibrary& card) { card.At_TONE(kKeyClick, kKeyClick, tone); });
  }
  SetDigits(digits_ + key);
  return true;
}

void CallController::DeleteLastDigit() {
  if (phase_ != Phase::kEntering || call_ || Busy()) return;
  if (!digits_.isEmpty()) SetDigits(digits_.chopped(1));
  // When the last digit goes, or there were none, the phase falls back to idle.
  if (digits_.isEmpty()) SetPhase(Phase::kIdle);
}

void CallController::ClearNumber() {
  if (phase_ != Phase::kEntering || call_ || Busy()) return;
  SetDigits({});
  SetPhase(Phase::kIdle);
}

void CallController::EnterNumber(const QString& number) {
  // Allowed only in idle or entering, with no open call and nothing pending; a longer number keeps
  // only its first kMaxDialDigits characters.
  if (phase_ == Phase::kConversation || phase_ == Phase::kRinging || call_ || Busy()) return;
  SetDigits(number.left(kMaxDialDigits));
  SetPhase(digits_.isEmpty() ? Phase::kIdle : Phase::kEntering);
}

void CallController::Dial(const QString& number, CallDone done) {
  // The refusals are checked in this order, so the first that applies is the one reported; only
  // the online one is boxed.
  if (Online()) return Report(done, Refusal(context_, kDisconnectFirstText, true));
  if (Busy()) return Report(done, Refusal(context_, kWaitText));
  const ModemStateValue modemState = context_.state.modemState;
  if (call_ || modemState == kModemInCall) return Report(done, Refusal(context_, kCallOnLineText));
  if (modemState != kModemReady) return Report(done, Refusal(context_, kNotReadyText));
  if (number.isEmpty()) return Report(done, Refusal(context_, kNoNumberText));

  SetDigits(number);
  SetPhase(Phase::kEntering);
  // `pending_` is set before UpdateModemState, so the shared state turns in-call while the card
  // dials, and Busy() refuses a second operation until OnDialled clears it.
  pending_ = Pending::kDial;
  UpdateModemState();
  const QByteArray cardNumber = ToCardText(number);
  context_.cardQueue.Submit<DialResult>(
      [cardNumber](const CardLibrary& card) {
        DialResult result;
        for (int check = 0; check < kNetworkChecks && !result.networkAvailable; ++check) {
          int32_t service = 0;
          result.networkAvailable =
              card.At_CDMA(&service) == K2760_OK && service == kServiceAvailable;
        }
        if (result.networkAvailable) result.dialled = card.At_CDV(cardNumber.constData());
        return result;
      },
      [this, alive = alive_, number, done = std::move(done)](DialResult result) {
        if (*alive) OnDialled(number, result, done);
      });
}

void CallController::OnDialled(const QString& number, const DialResult& result,
                               const CallDone& done) {
  // `pending_` is cleared first so the UpdateModemState below judges by `call_` alone; a default
  // outcome is kDone with no message.
  pending_ = Pending::kNone;
  CallOutcome outcome;
  if (!result.networkAvailable) {
    outcome = Refusal(context_, kNetBusyText, true);
  } else if (result.dialled != K2760_OK) {
    outcome = Failure(context_, kDialFailedText);
  } else if (call_) {
    // A ring came first and holds the line.
    outcome = Failure(context_, kCallOnLineText);
  } else {
    // Only a successful dial opens the call; a refused or failed one leaves the digits shown and
    // the phase entering.
    OpenCallNow(true, number);
    SetLabel(TextOf(context_, kCallingLabel));
  }
  UpdateModemState();
  Report(done, outcome);
}

void CallController::Answer(CallDone done) {
  if (Online()) return Report(done, Refusal(context_, kDisconnectFirstText, true));
  if (phase_ != Phase::kRinging || !call_) {
    return Report(done, Refusal(context_, kNothingRingsText));
  }
  if (Busy()) return Report(done, Refusal(context_, kWaitText));
  pending_ = Pending::kAnswer;
  UpdateModemState();
  context_.cardQueue.Submit<int32_t>(
      [](const CardLibrary& card) { return card.AtQCCAV(); },
      [this, alive = alive_, id = call_->id, done = std::move(done)](int32_t result) {
        if (*alive) OnAnswered(id, result, done);
      });
}

void CallController::OnAnswered(std::uint64_t callId, int result, const CallDone& done) {
  pending_ = Pending::kNone;
  CallOutcome outcome;
  if (!call_ || call_->id != callId) {
    outcome = Failure(context_, kCallGoneText);
  } else if (result == K2760_OK || call_->connected) {
    Connect();
  } else {
    // Not a conversation: the caller was not answered.
    CloseCall();
    outcome = Failure(context_, kAnswerFailedText);
  }
  UpdateModemState();
  Report(done, outcome);
}

void CallController::HangUp(CallDone done) {
  if (Online()) return Report(done, Refusal(context_, kDisconnectFirstText, true));
  if (Busy()) return Report(done, Refusal(context_, kWaitText));
  if (call_) return HangUpOnCard(std::move(done));
  // With no open call, ClearNumber empties typed digits only while the phase is entering; the
  // command is refused either way.
  ClearNumber();
  Report(done, Refusal(context_, kNothingToHangUpText));
}

void CallController::HangUpOnCard(CallDone done) {
  // Whatever ends a call the user refused while it rang, it is a rejected call.
  if (!call_->outgoing && !call_->connected) call_->rejecting = true;
  // The rejecting flag is set before the card replies, so a call-ended event arriving first still
  // records a rejection; OnHungUp clears it if the card refuses.
  pending_ = Pending::kHangUp;
  context_.cardQueue.Submit<int32_t>(
      [](const CardLibrary& card) { return card.At_CHV(); },
      [this, alive = alive_, id = call_->id, done = std::move(done)](int32_t result) {
        if (*alive) OnHungUp(id, result, done);
      });
}

void CallController::OnHungUp(std::uint64_t callId, int result, const CallDone& done) {
  pending_ = Pending::kNone;
  // The call may already have been closed by the card's end-of-call event, or replaced by a new
  // one, so only a call with the same id is closed or changed.
  const bool sameCall = call_ && call_->id == callId;
  CallOutcome outcome;
  if (result == K2760_OK) {
    // The card's end-of-call report may have closed it already.
    if (sameCall) CloseCall();
  } else {
    if (sameCall) call_->rejecting = false;
    outcome = Failure(context_, kHangUpFailedText);
  }
  UpdateModemState();
  Report(done, outcome);
}

void CallController::OnRing(const QString& caller) {
  // Later rings of the same call only raise the count; ringStarted fires once, on the first ring.
  if (phase_ == Phase::kRinging) {
    ++ringCount_;
    return;
  }
  // A ring while a call is on the line is a call waiting: the call in progress stays as it is.
  if (call_) return;
  OpenCallNow(false, caller);
  ringCount_ = 1;
  SetPhase(Phase::kRinging);
  SetLabel(TextOf(context_, kAnswerCallLabel));
  UpdateModemState();
  emit ringStarted(caller);
}

void CallController::OnRemoteAlerting() {
  if (call_ && call_->outgoing && !call_->connected) {
    SetLabel(TextOf(context_, kCallingLabel));
  }
}

void CallController::OnCallConnected() {
  if (!call_ || call_->connected) return;
  Connect();
  UpdateModemState();
}

void CallController::OnCallEnded() {
  if (!call_) return;
  CloseCall();
  UpdateModemState();
}

void CallController::OnEarphoneKey() {
  if (phase_ == Phase::kRinging) Answer();
}

void CallController::OpenCallNow(bool outgoing, const QString& number) {
  OpenCall call;
  // Ids only grow, so a reply carrying an older id never matches the call now open.
  call.id = nextCallId_++;
  call.outgoing = outgoing;
  call.number = number;
  call.start = CallStartTime();
  call_ = call;
}

void CallController::Connect() {
  call_->connected = true;
  call_->connectedAtMs = context_.clock.ElapsedMs();
  ringCount_ = 0;
  SetCallSeconds(0);
  SetPhase(Phase::kConversation);
  SetLabel(DurationText(0));
  callTimer_->StartRepeating(kCallTimerPeriodMs, [this] { Tick(); });
}

void CallController::Tick() {
  if (!call_ || !call_->connected) return;
  // Counted from the connection, so a late tick never loses a second.
  const auto seconds =
      static_cast<int>((context_.clock.ElapsedMs() - call_->connectedAtMs) / kCallTimerPeriodMs);
  SetCallSeconds(seconds);
  SetLabel(DurationText(seconds));
}

void CallController::CloseCall() {
  // Requires an open call. A last Tick brings `callSeconds_` up to the moment of closing before it
  // is recorded.
  if (call_->connected) Tick();
  const OpenCall call = *call_;
  // `call_` is reset before the row is written, so HasCall() is already false when callRecorded is
  // emitted.
  call_.reset();
  callTimer_->Stop();

  CallRecord record;
  record.time = call.start;
  record.tel = call.number.isEmpty() ? TextOf(context_, kUnknownCall) : call.number;
  record.seconds = call.connected ? callSeconds_ : 0;
  // Outgoing calls are recorded as dialled. Incoming ones are recorded as incoming when connected,
  // as rejected when refused while ringing, and otherwise as incoming with the missed error code.
  if (call.outgoing) {
    record.action = kActionDialled;
  } else if (call.connected) {
    record.action = kActionIncoming;
  } else if (call.rejecting) {
    record.action = kActionRejected;
  } else {
    record.action = kActionIncoming;
    record.errCode = kErrMissed;
  }
  // A row the database refuses is not reported: the call itself went well.
  if (CallLog(context_.database, context_.clock).Add(record)) emit callRecorded(record);

  ringCount_ = 0;
  SetPhase(Phase::kIdle);
  SetLabel(TextOf(context_, kEndCallLabel));
}

void CallController::SetPhase(Phase phase) {
  if (phase_ == phase) return;
  phase_ = phase;
  emit phaseChanged(phase);
}

void CallController::SetLabel(const QString& label) {
  if (label_ == label) return;
  label_ = label;
  emit labelChanged(label);
}

void CallController::SetDigits(const QString& digits) {
  const QString before = NumberDisplay();
  digits_ = digits;
  // The comparison is on the displayed form, so a change that shows the same text emits nothing.
  if (NumberDisplay() != before) emit numberDisplayChanged(NumberDisplay());
}

void CallController::SetCallSeconds(int seconds) {
  if (callSeconds_ == seconds) return;
  callSeconds_ = seconds;
  emit callSecondsChanged(seconds);
}

void CallController::UpdateModemState() {
  ModemStateValue& modemState = context_.state.modemState;
  // A ringing incoming call that is neither answered nor being answered does not count as in-call.
  const bool inCall = pending_ == Pending::kDial || pending_ == Pending::kAnswer ||
                      (call_ && (call_->outgoing || call_->connected));
  // Only ready and in-call are switched; any other modem state, such as online or sending, is left
  // untouched.
  if (inCall && modemState == kModemReady) {
    modemState = kModemInCall;
  } else if (!inCall && modemState == kModemInCall) {
    modemState = kModemReady;
  }
}

bool CallController::Online() const { return context_.state.modemState == kModemOnline; }

// The card's clock, as every record uses; the PC's while the card has not given its time, so
// that the row still holds the call's start rather than the moment it was written.
std::int64_t CallController::CallStartTime() const {
  const std::int64_t card = context_.state.cardClock.SecondsAt(context_.clock.ElapsedMs());
  return card > 0 ? card : context_.clock.NowSeconds();
}

void CallController::Report(const CallDone& done, const CallOutcome& outcome) {
  // A given CallDone always receives the outcome, including kDone; the prompter is used only when
  // there is none and the outcome is boxed.
  if (done) {
    done(outcome);
  } else if (outcome.boxed) {
    context_.prompter.ShowMessage(outcome.message, QStringLiteral("K2760"),
                                  Prompter::Icon::Warning);
  }
}

}  // namespace k2760
