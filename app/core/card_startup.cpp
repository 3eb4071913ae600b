/*
 * Probes the card with a short answer timeout, retrying after a pause up to kStartupProbeAttempts
 * times. Once the card answers, it reads the signal, the message-keeping flags and the
 * stored-message count into a CardStartupResult. Every card call runs on the card queue, and the
 * replies come back on the GUI thread guarded by alive_, which the destructor clears. A port
 * reported closed ends the sequence with portLost set instead of a retry.
 */
#include "core/card_startup.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/clock.h"

namespace k2760 {
namespace {

// A message status the card does not report is set to 1 (keep messages), and taken as 1.
bool ReadMessageStatus(const std::function<decltype(::At_RECMSTS)>& statusExport,
                       bool* portLost) {
  int32_t value = 0;
  const int result = statusExport(&value, 0);
  if (result == K2760_OK) return value == 1;
  if (result == K2760_PORT_CLOSED) *portLost = true;
  // A failed read, including one on a lost port, still sends the write of 1 and returns true
  // whatever the write answers.
  int32_t keep = 1;
  statusExport(&keep, 1);
  return true;
}

}  // namespace

int ProbeCard(const CardLibrary& card, int resendCount, int answerTimeoutMs) {
  // The short timeout applies to At() alone; the normal pair is restored before returning,
  // whatever At() answered.
  const int32_t probe[2] = {resendCount, kStartupProbeTimeoutMs};
  card.InitComParam(probe);
  const int result = card.At();
  const int32_t normal[2] = {resendCount, answerTimeoutMs};
  card.InitComParam(normal);
  return result;
}

CardStartupResult ReadCardState(const CardLibrary& card) {
  CardStartupResult outcome;
  // Every answer parser relies on echo being off.
  if (card.AtEx(0) == K2760_PORT_CLOSED) outcome.portLost = true;
  int32_t rssi = 0;
  if (card.At_RSSI(&rssi) == K2760_OK) outcome.signal = rssi;
  outcome.receivedStatus = ReadMessageStatus(card.At_RECMSTS, &outcome.portLost);
  outcome.sentStatus = ReadMessageStatus(card.At_SNDMSTS, &outcome.portLost);
  int32_t count = 0;
  const int countResult = card.At_RECMSCNT(&count);
  if (countResult == K2760_PORT_CLOSED) outcome.portLost = true;
  // A failed count and a negative count both give 0.
  outcome.storedMessages = countResult == K2760_OK && count > 0 ? count : 0;
  outcome.result = outcome.portLost ? -1 : 1;
  return outcome;
}

CardStartup::CardStartup(AppContext& context) : context_(context) {}

CardStartup::~CardStartup() { *alive_ = false; }

void CardStartup::Start(std::function<void(CardStartupResult)> done) {
  done_ = std::move(done);
  probes_ = 0;
  Probe();
}

void CardStartup::Probe() {
  // Only the first probe's time is kept; it is the base for the settle delay.
  if (++probes_ == 1) firstProbeAtMs_ = context_.clock.ElapsedMs();
  const int resendCount = context_.settings.resendTimes;
  const int timeoutMs = context_.settings.maxCmdTimeMs;
  context_.cardQueue.Submit<int>(
      [resendCount, timeoutMs](const CardLibrary& card) {
        return ProbeCard(card, resendCount, timeoutMs);
      },
      [this, alive = alive_](int result) {
        if (*alive) OnProbe(result);
      });
}

void CardStartup::OnProbe(int result) {
  if (result == K2760_PORT_CLOSED) {
    CardStartupResult lost;
    lost.portLost = true;
    Finish(lost);
    return;
  }
  if (result != K2760_OK) {
    if (probes_ >= kStartupProbeAttempts) {
      Finish({});
      return;
    }
    // Created on the first pause and reused for every later one.
    if (!pause_) pause_ = context_.clock.CreateTimer();
    pause_->StartSingleShot(kStartupProbePauseMs, [this] { Probe(); });
    return;
  }
  if (probes_ == 1) return ReadState();
  // The wait grows with the number of probes the card needed. For example, if the third probe
  // succeeds 4000 ms after the first, ReadState runs after 3 × 4000 = 12000 ms.
  const std::int64_t settleMs = probes_ * (context_.clock.ElapsedMs() - firstProbeAtMs_);
  if (!pause_) pause_ = context_.clock.CreateTimer();
  pause_->StartSingleShot(static_cast<int>(settleMs), [this] { ReadState(); });
}

void CardStartup::ReadState() {
  context_.cardQueue.Submit<CardStartupResult>(&ReadCardState,
                                               [this, alive = alive_](CardStartupResult state) {
                                                 if (*alive) Finish(state);
                                               });
}

void CardStartup::Finish(const CardStartupResult& result) {
  CardStartupResult outcome = result;
  // The probe count is added on every path, including the lost-port and given-up ones.
  outcome.probes = probes_;
  if (done_) done_(outcome);
}

}  // namespace k2760
