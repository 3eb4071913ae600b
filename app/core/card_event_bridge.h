// Carries the library's events from its reader thread to the GUI thread. The library calls
// post() of the K2760Window this object owns; post() only queues the event, and cardEvent() is
// emitted later on the thread the bridge lives on.
#pragma once

#include <k2760.h>

#include <QObject>

#include <cstdint>

namespace k2760 {

struct CardLibrary;

// The message number every library event carries.
inline constexpr std::uint32_t kCardEventMessage = 2025;

class CardEventBridge : public QObject {
  Q_OBJECT
 public:
  explicit CardEventBridge(QObject* parent = nullptr);
  // Unregisters from the library when still registered.
  ~CardEventBridge() override;

  // The receiver to hand to ModemEventNotify.
  K2760Window* Window() { return &window_.base; }

  // ModemEventNotify(Window(), 2025, 1). Returns the library's result.
  int Register(const CardLibrary& card);
  // ModemEventNotify(nullptr, 2025, 1): the library drops events from then on.
  void Unregister();

 signals:
  // eventCode is the library's EventCode (1, 6, 7, 11, 12, 20-28); parameter its lparam.
  // Blocks handed over with codes 24 and 25 must be freed with DelMemory by the receiver
  // (EventDispatch does that after routing).
  void cardEvent(int eventCode, qintptr parameter);

 private:
  struct BridgeWindow {
    K2760Window base;
    CardEventBridge* owner;
  };
  static void Post(K2760Window* self, std::uint32_t message, std::uintptr_t wparam,
                   std::intptr_t lparam);

  BridgeWindow window_;
  const CardLibrary* registeredWith_ = nullptr;
};

}  // namespace k2760
