// Waiting in tests: for a condition, with a deadline, never for a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace k2760::testing {

// Polls `condition` until it holds; false when `timeout` passes first.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  constexpr auto kPollInterval = std::chrono::milliseconds(2);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace k2760::testing
