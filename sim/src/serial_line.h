// The pieces of the serial line between the library and the card that need no pty: the wire's
// pace and the cutting of received bytes into command lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace k2760sim {

using Clock = std::chrono::steady_clock;

// Times bytes on a wire of `baud` bit/s, 10 bits a byte. Each byte finishes one byte time after
// the previous one, or after it was handed over when the wire was idle. Times are computed from
// the start of the burst, so rounding never accumulates. Baud 0 = no pacing: bytes are done at once.
class WirePacer {
 public:
  explicit WirePacer(int baud) : baud_(baud) {}
  bool paced() const { return baud_ > 0; }
  // The moment the next byte handed over at `now` has crossed the wire.
  Clock::time_point NextByteDone(Clock::time_point now) {
    if (!paced()) return now;
    if (now >= last_done_) {
      burst_start_ = now;
      burst_bytes_ = 0;
    }
    ++burst_bytes_;
    const auto elapsed_ns = static_cast<std::int64_t>(burst_bytes_ * 10'000'000'000ULL / baud_);
    last_done_ = burst_start_ + std::chrono::nanoseconds(elapsed_ns);
    return last_done_;
  }

 private:
  int baud_;
  Clock::time_point burst_start_{};
  Clock::time_point last_done_{};
  unsigned long long burst_bytes_ = 0;
};

// Cuts received bytes into command lines. A carriage return or a line feed ends a command (the
// UIM capacity query ends with a line feed alone); empty lines are dropped. A message text sent
// with AT$HTTXSM is not escaped and may hold line ends, so such a line only ends after the
// closing quote of its third field. A line beyond 4,096 bytes is dropped whole.
class CommandAssembler {
 public:
  // Feeds one byte; gives the whole command line, line end included, when this byte ends one.
  std::optional<std::string> Feed(char byte);

 private:
  bool InsideMessageText() const;

  std::string line_;
  bool overflowed_ = false;
};

}  // namespace k2760sim
