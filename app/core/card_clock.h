// The card's clock (CardClock): read from the card now and then, and between reads counted
// forward from the monotonic time of the last read. A one-second tick that comes late or not at
// all (a busy machine, a suspended laptop) therefore never makes it fall behind.
#pragma once

#include <cstdint>

namespace k2760 {

class CardClock {
 public:
  // The card said its time is `cardSeconds` (seconds since 1970) at monotonic time `elapsedMs`.
  void Set(std::int64_t cardSeconds, std::int64_t elapsedMs) {
    baseSeconds_ = cardSeconds;
    baseElapsedMs_ = elapsedMs;
  }
  void Clear() { baseSeconds_ = 0; }
  bool Known() const { return baseSeconds_ > 0; }

  // Seconds since 1970 at monotonic time `elapsedMs`; 0 while unknown.
  std::int64_t SecondsAt(std::int64_t elapsedMs) const {
    if (!Known()) return 0;
    const std::int64_t passed = elapsedMs > baseElapsedMs_ ? elapsedMs - baseElapsedMs_ : 0;
    return baseSeconds_ + passed / 1000;
  }

 private:
  std::int64_t baseSeconds_ = 0;
  std::int64_t baseElapsedMs_ = 0;
};

}  // namespace k2760
