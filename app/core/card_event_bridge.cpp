#include "core/card_event_bridge.h"

#include "core/card_library.h"

#include <QMetaObject>
#include <QPointer>

namespace k2760 {

CardEventBridge::CardEventBridge(QObject* parent) : QObject(parent) {
  window_.base.post = &CardEventBridge::Post;
  window_.owner = this;
}

CardEventBridge::~CardEventBridge() { Unregister(); }

int CardEventBridge::Register(const CardLibrary& card) {
  if (card.ModemEventNotify == nullptr) return 0;
  registeredWith_ = &card;
  return card.ModemEventNotify(Window(), kCardEventMessage, 1);
}

void CardEventBridge::Unregister() {
  if (registeredWith_ == nullptr) return;
  registeredWith_->ModemEventNotify(nullptr, kCardEventMessage, 1);
  registeredWith_ = nullptr;
}

// Runs on the library's reader thread: only queue. The bridge as context object drops the
// queued call when the bridge is gone by then.
void CardEventBridge::Post(K2760Window* self, std::uint32_t message, std::uintptr_t wparam,
                           std::intptr_t lparam) {
  if (message != kCardEventMessage) return;
  CardEventBridge* bridge = reinterpret_cast<BridgeWindow*>(self)->owner;
  const int eventCode = static_cast<int>(wparam);
  const qintptr parameter = static_cast<qintptr>(lparam);
  QMetaObject::invokeMethod(
      bridge, [bridge, eventCode, parameter] { emit bridge->cardEvent(eventCode, parameter); },
      Qt::QueuedConnection);
}

}  // namespace k2760
