/*
 * Tests ThreadCardQueue, which runs card work off the GUI thread and hands each result back to the
 * GUI thread. Submit and Run take a work function that receives the CardLibrary, plus a completion
 * callback. Work runs in submission order. Stop discards results not yet delivered and refuses new
 * work. Against a simulated card, closing the port releases work that is blocked on a card that
 * does not answer.
 */
#include "core/card_library.h"
#include "core/card_queue.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <optional>
#include <thread>
#include <vector>

namespace k2760 {
namespace {

using testing::SpinUntil;

using testing::SimulatedCardRoot;

TEST(ThreadCardQueueTest, RunsRequestsInOrderOffTheGuiThreadAndAnswersOnIt) {
  CardLibrary card;
  ThreadCardQueue queue(card);
  const std::thread::id gui = std::this_thread::get_id();
  std::vector<int> order;
  std::vector<bool> workOnGui, doneOnGui;
  for (int n = 0; n < 5; ++n) {
    // Each work item records whether it ran on the GUI thread and returns its index, so the
    // completions show both order and thread.
    queue.Submit<int>(
        [n, gui, &workOnGui](const CardLibrary&) {
          workOnGui.push_back(std::this_thread::get_id() == gui);
          return n;
        },
        [gui, &order, &doneOnGui](int result) {
          doneOnGui.push_back(std::this_thread::get_id() == gui);
          order.push_back(result);
        });
  }
  // Completions are delivered later, so the test waits until all five have arrived.
  ASSERT_TRUE(SpinUntil([&] { return order.size() == 5; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(workOnGui, std::vector<bool>(5, false));
  EXPECT_EQ(doneOnGui, std::vector<bool>(5, true));
}

TEST(ThreadCardQueueTest, NoResultArrivesAfterStop) {
  CardLibrary card;
  ThreadCardQueue queue(card);
  bool delivered = false;
  queue.Run([](const CardLibrary&) {}, [&] { delivered = true; });
  // Stop comes before the event loop has run, so the queued completion must be dropped.
  queue.Stop();
  QCoreApplication::processEvents();
  EXPECT_FALSE(delivered);
  queue.Run([](const CardLibrary&) {}, [&] { delivered = true; });  // refused once stopped
  QCoreApplication::processEvents();
  EXPECT_FALSE(delivered);
}

// A silent card holds its command for the whole answer timeout: meanwhile the event loop keeps
// running, and closing the port releases the command at once.
TEST(ThreadCardQueueTest, SilentCardNeitherStopsTheEventLoopNorHoldsTheClose) {
  SimulatedCardRoot sim;
  ASSERT_TRUE(sim.Start());
  const CardLibrary& card = ProgramCardLibrary();
  // The 120'000 is meant to outlast the test, so only the close can end the command.
  const int32_t params[2] = {3, 120'000};  // longer than the test may take
  card.InitComParam(params);
  ASSERT_EQ(card.InitPort(sim.PortPath().toUtf8().constData(), 115200, 8, 1, 0), 1);
  // AtEx(0) must succeed while the card still answers, before the simulator is made silent.
  ASSERT_EQ(card.AtEx(0), K2760_OK);
  sim.Control("silent on");

  ThreadCardQueue queue(card);
  std::optional<int> result;
  queue.Submit<int>([](const CardLibrary& library) {
    int32_t rssi = 0;
    return library.At_RSSI(&rssi);
  }, [&](int answer) { result = answer; });

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  // Twenty timer ticks show that the event loop kept running while the worker waited on the card.
  ASSERT_TRUE(SpinUntil([&] { return ticks >= 20; }));
  EXPECT_FALSE(result.has_value()) << "the card has not answered";

  // Closing the port from the test thread while the worker is blocked must make At_RSSI return at
  // once.
  card.ClosePort();
  ASSERT_TRUE(SpinUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, K2760_PORT_CLOSED) << "released by the close, not by the timeout";
  queue.Stop();
}

}  // namespace
}  // namespace k2760
