#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace k2760::guitest {

FakeCard& Fake() {
  static FakeCard card;
  return card;
}

CardLibrary FakeCardLibrary() {
  CardLibrary card;
  card.At_RSSI = [](int32_t* value) -> int32_t {
    *value = Fake().rssi;
    return 1;
  };
  card.At_TIME = [](char*) -> int32_t { return Fake().cardTime; };
  card.AtEx = [](int32_t) -> int32_t { return 1; };
  card.DelMemory = [](void*) {};
  card.ClosePort = [] { ++Fake().closePortCalls; };
  card.ModemEventNotify = [](K2760Window* window, uint32_t, int32_t) -> int32_t {
    if (window != nullptr) ++Fake().registrations;
    return 1;
  };
  return card;
}

void FakeConnection::EndConnection(std::function<void()> done) {
  ++endCalls;
  wait_ = clock_.CreateTimer();
  wait_->StartSingleShot(hangUpMs, [this, done = std::move(done)] {
    dialing = false;
    ++endedConnections;
    done();
  });
}

namespace {
AppSettings SettingsFor(int language, const QString& workDir) {
  AppSettings settings;
  settings.language = language;
  settings.workDir = workDir;
  settings.commandLock = std::make_shared<std::recursive_mutex>();
  settings.bMem = 0;
  return settings;
}
}  // namespace

MainWindowHarness::MainWindowHarness(int language)
    : settings(SettingsFor(language, workDir.path())),
      card((Fake() = FakeCard{}, FakeCardLibrary())),
      queue(card),
      context{settings, state, database, card, queue, clock, prompter},
      controller(context),
      pages(context),
      connection(clock),
      window(context, controller, pages) {
  state.modemState = kModemReady;
  controller.SetConnectionCloser(&connection);
  controller.Dispatch().SetPresenceCheck([] { return Fake().present; });
  QObject::connect(&controller, &MainWindowController::closeRequested, [this] { ++closeRequests; });
}

MainWindowHarness::~MainWindowHarness() { ProcessEvents(); }

void MainWindowHarness::Open() {
  window.show();
  controller.Open(bridge);
  ProcessEvents();
}

void MainWindowHarness::MakeCardClockKnown(int32_t cardTime) {
  Fake().cardTime = cardTime;
  clock.Advance(5000);
  ProcessEvents();
}

void MainWindowHarness::ProcessEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace k2760::guitest
