/*
 * Turns the card reports read while online into user questions, call-log rows and stored messages.
 * OnReport dispatches each report by kind. A ring moves the stage from idle to asking; then Answer
 * or the 20 s timer leads to talking or refused, and the card's call-ended report or Stop closes
 * the call. The one timer_ serves both the ask timeout and the refusal settle time. Record builds
 * the row from caller_ and ringAt_, which are set at the ring, so both must hold until the row is
 * written.
 */
#include "net/online_listener.h"

#include "calls/call_log.h"
#include "calls/call_records_model.h"
#include "core/card_text.h"
#include "messages/startup_sweep.h"

#include <k2760.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace k2760 {
namespace {

constexpr QByteArrayView kAcceptCommand = "AT$HTRES1";
constexpr QByteArrayView kRefuseCommand = "AT$HTRES0";

// How long the user has to answer a ring.
constexpr int kAskTimeoutMs = 20'000;
// After a refusal the card may still send a ring repeat or two (it repeats every few seconds)
// before it has taken the refusal; those belong to the refused call.
constexpr int kRefusalSettleMs = 6'000;

constexpr int kIncomingCall = 2;      // TelLog.iAction
constexpr int kAnsweredCode = 0;      // TelLog.iErrCode of a call talked through
constexpr int kNotAnsweredCode = 103;  // refused, unanswered, or gone before an answer

constexpr int kUnread = 2;  // SmsLog.iOperateType

// Copies at most N-1 bytes and always ends with a terminator. Example: a 10-byte value into
// char[8] keeps its first 7 bytes.
template <std::size_t N>
void CopyField(char (&field)[N], const QByteArray& bytes) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), N - 1);
  std::memcpy(field, bytes.constData(), n);
  field[n] = '\0';
}

// Zero-initialised first, so the bytes past each copied text are zero too.
CardMessage ToCardMessage(const ReportMessage& report) {
  CardMessage message{};
  message.indexOrCount = report.index;
  CopyField(message.number, report.number);
  CopyField(message.date, report.date);
  CopyField(message.time, report.time);
  CopyField(message.text, report.text);
  return message;
}

}  // namespace

OnlineListener::OnlineListener(ReportChannel& channel, Database& database, Clock& clock,
                               std::function<bool()> english, QObject* parent)
    : QObject(parent),
      channel_(channel),
      database_(database),
      clock_(clock),
      english_(std::move(english)),
      callLog_(std::make_unique<CallLog>(database, clock)),
      timer_(clock.CreateTimer()) {
  connect(&channel_, &ReportChannel::reportArrived, this, &OnlineListener::OnReport);
  // Only a running listener reacts to the loss. Stop writes any open call's row before channelLost
  // goes out.
  connect(&channel_, &ReportChannel::channelLost, this, [this] {
    if (!running_) return;
    Stop();
    emit channelLost();
  });
}

OnlineListener::~OnlineListener() { Stop(); }

// A restart stops first, so an open call is recorded before the stage is reset. running_ follows
// whether the channel opened.
bool OnlineListener::Start(const QString& channelPath) {
  if (running_) Stop();
  stage_ = Stage::kIdle;
  running_ = channel_.Start(channelPath);
  return running_;
}

void OnlineListener::Stop() {
  if (!running_) return;
  running_ = false;
  channel_.Stop();
  // The question is closed before its row is written. For a talked call no call-ended report will
  // come, so the duration is taken from the clock in whole seconds: 65 400 ms gives 65 s.
  if (stage_ == Stage::kAsking) {
    emit askClosed();
    EndCall(kNotAnsweredCode, 0);
  } else if (stage_ == Stage::kTalking) {
    EndCall(kAnsweredCode, static_cast<int>((clock_.ElapsedMs() - acceptedMs_) / 1000));
  }
  // A refused stage drops to idle here without a second row, as Refuse already wrote one.
  timer_->Stop();
  stage_ = Stage::kIdle;
}

void OnlineListener::Answer(bool accept) {
  if (stage_ != Stage::kAsking) return;
  timer_->Stop();
  emit askClosed();
  // If the accept command cannot be sent, the call is refused, so it still gets its code-103 row.
  if (!accept || !channel_.Send(kAcceptCommand.toByteArray())) {
    Refuse();
    return;
  }
  stage_ = Stage::kTalking;
  acceptedMs_ = clock_.ElapsedMs();
  emit callAccepted();
}

