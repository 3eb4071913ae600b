// Going online against the simulated card and its simulated dialler, through the real library,
// the real Dialer and the traffic meter: connect, traffic, disconnect, and the failures.
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/clock.h"
#include "core/database.h"
#include "net/connection_manager.h"
#include "net/traffic_meter.h"
#include "platform/dialer.h"
#include "platform/interface_counters.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace k2760 {
namespace {

using testing::ScopedEnvironment;
using testing::SimulatedCardRoot;
using testing::SpinUntil;

// Every member is built in declaration order, so the settings, facts, state, database, card
// library, queue, clock and prompter exist before context_ takes references to them, and manager_
// comes last because it needs context_, dialer_ and meter_.
class ConnectionManagerTest : public ::testing::Test {
 protected:
  // The simulator has to be running before SetUp can read its port path. The card answering
  // AtEx(0) with K2760_OK shows that the port is open and usable before a test dials. Every test
  // starts from kModemReady, which Connect accepts.
  void SetUp() override {
    ASSERT_TRUE(sim_.Start());
    ASSERT_TRUE(dir_.isValid());
    ASSERT_EQ(database_.Open(dir_.filePath(QStringLiteral("k2760.db"))), 0);
    settings_.language = 1;
    settings_.isp = QStringLiteral("#777");
    settings_.netUser = QStringLiteral("vemo");
    settings_.netKey = QStringLiteral("vemo");
    facts_.cardPort = sim_.PortPath();
    const int32_t params[2] = {3, 2000};
    card_.InitComParam(params);
    ASSERT_EQ(card_.InitPort(facts_.cardPort.toUtf8().constData(), 115200, 8, 1, 0), K2760_OK);
    ASSERT_EQ(card_.AtEx(0), K2760_OK);
    state_.modemState = kModemReady;
  }
  // The card queue is stopped before the port is closed, so no queued card work is left running
  // against a port that is gone.
  void TearDown() override {
    queue_.Stop();
    card_.ClosePort();
  }

  // The operation gets a callback that stores its outcome, and the event loop is spun until that
  // outcome arrives. If it never comes, the expectation fails and a kFailed "no outcome" is
  // returned, so later checks fail instead of reading an empty optional.
  NetOutcome Run(const std::function<void(NetDone)>& operation) {
    std::optional<NetOutcome> outcome;
    operation([&](const NetOutcome& done) { outcome = done; });
    EXPECT_TRUE(SpinUntil([&] { return outcome.has_value(); }));
    return outcome.value_or(NetOutcome{NetOutcome::Kind::kFailed, QStringLiteral("no outcome")});
  }

  // Each NetLog row becomes its received and sent columns joined by '|', for example "500|700", in
  // id order. A null recordset gives an empty list.
  QStringList Records() {
    QStringList rows;
    std::unique_ptr<Recordset> all =
        database_.Query(QStringLiteral("SELECT cRecv,cSend FROM NetLog ORDER BY id"));
    for (; all && !all->IsEof(); all->MoveNext()) rows << all->GetRow(2).join(QLatin1Char('|'));
    return rows;
  }

