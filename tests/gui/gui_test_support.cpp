/*
 * Builds the fakes and the harness that the GUI tests drive a real main window through.
 * FakeCardLibrary fills a CardLibrary with lambdas that capture a FakeCard by reference: they
 * answer from its fields and record dials, hang-ups, port closes and registrations in it, so the
 * FakeCard must outlive the library. FakeConnection ends a connection through a single-shot timer
 * on the manual clock, so nothing happens until a test advances that clock. The harness
 * constructor wires the members in declaration order, then sets a ready card state and hooks the
 * exit sequence to the fake connection.
 */
#include "gui_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace k2760::guitest {

CardLibrary FakeCardLibrary(FakeCard& fake) {
  CardLibrary card;
  card.At_RSSI = [&fake](int32_t* value) -> int32_t {
    *value = fake.rssi;
    return 1;
  };
  card.At_TIME = [&fake](char*) -> int32_t { return fake.cardTime; };
  card.AtEx = [](int32_t) -> int32_t { return 1; };
  // The call page reads and sets the speaker level and the microphone.
  card.At_VMUTE = [&fake](int32_t* value, int32_t set) -> int32_t {
    // One lambda both reads and sets: a nonzero set stores *value in speaker, a zero set writes
    // speaker back into *value.
    if (set != 0) fake.speaker = *value; else *value = fake.speaker;
    return 1;
  };
  // At_VOL gets a copy of the same lambda, so volume and the speaker level share one field.
  card.At_VOL = card.At_VMUTE;
  // A call: the network is there, the card takes every call command.
  card.At_TONE = [](int32_t, int32_t, int32_t) -> int32_t { return 1; };
  card.At_DTMF = [](const char*) -> int32_t { return 1; };
  card.At_CDMA = [](int32_t* value) -> int32_t {
    *value = 2;
    return 1;
  };
  card.At_CDV = [&fake](const char* number) -> int32_t {
    // Numbers are copied into std::string in call order, so tests can check what was dialled and
    // in which order.
    fake.dialled.push_back(number);
    return 1;
  };
  card.AtQCCAV = []() -> int32_t { return 1; };
  card.At_CHV = [&fake]() -> int32_t {
    ++fake.hangUps;
    return 1;
  };
  card.At_MUTE = [&fake](int32_t* value, int32_t set) -> int32_t {
    if (set != 0) fake.microphone = *value; else *value = fake.microphone;
    return 1;
  };
  card.DelMemory = [](void*) {};
  card.ClosePort = [&fake] { ++fake.closePortCalls; };
  // Only registrations with a real window are counted.
  card.ModemEventNotify = [&fake](K2760Window* window, uint32_t, int32_t) -> int32_t {
    if (window != nullptr) ++fake.registrations;
    return 1;
  };
  return card;
}

void FakeConnection::EndConnection(std::function<void()> done) {
  ++endCalls;
  wait_ = clock_.CreateTimer();
  // The callback runs only when the clock is advanced by hangUpMs (3000 by default); it clears
  // dialing and counts the ended connection before running done.
  wait_->StartSingleShot(hangUpMs, [this, done = std::move(done)] {
    dialing = false;
    ++endedConnections;
    done();
  });
}

namespace {
AppSettings SettingsFor(int language) {
  AppSettings settings;
  settings.language = language;
  settings.bMem = 0;
  return settings;
}

RunFacts FactsFor(const QString& workDir) {
  RunFacts facts;
  facts.workDir = workDir;
  return facts;
}
}  // namespace

// Initializers run in the header's declaration order: workDir exists before facts reads its path,
// and fake exists before card captures it.
MainWindowHarness::MainWindowHarness(int language)
    : settings(SettingsFor(language)),
      facts(FactsFor(workDir.path())),
      card(FakeCardLibrary(fake)),
      queue(card),
      context{settings, facts, state, database, card, queue, clock, prompter},
      controller(context),
      host{context, links, controller.Dispatch(), pages, commands, steps, controller},
      features(host),
      connection(clock),
      window(context, controller, pages) {
  state.modemState = kModemReady;
  state.uimStatus = 2;  // "UIM is Ready"
  controller.Exit().SetConnectionCloser(&connection);
  // The check reads fake.present on each call, so a test can pull the card by setting it to false.
  controller.Dispatch().SetPresenceCheck([this] { return fake.present; });
  QObject::connect(&controller.Exit(), &ExitSequence::closeRequested, [this] { ++closeRequests; });
}

// Pending deferred deletions run before the members are destroyed.
MainWindowHarness::~MainWindowHarness() { ProcessEvents(); }

void MainWindowHarness::Open() {
  window.show();
  controller.Open(bridge);
  ProcessEvents();
}

void MainWindowHarness::MakeCardClockKnown(int32_t cardTime) {
  fake.cardTime = cardTime;
  // 5000 ms is one signal-and-clock poll, so exactly one poll reads the new cardTime.
  clock.Advance(5000);
  ProcessEvents();
}

void MainWindowHarness::ProcessEvents() {
  // Deletions are flushed on both sides of processEvents, so widgets deleted by queued calls are
  // already gone when a test checks a QPointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace k2760::guitest