// Only sends the command. The stage stays talking until the card's call-ended report brings the
// duration.
void OnlineListener::HangUp() {
  if (stage_ == Stage::kTalking) channel_.Send(kRefuseCommand.toByteArray());
}

void OnlineListener::OnReport(const DeviceReport& report) {
  if (!running_) return;
  std::visit(
      [this](const auto& r) {
        using Kind = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<Kind, ReportRing>) OnRing(r);
        else if constexpr (std::is_same_v<Kind, ReportCallEnded>) OnCallEnded(r);
        else OnMessage(r);
      },
      report);
}

// A ring is new unless a call is being asked or talked, or a refused caller rings again within the
// settle time. A different caller after a refusal gets a new question. ringAt_ is set only for a
// new ring.
void OnlineListener::OnRing(const ReportRing& ring) {
  const bool repeat = stage_ == Stage::kAsking || stage_ == Stage::kTalking ||
                      (stage_ == Stage::kRefused && ring.caller == caller_);
  if (repeat) return;
  stage_ = Stage::kAsking;
  caller_ = ring.caller;
  ringAt_ = clock_.NowSeconds();
  timer_->StartSingleShot(kAskTimeoutMs, [this] { OnAskTimeout(); });
  emit ringAsked(FromCardText(caller_.constData(), static_cast<int>(caller_.size())));
}

void OnlineListener::OnCallEnded(const ReportCallEnded& ended) {
  switch (stage_) {
    case Stage::kAsking:
      timer_->Stop();
      emit askClosed();
      EndCall(kNotAnsweredCode, 0);
      break;
    case Stage::kTalking:
      EndCall(kAnsweredCode, ended.seconds);
      break;
    case Stage::kRefused:  // the card confirms the refusal; the row is written
      timer_->Stop();
      stage_ = Stage::kIdle;
      break;
    // A call-ended report with nothing open, such as one after the settle time ran out, is
    // ignored.
    case Stage::kIdle:
      break;
  }
}

void OnlineListener::OnMessage(const ReportMessage& report) {
  const CardMessage message = ToCardMessage(report);
  // Stored as unread. The signal goes out whether or not the row was written, and stored tells
  // which.
  const bool stored = StoreReceivedMessage(message, kUnread, database_, clock_);
  emit messageArrived(report.index, FromCardText(message.number, sizeof message.number),
                      FromCardText(message.text, sizeof message.text), stored);
}

void OnlineListener::OnAskTimeout() {
  // A timeout that comes after the stage has moved on does nothing.
  if (stage_ != Stage::kAsking) return;
  emit askClosed();
  Refuse();
}

// Writes the code-103 row at once, then treats this caller's rings as repeats for 6 s. A
// call-ended report that comes first ends the wait early.
void OnlineListener::Refuse() {
  channel_.Send(kRefuseCommand.toByteArray());
  Record(kNotAnsweredCode, 0);
  stage_ = Stage::kRefused;
  timer_->StartSingleShot(kRefusalSettleMs, [this] {
    if (stage_ == Stage::kRefused) stage_ = Stage::kIdle;
  });
}

void OnlineListener::EndCall(int errCode, int seconds) {
  Record(errCode, seconds);
  // Read before the stage is reset: callEnded follows only a talked call, not an unanswered one.
  const bool talked = stage_ == Stage::kTalking;
  stage_ = Stage::kIdle;
  caller_.clear();
  if (talked) emit callEnded(seconds);
}

void OnlineListener::Record(int errCode, int seconds) {
  CallRecord record;
  record.time = ringAt_;
  // An empty caller_ means a hidden caller. An empty english_ function picks the non-English text.
  record.tel = caller_.isEmpty() ? CallRecordsModel::UnknownCallText(english_ && english_())
                                 : FromCardText(caller_.constData(), static_cast<int>(caller_.size()));
  record.action = kIncomingCall;
  record.errCode = errCode;
  record.seconds = seconds;
  callLog_->Add(record);
}

}  // namespace k2760