  SimulatedCardRoot sim_;
  // K2760_PPPD is set to k2760-sim-pppd in the directory of K2760_SIM_BINARY. This member is built
  // before any member that dials.
  ScopedEnvironment pppd_{"K2760_PPPD",
                          QFile::encodeName(QFileInfo(QStringLiteral(K2760_SIM_BINARY))
                                                .dir()
                                                .filePath(QStringLiteral("k2760-sim-pppd")))};
  QTemporaryDir dir_;
  AppSettings settings_;
  RunFacts facts_;
  AppState state_;
  Database database_;
  const CardLibrary& card_ = ProgramCardLibrary();
  ThreadCardQueue queue_{card_};
  QtClock clock_;
  testing::ScriptedPrompter prompter_;
  AppContext context_{settings_, facts_, state_, database_, card_, queue_, clock_, prompter_};
  Dialer dialer_{clock_, true};
  // The meter reads interface counters under the simulator's root, so traffic injected with the
  // "traffic" control shows up in its figures.
  TrafficMeter meter_{context_, [this](const QString& name) {
                        return ReadInterfaceCounters(name, sim_.Root());
                      }};
  ConnectionManager manager_{context_, dialer_, meter_};
};

TEST_F(ConnectionManagerTest, ConnectsMetersAndGivesThePortBack) {
  const NetOutcome up = Run([this](NetDone done) { manager_.Connect(done); });
  ASSERT_EQ(up.kind, NetOutcome::Kind::kDone) << up.text.toStdString();
  EXPECT_EQ(up.text, "Login successful.");
  EXPECT_TRUE(manager_.Online());
  EXPECT_EQ(state_.modemState, kModemOnline);
  EXPECT_EQ(card_.At(), K2760_PORT_CLOSED) << "the port is pppd's while online";

  // rfind("OK", 0) == 0 tests whether the reply starts with "OK". This asks the simulator for 3000
  // bytes received and 1000 sent.
  ASSERT_EQ(sim_.Control("traffic 3000 1000").rfind("OK", 0), 0u);
  // Each pass takes a fresh sample before checking, so the loop waits until the simulated counters
  // have reached the meter.
  ASSERT_TRUE(SpinUntil([this] {
    meter_.Sample();
    return meter_.ReceivedBytes() >= 3000;
  }));
  // The manager reports the same received figure that the meter holds.
  EXPECT_EQ(manager_.ReceivedBytes(), 3000);

  const NetOutcome down = Run([this](NetDone done) { manager_.Disconnect(done); });
  EXPECT_EQ(down.kind, NetOutcome::Kind::kDone) << down.text.toStdString();
  EXPECT_FALSE(manager_.Online());
  EXPECT_EQ(state_.modemState, kModemReady);
  EXPECT_EQ(card_.At(), K2760_OK) << "the port is back";
  ASSERT_EQ(Records().size(), 1);
  // Disconnecting writes exactly one NetLog row, and here only its received column is checked.
  EXPECT_TRUE(Records().first().startsWith(QStringLiteral("3000|"))) << Records().first().toStdString();
}

// The simulator now wants "other" as vemo's password, so the "vemo" key in the settings fails the
// login.
TEST_F(ConnectionManagerTest, WrongPasswordFailsAndThePortComesBack) {
  ASSERT_EQ(sim_.Control("account vemo other").rfind("OK", 0), 0u);
  const NetOutcome up = Run([this](NetDone done) { manager_.Connect(done); });
  EXPECT_EQ(up.kind, NetOutcome::Kind::kFailed);
  EXPECT_EQ(up.text, "Check password false!");
  EXPECT_EQ(state_.modemState, kModemReady);
  EXPECT_EQ(card_.At(), K2760_OK);
}

// No Disconnect is called here: the simulated network drop alone brings the phase back to
// kOffline. The log row keeps the figures metered before the drop.
TEST_F(ConnectionManagerTest, NetworkDropEndsTheConnectionWithItsFigures) {
  ASSERT_EQ(Run([this](NetDone done) { manager_.Connect(done); }).kind, NetOutcome::Kind::kDone);
  ASSERT_EQ(sim_.Control("traffic 500 700").rfind("OK", 0), 0u);
  // The test waits on the sent figure, 700, so that both injected figures have been metered before
  // the drop.
  ASSERT_TRUE(SpinUntil([this] {
    meter_.Sample();
    return meter_.SentBytes() >= 700;
  }));
  ASSERT_EQ(sim_.Control("drop").rfind("OK", 0), 0u);
  ASSERT_TRUE(SpinUntil([this] { return manager_.CurrentPhase() == ConnectionManager::Phase::kOffline; }));
  EXPECT_EQ(state_.modemState, kModemReady);
  EXPECT_EQ(Records(), QStringList{"500|700"});
}

// Disconnect is issued from inside the kDialling phase change. Connect then ends as kFailed,
// Disconnect ends as kDone, and no dialler is left running.
TEST_F(ConnectionManagerTest, DisconnectWhileThePortIsLetGoEndsTheDialAndGivesThePortBack) {
  std::optional<NetOutcome> down;
  QObject::connect(&manager_, &ConnectionManager::phaseChanged, &manager_,
                   [&](ConnectionManager::Phase phase) {
                     // The card thread has yet to let the port go: no pppd runs.
                     if (phase == ConnectionManager::Phase::kDialling && !down) {
                       // The !down guard stops a later kDialling change, arriving after this
                       // disconnect has answered, from starting another one.
                       manager_.Disconnect([&](const NetOutcome& outcome) { down = outcome; });
                     }
                   });
  const NetOutcome up = Run([this](NetDone done) { manager_.Connect(done); });
  EXPECT_EQ(up.kind, NetOutcome::Kind::kFailed);
  ASSERT_TRUE(SpinUntil([&] { return down.has_value(); }));
  EXPECT_EQ(down->kind, NetOutcome::Kind::kDone) << down->text.toStdString();
  EXPECT_FALSE(dialer_.IsRunning());
  EXPECT_EQ(manager_.CurrentPhase(), ConnectionManager::Phase::kOffline);
  EXPECT_EQ(state_.modemState, kModemReady);
  EXPECT_EQ(card_.At(), K2760_OK) << "the port is back";
}

// Each case must be refused with a non-empty text and without starting the dialler. PIN and PUK
// states share one message. The two user names, one with a space and one with a newline followed
// by AT text, are refused without a fixed text.
TEST_F(ConnectionManagerTest, RefusalsDialNothing) {
  struct Case {
    ModemStateValue modemState;
    const char* user;
    const char* text;
  };
  const Case cases[] = {
      {kModemPinNeeded, "vemo", "PIN locked.Please open PIN first!"},
      {kModemPukNeeded, "vemo", "PIN locked.Please open PIN first!"},
      {kModemInCall, "vemo", "The card is not ready."},
      {kModemReady, "ve mo", nullptr},
      {kModemReady, "vemo\nATH", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    state_.modemState = c.modemState;
    settings_.netUser = QString::fromLatin1(c.user);
    const NetOutcome outcome = Run([this](NetDone done) { manager_.Connect(done); });
    EXPECT_EQ(outcome.kind, NetOutcome::Kind::kRefused);
    if (c.text != nullptr) {
      EXPECT_EQ(outcome.text, QString::fromLatin1(c.text));
    }
    EXPECT_FALSE(outcome.text.isEmpty());
    EXPECT_FALSE(dialer_.IsRunning());
  }
  // At() still answering K2760_OK after all the cases shows that no refusal handed the port over.
  EXPECT_EQ(card_.At(), K2760_OK) << "the port never left";
}

// An empty netType and "Default" both select isp and netUser, while "Custom" selects ispCustom and
// netUserCustom.
TEST(DialAccount, EmptyAccountTypeMeansTheDefaultSet) {
  AppSettings settings;
  settings.isp = QStringLiteral("#777");
  settings.netUser = QStringLiteral("vemo");
  settings.ispCustom = QStringLiteral("#778");
  settings.netUserCustom = QStringLiteral("custom");
  settings.netType.clear();
  EXPECT_EQ(AccountInForce(settings).number, "#777");
  settings.netType = QStringLiteral("Default");
  EXPECT_EQ(AccountInForce(settings).user, "vemo");
  settings.netType = QStringLiteral("Custom");
  EXPECT_EQ(AccountInForce(settings).number, "#778");
}

}  // namespace
}  // namespace k2760
