/*
 * Reads received messages from the card on the card queue, stores each as an unread SmsLog row,
 * then deletes from the card the slots that were stored. An event reads one slot and a sweep reads
 * every waiting message; during the hold-off a repeating timer waits and sweeps once it ends.
 * storedOnCard_ keeps a message from being stored twice while its card copy remains, and the
 * shared alive_ flag keeps queued results from reaching a destroyed receiver.
 */
#include "messages/message_receiver.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_text.h"
#include "core/clock.h"
#include "messages/mailbox.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace k2760 {
namespace {

// How often the end of the hold-off is looked for.
constexpr int kHoldOffWatchMs = 1000;

// What tells one message on the card from another: its slot and every field the card gives.
QByteArray KeyOf(const SlotMessage& found) {
  const CardMessage& message = found.message;
  // Each field is read up to its NUL or its array size, and a 0x1f separator precedes it, so
  // "12"+"3" and "1"+"23" give different keys.
  QByteArray key = QByteArray::number(found.slot);
  for (const auto& [text, size] :
       {std::pair{message.number, sizeof message.number},
        std::pair{message.date, sizeof message.date}, std::pair{message.time, sizeof message.time},
        std::pair{message.text, sizeof message.text}}) {
    key += '\x1f';
    key += QByteArray(text, static_cast<qsizetype>(strnlen(text, size)));
  }
  return key;
}

}  // namespace

MessageReceiver::MessageReceiver(AppContext& context, QObject* parent)
    : QObject(parent), context_(context), holdOffWatch_(context.clock.CreateTimer()) {}

// Queued callbacks hold their own copy of the flag and check it before touching this object.
MessageReceiver::~MessageReceiver() { *alive_ = false; }

void MessageReceiver::OnMessageStored(int slot) {
  if (context_.state.messageHoldOff) {
    // Nothing is read now; the sweep after the hold-off collects this slot along with any others.
    SweepWhenHoldOffEnds();
    return;
  }
  context_.cardQueue.Submit<CardMessages>(
      [slot](const CardLibrary& card) {
        CardMessages read;
        if (!card.At_RDRECMS) return read;
        SlotMessage found;
        found.slot = slot;
        const int result = card.At_RDRECMS(slot, &found.message);
        // A closed port is recorded so Store skips the deletion step.
        read.portLost = result == K2760_PORT_CLOSED;
        // Only an answer for the slot asked for is this message.
        if (result == K2760_OK && found.message.indexOrCount == slot)
          read.messages.push_back(found);
        return read;
      },
      [this, alive = alive_](CardMessages read) {
        if (*alive) Store(read);
      });
}

void MessageReceiver::SweepCard() {
  context_.cardQueue.Submit<CardMessages>(
      [](const CardLibrary& card) {
        // A library without the message commands (a test's stand-in) has nothing to sweep.
        if (!card.At_RECMSCNT || !card.At_RDRECMS) return CardMessages{};
        int32_t count = 0;
        // Without the count every slot is read.
        if (card.At_RECMSCNT(&count) != K2760_OK) count = kCardMessageSlots;
        return count > 0 ? ReadCardMessages(card, count) : CardMessages{};
      },
      [this, alive = alive_](CardMessages read) {
        if (*alive) Store(read);
      });
}

void MessageReceiver::SweepWhenHoldOffEnds() {
  // A repeat event during the hold-off adds no second timer.
  if (holdOffWatch_->IsActive()) return;
  holdOffWatch_->StartRepeating(kHoldOffWatchMs, [this] {
    // Checked once a second; the first tick after the hold-off stops the timer and sweeps once.
    if (context_.state.messageHoldOff) return;
    holdOffWatch_->Stop();
    SweepCard();
  });
}

void MessageReceiver::Store(const CardMessages& read) {
  std::vector<QByteArray> keys;
  std::vector<int> cardSlots;
  // A message already stored but still on the card is not stored again, yet its slot is still
  // queued for deletion; keys and cardSlots stay in step.
  for (const SlotMessage& found : read.messages) {
    const QByteArray key = KeyOf(found);
    const bool storedBefore =
        std::find(storedOnCard_.begin(), storedOnCard_.end(), key) != storedOnCard_.end();
    if (!storedBefore) {
      // A row that cannot be written leaves the message on the card for a later sweep.
      if (!StoreReceivedMessage(found.message, kUnreadMessage, context_.database, context_.clock)) {
        // A row that fails is neither remembered nor deleted.
        continue;
      }
      storedOnCard_.push_back(key);
      emit messageStored(FromCardText(found.message.number, sizeof found.message.number),
                         FromCardText(found.message.text, sizeof found.message.text));
    }
    keys.push_back(key);
    cardSlots.push_back(found.slot);
  }
  if (cardSlots.empty() || read.portLost) return;
  context_.cardQueue.Submit<std::vector<bool>>(
      [cardSlots](const CardLibrary& card) {
        std::vector<bool> deleted;
        for (int slot : cardSlots)
          deleted.push_back(card.At_DELRECMS && card.At_DELRECMS(slot) == K2760_OK);
        return deleted;
      },
      [this, alive = alive_, keys](std::vector<bool> deleted) {
        if (*alive) OnDeleted(keys, deleted);
      });
}

void MessageReceiver::OnDeleted(const std::vector<QByteArray>& keys,
                                const std::vector<bool>& deleted) {
  // A failed deletion keeps its key, so a later sweep will not store the message again; a
  // successful one drops it, so identical content arriving later is stored anew.
  for (std::size_t i = 0; i < keys.size() && i < deleted.size(); ++i) {
    if (!deleted[i]) continue;
    const auto stored = std::find(storedOnCard_.begin(), storedOnCard_.end(), keys[i]);
    if (stored != storedOnCard_.end()) storedOnCard_.erase(stored);
  }
}

}  // namespace k2760
