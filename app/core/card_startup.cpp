#include "core/card_startup.h"

#include "core/card_library.h"
#include "core/clock.h"

namespace k2760 {
namespace {

// A message status the card does not report is set to 1 (keep messages), and taken as 1.
bool ReadMessageStatus(decltype(&::At_RECMSTS) statusExport) {
  int32_t value = 0;
  if (statusExport(&value, 0) == K2760_OK) return value == 1;
  int32_t keep = 1;
  statusExport(&keep, 1);
  return true;
}

}  // namespace

CardStartupResult RunCardStartup(const CardLibrary& card, Clock& clock) {
  CardStartupResult outcome;
  bool answered = false;
  for (int attempt = 0; attempt < kStartupProbeAttempts && !answered; ++attempt) {
    if (attempt > 0) clock.Wait(kStartupProbePauseMs);
    ++outcome.probes;
    answered = card.At() == K2760_OK;
  }
  if (!answered) return outcome;

  // Every answer parser relies on echo being off.
  card.AtEx(0);
  int32_t rssi = 0;
  if (card.At_RSSI(&rssi) == K2760_OK) outcome.signal = rssi;
  outcome.receivedStatus = ReadMessageStatus(card.At_RECMSTS);
  outcome.sentStatus = ReadMessageStatus(card.At_SNDMSTS);
  int32_t count = 0;
  outcome.storedMessages = card.At_RECMSCNT(&count) == K2760_OK && count > 0 ? count : 0;
  outcome.result = 1;
  return outcome;
}

}  // namespace k2760
