/*
 * Tests how CardEventBridge turns card-library notifications, posted to its window from any
 * thread, into cardEvent signals on the bridge's own thread, and checks that ProgramCardLibrary
 * binds its exports. Register passes the bridge's window and message number to the library's
 * ModemEventNotify. Posts that carry that message are queued and emitted only once the event loop
 * runs. Destroying the bridge unregisters it and drops anything still queued.
 */
#include "core/card_event_bridge.h"
#include "core/card_library.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <thread>
#include <vector>

namespace k2760 {
namespace {

TEST(CardEventBridge, EventsPostedOnAnotherThreadArriveOnTheBridgesThread) {
  K2760Window* registered = nullptr;
  std::uint32_t registeredMessage = 0;
  CardLibrary card;
  // Stands in for the library call and records what the bridge registers; a null window seen later
  // shows that the bridge unregistered.
  card.ModemEventNotify = [&](K2760Window* window, uint32_t message, int32_t) -> int32_t {
    registered = window;
    registeredMessage = message;
    return 1;
  };
  struct Received {
    int code;
    qintptr parameter;
    QThread* thread;
  };
  std::vector<Received> received;
  {
    CardEventBridge bridge;
    ASSERT_EQ(bridge.Register(card), 1);
    ASSERT_EQ(registered, bridge.Window());
    EXPECT_EQ(registeredMessage, 2025u);
    QObject::connect(&bridge, &CardEventBridge::cardEvent, [&](int code, qintptr parameter) {
      received.push_back({code, parameter, QThread::currentThread()});
    });

    // The posts come from a separate thread that is joined first, so all three are queued before
    // the event loop runs.
    std::thread reader([window = bridge.Window()] {
      window->post(window, 2025, 1, 7);
      window->post(window, 9999, 6, 0);  // not a card event message
      window->post(window, 2025, 23, 42);
    });
    reader.join();
    EXPECT_TRUE(received.empty()) << "post() only queues";
    QCoreApplication::processEvents();
    // The post with another message number yields no signal, and the two card events keep their
    // order and values.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].code, 1);
    EXPECT_EQ(received[0].parameter, 7);
    EXPECT_EQ(received[1].code, 23);
    EXPECT_EQ(received[1].parameter, 42);
    // The slot runs on the test thread, not on the thread that posted.
    EXPECT_EQ(received[0].thread, QThread::currentThread());
  }
  EXPECT_EQ(registered, nullptr) << "the bridge unregisters when it goes";
}

TEST(CardEventBridge, EventsQueuedForADestroyedBridgeAreDropped) {
  CardLibrary card;
  card.ModemEventNotify = [](K2760Window*, uint32_t, int32_t) -> int32_t { return 1; };
  auto bridge = std::make_unique<CardEventBridge>();
  bridge->Register(card);
  int received = 0;
  QObject::connect(bridge.get(), &CardEventBridge::cardEvent, [&] { ++received; });
  K2760Window* window = bridge->Window();
  window->post(window, 2025, 6, 0);
  // The bridge is destroyed while its event is still queued.
  bridge.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(received, 0);
}

TEST(CardLibrary, BindsEveryExportTheProgramCalls) {
  const CardLibrary& card = ProgramCardLibrary();
  EXPECT_TRUE(card.MissingExports().isEmpty()) << card.MissingExports().join(' ').toStdString();
  // target() yields the stored function pointer, which shows that At is bound directly to the
  // linked export.
  EXPECT_EQ(*card.At.target<decltype(&::At)>(), &::At);
  EXPECT_EQ(*card.At_RDRECMS.target<decltype(&::At_RDRECMS)>(), &::At_RDRECMS);
  EXPECT_EQ(*card.InitComParam.target<decltype(&::InitComParam)>(), &::InitComParam);
  // A default-constructed CardLibrary has nothing bound.
  EXPECT_FALSE(CardLibrary().MissingExports().isEmpty());
}

}  // namespace
}  // namespace k2760
