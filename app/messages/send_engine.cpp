/*
 * Runs one send job at a time, as a chain of callbacks driven by card-queue results and timers.
 * Send calls Check, which refuses the send or fills a Job with its parts and recipients. The
 * network check runs next, then NextPart, OnTried and AfterPart loop over every part of every
 * recipient and record each part. Finish ends the job and reports the outcome. Every callback that
 * arrives later captures alive_, so nothing runs into a destroyed engine. The job's progress is
 * shown through SetProgress and the two signals.
 */
#include "messages/send_engine.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_state_texts.h"
#include "core/card_text.h"
#include "core/clock.h"
#include "core/twin_text.h"
#include "messages/message_log.h"
#include "messages/message_parts.h"
#include "messages/recipients.h"

namespace k2760 {
namespace {

constexpr TwinText kSendingText{"Sending message, please wait until it ends.",
                                "正在发送短信,请等待发送结束."};
constexpr TwinText kInCallText{"A call is in progress.", "正在通话中."};
constexpr TwinText kNotReadyText{"The card is not ready.", "无线上网卡未就绪."};
constexpr TwinText kNoContentText{"Please input content before send!", "请先输入短信内容!"};
constexpr TwinText kTooLongText{"The content is longer than %1 characters.",
                                "短信内容超过 %1 个字符."};
constexpr TwinText kCannotCarryText{"The character \"%1\" cannot be sent in a short message.",
                                    "字符\"%1\"无法用短信发送."};
constexpr TwinText kNoRecipientText{"Please input phone number to receive message!",
                                    "请输入接收短信的电话号码!"};
constexpr TwinText kBadNumberText{"Not a phone number: %1 (at most 20 digits, may begin with +)",
                                  "不是电话号码: %1 (最多 20 位数字, 可以 + 开头)"};
constexpr TwinText kNetBusyText{"Net is busy,send false!", "网络忙,发送失败!"};
constexpr TwinText kAllFailedText{"Send false!", "发送失败!"};
constexpr TwinText kAllSentText{"Send Success:%1", "发送成功:%1条"};
constexpr TwinText kSomeFailedText{"Send Success:%1\nSend False:%2\n",
                                   "发送成功:%1条\n发送失败:%2条\n"};
constexpr TwinText kProgressText{"Sending", "正在发送"};

// At_CDMA's service state when messages can be sent; the card is asked this often.
constexpr int32_t kServiceAvailable = 2;
// The network check stops at the first answer that shows service, so the card is asked one to
// three times.
constexpr int kNetworkChecks = 3;

// The dots of the progress text at each stage of a part.
constexpr int kStartingDots = 2;
constexpr int kPartDots = 4;
constexpr int kTryingDots = 5;
constexpr int kRecordedDots = 6;

// How often a pause looks whether the program is being closed.
constexpr int kExitWatchMs = 100;

constexpr int kSentStatus = 1;
constexpr int kFailedStatus = -1;
constexpr int kOutgoing = 1;

}  // namespace

// recipient and part index the current part. tries counts the At_CMGS calls for that part. sent
// and failed count parts over all recipients.
struct SendEngine::Job {
  std::vector<QByteArray> parts;  // GBK, as the card gets them
  QStringList partTexts;          // the same parts as the rows keep them
  QStringList recipients;
  int recipient = 0;
  int part = 0;
  int tries = 0;
  int sent = 0;
  int failed = 0;
  SendDone done;
};

SendEngine::SendEngine(AppContext& context, QObject* parent)
    : QObject(parent),
      context_(context),
      pause_(context.clock.CreateTimer()),
      exitWatch_(context.clock.CreateTimer()) {}

// Callbacks still queued hold their own copy of alive_ and see false, so they return without
// touching this object.
SendEngine::~SendEngine() { *alive_ = false; }

SendOutcome SendEngine::Check(const QString& content, const QString& recipients, Job& job) const {
  const auto refuse = [this](const TwinText& text,
                             SendOutcome::Field focus = SendOutcome::Field::kNone) {
    SendOutcome outcome;
    outcome.kind = SendOutcome::Kind::kRefused;
    outcome.message = context_.Text(text.english, text.chinese);
    outcome.focus = focus;
    return outcome;
  };
  // The card's state is checked first. Only a ready card gets past this point; each other state
  // gets its own refusal, and any unlisted state counts as not ready.
  switch (context_.state.modemState) {
    case kModemReady: break;
    case kModemOnline: return refuse(kDisconnectFirstText);
    case kModemPinNeeded:
    case kModemPukNeeded: return refuse(kPinLockedText);
    case kModemSending: return refuse(kSendingText);
    case kModemInCall: return refuse(kInCallText);
    default: return refuse(kNotReadyText);
  }
  // A second send while a job runs is refused with the same text as a card that is busy sending.
  if (Running()) return refuse(kSendingText);
  if (content.isEmpty()) return refuse(kNoContentText, SendOutcome::Field::kContent);
  // The length counts code points, not UTF-16 units, so a character outside the BMP counts as one.
  if (content.toUcs4().size() > kContentMaxCharacters) {
    SendOutcome outcome = refuse(kTooLongText, SendOutcome::Field::kContent);
    outcome.message = outcome.message.arg(kContentMaxCharacters);
    return outcome;
  }
  // The first character that GBK cannot carry is named in the refusal and nothing is sent.
  if (const QString bad = FirstCharacterGbkCannotCarry(content); !bad.isEmpty()) {
    SendOutcome outcome = refuse(kCannotCarryText, SendOutcome::Field::kContent);
    outcome.message = outcome.message.arg(bad);
    return outcome;
  }
  const RecipientList list = ParseRecipients(recipients);
  if (!list.refused.isEmpty()) {
    SendOutcome outcome = refuse(kBadNumberText, SendOutcome::Field::kRecipients);
    outcome.message = outcome.message.arg(list.refused);
    return outcome;
  }
  // A box that holds only short lines, which are passed over, gives no numbers and no refused
  // line, so it lands here.
  if (list.numbers.isEmpty()) return refuse(kNoRecipientText, SendOutcome::Field::kRecipients);

  // The limit is checked again on the parts the card will get, because line-end conversion and GBK
  // encoding can change the split.
  job.parts = SplitIntoParts(ToCardText(WithCardLineEnds(content)));
  if (job.parts.empty() || static_cast<int>(job.parts.size()) > kMaxParts) {
    SendOutcome outcome = refuse(kTooLongText, SendOutcome::Field::kContent);
    outcome.message = outcome.message.arg(kContentMaxCharacters);
    return outcome;
  }
  // Each part is decoded back from the bytes the card gets, so a row keeps exactly what was sent.
  for (const QByteArray& part : job.parts)
    job.partTexts << FromCardText(part.constData(), part.size());
  job.recipients = list.numbers;
  // An outcome left at its defaults is kSent, with no message. Send treats any kind other than
  // kRefused as leave to go.
  return {};
}

void SendEngine::Send(const QString& content, const QString& recipients, SendDone done) {
  auto job = std::make_unique<Job>();
  SendOutcome refusal = Check(content, recipients, *job);
  if (refusal.kind == SendOutcome::Kind::kRefused) {
    if (done) done(refusal);
    return;
  }
  // A refused send never becomes job_, so Running() stays false and the modem state is untouched.
  job->done = std::move(done);
  job_ = std::move(job);
  context_.state.modemState = kModemSending;
  SetProgress(kStartingDots);
  emit runningChanged(true);
  // The first lambda runs on the card thread. The second delivers its result back here, and it is
  // skipped once the engine is gone.
  context_.cardQueue.Submit<bool>(
      [](const CardLibrary& card) {
        for (int check = 0; check < kNetworkChecks; ++check) {
          int32_t service = 0;
          if (card.At_CDMA(&service) == K2760_OK && service == kServiceAvailable) return true;
        }
        return false;
      },
      [this, alive = alive_](bool inService) {
        if (*alive) OnNetwork(inService);
      });
}

void SendEngine::OnNetwork(bool inService) {
  if (!inService) {
    SendOutcome outcome;
    outcome.kind = SendOutcome::Kind::kFailed;
    outcome.message = context_.Text(kNetBusyText.english, kNetBusyText.chinese);
    Finish(outcome);
    return;
  }
  NextPart();
}

void SendEngine::NextPart() {
  Job& job = *job_;
  // Past the last recipient, the counts give the report. For example, 2 recipients with 2 parts
  // and one failed part give sent 3 and failed 1, so the outcome is kFailed with "Send
  // Success:3\nSend False:1\n".
  if (job.recipient >= job.recipients.size()) {
    SendOutcome outcome;
    outcome.sent = job.sent;
    outcome.failed = job.failed;
    if (job.sent == 0) {
      outcome.kind = SendOutcome::Kind::kFailed;
      outcome.message = context_.Text(kAllFailedText.english, kAllFailedText.chinese);
    } else if (job.failed == 0) {
      outcome.message = context_.Text(kAllSentText.english, kAllSentText.chinese).arg(job.sent);
    } else {
      outcome.kind = SendOutcome::Kind::kFailed;
      outcome.message = context_.Text(kSomeFailedText.english, kSomeFailedText.chinese)
                            .arg(job.sent)
                            .arg(job.failed);
    }
    Finish(outcome);
    return;
  }
  SetProgress(kPartDots);
  // While ending, the part is recorded failed without being tried, and AfterPart moves on. The
  // remaining parts then fall through one by one with no pauses.
  if (Ending()) {
    AfterPart(false);
    return;
  }
  SetProgress(kTryingDots);
  job.tries = 0;
  OnTried(0);
}

// Called with 0 before the first try, then with each try's result.
void SendEngine::OnTried(int result) {
  Job& job = *job_;
  if (result == K2760_OK) {
    AfterPart(true);
    return;
  }
  // Copies of the number and the part's bytes go to the card thread, so they stay valid while the
  // queued call waits. Numbers hold only digits and "+", so Latin-1 keeps them intact.
  const auto tryOnce = [this] {
    Job& current = *job_;
    ++current.tries;
    const QByteArray number = current.recipients[current.recipient].toLatin1();
    const QByteArray text = current.parts[static_cast<std::size_t>(current.part)];
    context_.cardQueue.Submit<int32_t>(
        [number, text](const CardLibrary& card) {
          return card.At_CMGS(number.constData(), "", text.constData());
        },
        [this, alive = alive_](int32_t tried) {
          // job_ is checked as well as alive_, because the job may have been finished before the
          // answer came back.
          if (*alive && job_) OnTried(tried);
        });
  };
  if (job.tries == 0) {
    tryOnce();
    return;
  }
  // A failed try: a pause before the next one, and after the last one too.
  Pause(kRetryPauseMs, [this, tryOnce] {
    // The count is checked only after the pause. With three failed tries the part is recorded
    // failed after the third pause.
    if (job_->tries < kSendTries && !Ending()) {
      tryOnce();
    } else {
      AfterPart(false);
    }
  });
}

void SendEngine::AfterPart(bool accepted) {
  Job& job = *job_;
  SetProgress(kRecordedDots);
  MessageRecord record;
  // The row's time comes from the card's clock as it stands at this moment.
  const std::int64_t cardTime = context_.state.cardClock.SecondsAt(context_.clock.ElapsedMs());
  record.time = cardTime;  // 0 while the card's clock is unknown: the PC's time
  record.tel = job.recipients[job.recipient];
  record.action = kOutgoing;
  record.status = accepted ? kSentStatus : kFailedStatus;
  record.errCode = accepted ? 0 : kSendFailedCode;
  record.content = job.partTexts[job.part];
  MessageLog(context_.database, context_.clock).Add(record);
  // This counts the part just recorded, which feeds the final report.
  ++(accepted ? job.sent : job.failed);

  // Parts go to one recipient in order before the next recipient starts. part goes back to 0 for
  // the next one.
  if (++job.part < static_cast<int>(job.parts.size())) {
    NextPart();
    return;
  }
  job.part = 0;
  ++job.recipient;
  // A stopped or closing job skips the recipient pause, so NextPart records the rest at once.
  if (Ending()) {
    NextPart();
    return;
  }
  // The pause follows the last recipient too, before NextPart writes the report.
  Pause(kRecipientPauseMs, [this] { NextPart(); });
}

void SendEngine::Stop() {
  if (!job_) return;
  stopping_ = true;
  // Stop only sets the flag. The running step sees Ending() and records the rest as failed; Finish
  // clears the flag.
  if (context_.state.modemState == kModemSending) context_.state.modemState = kModemReady;
}

bool SendEngine::Ending() const { return stopping_ || context_.state.exitRequested; }

void SendEngine::Finish(SendOutcome outcome) {
  stopping_ = false;
  pause_->Stop();
  exitWatch_->Stop();
  // done is moved out before job_ is reset, because the job owns it. It is called last, once
  // Running() is false and the state is restored, so a done that starts a new send is not refused.
  SendDone done = std::move(job_->done);
  job_.reset();
  if (context_.state.modemState == kModemSending) context_.state.modemState = kModemReady;
  progress_.clear();
  emit progressChanged(progress_);
  emit runningChanged(false);
  if (done) done(outcome);
}

void SendEngine::Pause(int milliseconds, std::function<void()> next) {
  // Only one pause is pending at a time. resume stops both timers and clears afterPause_ before it
  // calls next, so the exit watch cannot run next a second time.
  afterPause_ = std::move(next);
  const auto resume = [this] {
    pause_->Stop();
    exitWatch_->Stop();
    std::function<void()> next = std::move(afterPause_);
    afterPause_ = nullptr;
    if (next) next();
  };
  pause_->StartSingleShot(milliseconds, resume);
  // Every 100 ms the watch checks Ending(). A stop or close cuts the 2 s or 4 s pause short,
  // within about one tick.
  exitWatch_->StartRepeating(kExitWatchMs, [this, resume] {
    if (Ending()) resume();
  });
}

void SendEngine::SetProgress(int dots) {
  const QString progress =
      context_.Text(kProgressText.english, kProgressText.chinese) + QString(dots, QLatin1Char('.'));
  // The signal is emitted only when the text changes, for example when the dots go from 4 to 5.
  if (progress == progress_) return;
  progress_ = progress;
  emit progressChanged(progress_);
}

}  // namespace k2760
