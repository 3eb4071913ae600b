/*
 * Tests that SimulatorProcess starts the simulator binary, publishes its temporary system root
 * through the environment so that serial discovery finds the simulated card's port under that
 * root, and undoes both when destroyed. They also check that a binary that does not exist makes
 * Start fail with error text.
 */
#include "platform/serial_discovery.h"
#include "platform/simulator_process.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace k2760 {
namespace {

TEST(SimulatorProcess, RunsTheSimulatedCardWhereDiscoveryFindsIt) {
  testing::ScopedEnvironment sysroot("K2760_SYSROOT", QByteArray());
  QString root;
  {
    // The block bounds the simulator's lifetime, so the checks after it see what its destruction
    // leaves: no system root in the environment and the root folder gone.
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.Start(QStringLiteral(K2760_SIM_BINARY))) << simulator.ErrorText().toStdString();
    EXPECT_TRUE(simulator.IsRunning());
    root = simulator.Root();
    EXPECT_EQ(SystemRootFromEnvironment(), root);
    EXPECT_TRUE(simulator.PortPath().startsWith(QStringLiteral("/dev/pts/")))
        << simulator.PortPath().toStdString();
    const std::optional<DiscoveredCard> card = DiscoverCardPort(SystemRootFromEnvironment());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->port, root + "/dev/ttyK2760");
    EXPECT_TRUE(card->productName.startsWith(QStringLiteral("Tarvo-K2760 Wireless")));
  }
  EXPECT_TRUE(SystemRootFromEnvironment().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(root));
}

TEST(SimulatorProcess, MissingBinaryIsReported) {
  SimulatorProcess simulator;
  EXPECT_FALSE(simulator.Start(QStringLiteral("/nonexistent/k2760-sim"), 2000));
  EXPECT_FALSE(simulator.ErrorText().isEmpty());
  EXPECT_FALSE(simulator.IsRunning());
}

}  // namespace
}  // namespace k2760
