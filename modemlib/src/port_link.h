// The open serial port: its reader thread, the line parser it feeds and the one command that
// may be waiting for its answer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "line_parser.h"

namespace k2760 {

struct LineSettings {
  int baud = 115200;
  int byte_size = 8;
  int stop_bits = 1;  // 1 one, 2 one and a half, 3 two, anything else one
  int parity = 0;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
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

  // One command: write, then wait up to `timeout_ms` for its answer (see transaction.h).
  int Transact(const char* command, char* answer, int timeout_ms);
  // Stops the reader and releases a waiting command (it returns -12). Idempotent.
  void Close();

 private:
  PortLink(int fd, int stop_fd, EventPoster& events);
  void ReadLoop();
  bool WriteAll(const char* bytes, std::size_t size, int timeout_ms);
  void OnAnswer(int result, std::string_view text) override;
  void OnEvent(uint32_t code, intptr_t param, std::string_view caller) override;

  const int fd_;
  const int stop_fd_;  // eventfd: ClosePort asks the reader to end
  EventPoster& events_;
  std::thread reader_;

  std::mutex mutex_;  // guards everything below; held while a chunk is read and parsed
  std::condition_variable answered_;
  LineParser parser_{*this};
  bool pending_ = false;
  bool closed_ = false;
  uint64_t command_serial_ = 0;   // serial of the newest command
  // Serial of the command the stored answer belongs to; written under the mutex, also read
  // without it while a command looks for its answer.
  std::atomic<uint64_t> answered_serial_ = 0;
  int answer_result_ = 0;
  std::size_t answer_length_ = 0;
  char answer_[kLineSize];
};

}  // namespace k2760
