#include "messages/startup_sweep.h"

#include "core/card_library.h"
#include "core/card_text.h"
#include "core/record_log.h"

namespace k2760 {

bool StoreReceivedMessage(const CardMessage& message, int slot, int operateType,
                          Database& database, const CardLibrary& card, const Clock& clock) {
  MessageRecord record;
  record.slot = slot;
  record.time = ParseCardTime(message.date, message.time, clock);
  record.tel = FromCardText(message.number, sizeof message.number);
  record.action = 0;
  record.type = 0;
  record.operateType = operateType;
  record.status = 0;
  record.errCode = 0;
  record.content = FromCardText(message.text, sizeof message.text);
  if (!MessageLog(database, clock).Add(record)) return false;
  card.At_DELRECMS(slot);
  return true;
}

SweepResult RunStartupSweep(int expectedCount, Database& database, const CardLibrary& card,
                            const Clock& clock) {
  SweepResult result;
  for (int slot = 0; slot < kCardMessageSlots && result.found < expectedCount; ++slot) {
    CardMessage message{};
    if (card.At_RDRECMS(slot, &message) != K2760_OK) continue;
    ++result.found;
    if (StoreReceivedMessage(message, slot, 2, database, card, clock)) ++result.stored;
  }
  return result;
}

}  // namespace k2760
