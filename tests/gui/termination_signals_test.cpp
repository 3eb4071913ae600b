// A request to end from outside reaches the program as a Qt signal on its own thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

#include "platform/gui/termination_signals.h"

namespace k2760 {
namespace {

TEST(TerminationSignalsTest, EachSignalArrivesOnTheEventLoop) {
  TerminationSignals termination;
  std::vector<int> received;
  QObject::connect(&termination, &TerminationSignals::terminationRequested,
                   [&](int signalNumber) { received.push_back(signalNumber); });
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) std::raise(signalNumber);
  EXPECT_TRUE(received.empty());  // nothing runs inside the handler
  QElapsedTimer elapsed;
  elapsed.start();
  while (received.size() < 3 && elapsed.elapsed() < 2000) QCoreApplication::processEvents();
  EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

}  // namespace
}  // namespace k2760
