// A simulated card on a real pseudo-terminal with the library's port open on it, and a window
// that records the events the library posts.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "k2760.h"
#include "k2760sim/simulated_card.h"
#include "wait_until.h"

namespace k2760::testing {

struct PostedEvent {
  uint32_t code;
  intptr_t param;
  std::string caller;  // ringing and call waiting only
};

class RecordingWindow : public K2760Window {
 public:
  RecordingWindow() { post = &RecordingWindow::Post; }

  // Waits until an event with `code` arrives; false after `timeout`.
  bool WaitFor(uint32_t code, std::chrono::milliseconds timeout, PostedEvent* out = nullptr) {
    std::unique_lock lock(mutex_);
    const bool found = arrived_.wait_for(lock, timeout, [&] { return Find(code) != nullptr; });
    if (found && out != nullptr) *out = *Find(code);
    return found;
  }

  // Waits until `count` events with `code` have arrived; false after `timeout`.
  bool WaitForCount(uint32_t code, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return CountOf(code) >= count; });
  }

  std::size_t Count(uint32_t code) {
    std::lock_guard lock(mutex_);
    return CountOf(code);
  }

  std::vector<PostedEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  static void Post(K2760Window* self, uint32_t /*message*/, uintptr_t wparam, intptr_t lparam) {
    auto* window = static_cast<RecordingWindow*>(self);
    PostedEvent event{static_cast<uint32_t>(wparam), lparam, {}};
    if (event.code == K2760_EV_RINGING || event.code == K2760_EV_CALL_WAITING) {
      event.caller = reinterpret_cast<const char*>(lparam);
      DelMemory(reinterpret_cast<void*>(lparam));
      event.param = 0;
    }
    std::lock_guard lock(window->mutex_);
    window->events_.push_back(event);
    window->arrived_.notify_all();
  }

  std::size_t CountOf(uint32_t code) const {
    std::size_t n = 0;
    for (const PostedEvent& e : events_) n += e.code == code;
    return n;
  }

  const PostedEvent* Find(uint32_t code) const {
    for (const PostedEvent& e : events_)
      if (e.code == code) return &e;
    return nullptr;
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<PostedEvent> events_;
};

// Bytes written as the card's control language takes them (C escapes for line ends and the
// backslash).
inline std::string Escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

class CardTest : public ::testing::Test {
 protected:
  explicit CardTest(k2760sim::SimOptions options = {}) : card_(std::move(options)) {}

  // Opens the port on a fresh simulated card with echo off and a short answer timeout.
  void SetUp() override {
    ASSERT_TRUE(card_.Start());
    SetTimeout(2000);
    ModemEventNotify(&window_, 2025, 1);
    ASSERT_EQ(InitPort(card_.PortPath().c_str(), 115200, 8, 1, 0), K2760_OK);
    ASSERT_EQ(AtEx(0), K2760_OK);
  }

  void TearDown() override {
    ClosePort();
    ModemEventNotify(nullptr, 0, 0);
    card_.Stop();
  }

  static void SetTimeout(int32_t ms) {
    const int32_t params[2] = {3, ms};
    InitComParam(params);
  }

  // Runs a control command on the card and expects it to be accepted.
  std::string Control(const std::string& line) {
    const std::string answer = card_.Control(line);
    EXPECT_EQ(answer.rfind("OK", 0), 0u) << line << " -> " << answer;
    return answer;
  }

  // True once the card has received `command` (without its line end), within two seconds.
  bool CardReceived(const std::string& command) {
    return WaitUntil([&] { return card_.Control("last") == "OK " + command; }, std::chrono::seconds(2));
  }

  k2760sim::SimulatedCard card_;
  RecordingWindow window_;
};

// The same, with the card pacing its line like the real wire at 115,200 bit/s: the library gets
// the card's bytes in many small reads.
class PacedCardTest : public CardTest {
 protected:
  PacedCardTest() : CardTest({.root = {}, .baud = 115200}) {}
};

}  // namespace k2760::testing
