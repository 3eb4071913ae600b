// The open serial port: its reader thread, the line parser it feeds and the one command that
// may be waiting for its answer.
//
// A command that timed out may still be answered. The link counts the answers it owes to such
// commands and takes the next answers that complete as theirs, in order, so a late answer never
// completes a later command. The next command waits for that debt to be paid before it is
// written, but no longer than one answer timeout from the moment its predecessor gave up: a card
// that has not answered by then dropped the command, and the debt (with any part of its answer
// collected) is forgiven. "$HTREADY" (the card restarted) forgives every debt at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "line_parser.h"

namespace k2760 {

// InitPort's stop-bits codes; any other value means one stop bit.
enum StopBitsCode { kOneStopBit = 1, kOneAndHalfStopBits = 2, kTwoStopBits = 3 };
// InitPort's parity codes.
enum ParityCode { kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4 };

struct LineSettings {
  int baud = 115200;
  int byte_size = 8;  // data bits
  int stop_bits = kOneStopBit;
  int parity = kNoParity;
};

// Receives the events the reader finds; the library's registered window.
class EventPoster {
 public:
  virtual ~EventPoster() = default;
  virtual void Post(uint32_t code, intptr_t param, std::string_view caller) = 0;
  virtual void PortLost() = 0;
};

class PortLink final : private ParserSink {
 public:
  // Opens and configures the port and starts the reader; nullptr on any failure.
  static std::unique_ptr<PortLink> Open(const std::string& path, const LineSettings& settings,
                                        EventPoster& events);
  ~PortLink() override;

  // One command: write, then wait up to `timeout_ms` for its answer (see transaction.h). Callers
  // send one command at a time (the library serialises them). K2760_PORT_CLOSED once the link is closed.
  int Transact(const char* command, char* answer, int timeout_ms);
  // Stops the reader and releases a waiting command (it returns K2760_PORT_CLOSED). Idempotent.
  void Close();

 private:
  PortLink(int fd, int stop_fd, EventPoster& events);
  void ReadLoop();
  // Refuses every command from now on and releases a waiting one.
  void MarkClosed();
  // Before a command is written: waits for the answers still owed, forgives them when their
  // time is up. False when the link closed meanwhile.
  bool SettleDebts(std::unique_lock<std::mutex>& lock);
  bool WriteAll(const char* bytes, std::size_t size, int timeout_ms);
  void OnAnswer(int result, std::string_view text) override;
  void OnEvent(uint32_t code, intptr_t param, std::string_view caller) override;

  const int fd_;
  const int stop_fd_;  // eventfd: ClosePort asks the reader to end
  EventPoster& events_;
  std::thread reader_;

  std::mutex mutex_;  // guards everything below; held while a chunk is read and parsed
  std::condition_variable answered_;  // an answer completed, a debt was paid or the link closed
  bool wake_ = false;                 // the reader has news for answered_ after this chunk
  LineParser parser_{*this};
  bool pending_ = false;
  bool closed_ = false;  // ClosePort, or the card is gone: every command returns K2760_PORT_CLOSED
  int owed_answers_ = 0;  // answers still due to commands that timed out
  std::chrono::steady_clock::time_point debt_deadline_;  // when the newest debt is forgiven
  uint64_t command_serial_ = 0;   // serial of the newest command
  // Serial of the command the stored answer belongs to; written under the mutex, also read
  // without it while a command looks for its answer.
  std::atomic<uint64_t> answered_serial_ = 0;
  int answer_result_ = 0;
  std::size_t answer_length_ = 0;
  char answer_[kLineSize];
};

}  // namespace k2760
