// Engine speed: parser throughput, a command's round trip against a bare write/read loop on the
// same pty, the round trip against the wire time of a paced line, and the CPU an idle open
// port costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "k2760.h"
#include "k2760sim/simulated_card.h"
#include "line_parser.h"
#include "transaction.h"

namespace {

class NullSink final : public k2760::ParserSink {
 public:
  void OnAnswer(int, std::string_view text) override { bytes += text.size(); }
  void OnEvent(uint32_t code, intptr_t, std::string_view) override { events += code; }
  std::size_t bytes = 0;
  uint64_t events = 0;
};

// Answers and notifications as the card interleaves them.
std::string MixedTraffic() {
  std::string block;
  block += "\r\n$HTRDUIMPB:12,13800138000,Zhang San\r\n\r\nOK\r\n";
  block += "$HTCALL:RING,13800138000\r\n";
  block += "\r\n$HTRDRM:3,13800138000,06/12,14:30,See you at the station at six, bring the tickets\r\n\r\nOK\r\n";
  block += "$HTRXRM:4,24,13800138000,06/12,14:31,running late, 10 minutes\r\n";
  block += "$HTCALL:CALL,END,DURATION:35s\r\n";
  block += "\r\nERROR\r\n";
  return block;
}

void BM_ParserThroughput(benchmark::State& state) {
  const std::string block = MixedTraffic();
  NullSink sink;
  k2760::LineParser parser(sink);
  // Answers are collected while a command waits; notifications arrive while none does.
  for (auto _ : state) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      const char c = block[i];
      const bool pending = c == '\r' && i + 1 < block.size() && block[i + 1] == '\n' && parser.state() == k2760::LineParser::kLineStart;
      parser.Feed(static_cast<uint8_t>(c), pending || parser.state() == k2760::LineParser::kInAnswer);
    }
  }
  benchmark::DoNotOptimize(sink.bytes + sink.events);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_ParserThroughput);

// The same exchange without the library: write "AT\r", read until the answer's "OK\r\n".
void BM_BareWriteReadLoop(benchmark::State& state) {
  k2760sim::SimulatedCard card;
  if (!card.Start()) return state.SkipWithError("simulated card did not start");
  const int fd = open(card.PortPath().c_str(), O_RDWR | O_NOCTTY);
  termios tio;
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tcsetattr(fd, TCSANOW, &tio);
  const auto exchange = [fd](const char* command) {
    (void)!write(fd, command, std::strlen(command));
    std::string got;
    char buf[256];
    while (got.find("OK\r\n") == std::string::npos) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  };
  exchange("ATE0\r");
  for (auto _ : state)
    if (!exchange("AT\r")) return state.SkipWithError("card stopped answering");
  close(fd);
}
BENCHMARK(BM_BareWriteReadLoop)->UseRealTime();

bool OpenOn(const k2760sim::SimulatedCard& card) {
  const int32_t params[2] = {3, 5000};
  InitComParam(params);
  return InitPort(card.PortPath().c_str(), 115200, 8, 1, 0) == K2760_OK && AtEx(0) == K2760_OK;
}

void BM_LibraryRoundTrip(benchmark::State& state) {
  k2760sim::SimulatedCard card;
  if (!card.Start() || !OpenOn(card)) return state.SkipWithError("port did not open");
  for (auto _ : state)
    if (At() != K2760_OK) return state.SkipWithError("card stopped answering");
  ClosePort();
}
BENCHMARK(BM_LibraryRoundTrip)->UseRealTime();

// A paced line at 115,200 bit/s: the round trip against the wire time of its bytes.
void BM_PacedRoundTrip(benchmark::State& state) {
  k2760sim::SimulatedCard card({.root = {}, .baud = 115200});
  if (!card.Start() || !OpenOn(card)) return state.SkipWithError("port did not open");
  const char* command = "AT+GMI\r";
  char answer[k2760::kAnswerSize];
  std::size_t wire_bytes = 0;
  for (auto _ : state) {
    if (k2760::Transact(command, answer) != K2760_OK) return state.SkipWithError("card stopped answering");
    wire_bytes = std::strlen(command) + std::strlen(answer);
  }
  ClosePort();
  const double wire_seconds = static_cast<double>(wire_bytes) * 10.0 / 115200.0;
  state.counters["wire_us"] = wire_seconds * 1e6;
  state.counters["bytes"] = static_cast<double>(wire_bytes);
}
BENCHMARK(BM_PacedRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A whole 250-entry UIM phonebook read entry by entry over a paced line, against the wire time
// of every byte exchanged.
void BM_PacedPhonebookRead(benchmark::State& state) {
  k2760sim::SimulatedCard card({.root = {}, .baud = 115200});
  if (!card.Start() || !OpenOn(card)) return state.SkipWithError("port did not open");
  card.Control("pbfill uim");
  std::size_t wire_bytes = 0;
  for (auto _ : state) {
    wire_bytes = 0;
    for (int index = 0; index < K2760_PHONEBOOK_ENTRIES; ++index) {
      PbEntry entry;
      if (At_RDPB(1, index, &entry) != K2760_OK) return state.SkipWithError("entry not read");
      // The exchange on the wire: the command, then the card's answer in its usual shape.
      char exchange[160];
      wire_bytes += static_cast<std::size_t>(std::snprintf(exchange, sizeof exchange,
          "AT$HTRDUIMPB=%d\r\r\n$HTRDUIMPB:%d,%s,%s\r\n\r\nOK\r\n", index, entry.index, entry.number, entry.name));
    }
  }
  ClosePort();
  state.counters["wire_ms"] = static_cast<double>(wire_bytes) * 10.0 / 115200.0 * 1e3;
  state.counters["bytes"] = static_cast<double>(wire_bytes);
}
BENCHMARK(BM_PacedPhonebookRead)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// How long the idle port is watched; the counter's name carries it.
constexpr auto kIdleSpan = std::chrono::seconds(5);

double ProcessCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Starts k2760-sim with its entries under `root`; its process id, or -1. `first_line` receives
// the line it prints once ready.
pid_t StartSimProcess(const char* root, std::string* first_line) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  char* const argv[] = {const_cast<char*>(K2760_SIM_BINARY), const_cast<char*>("--root"),
                        const_cast<char*>(root), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, K2760_SIM_BINARY, &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char c;
  while (pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') first_line->push_back(c);
  close(out[0]);
  return pid;
}

// Ends the simulated card this bench started (by its id), reaps it and removes its root, which
// it leaves empty.
void StopSimProcess(pid_t pid, const char* root) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  rmdir(root);
}

// An open port with nothing to read: the reader must block, not poll. The card runs as its own
// process so that the CPU measured here is the library's alone.
void BM_IdleOpenPortCpu(benchmark::State& state) {
  char root[] = "/tmp/k2760-bench-XXXXXX";
  if (mkdtemp(root) == nullptr) return state.SkipWithError("no temporary directory");
  std::string ready;
  const pid_t sim = StartSimProcess(root, &ready);
  if (sim < 0) return state.SkipWithError("k2760-sim did not start");
  if (ready.empty()) {
    StopSimProcess(sim, root);
    return state.SkipWithError("k2760-sim did not start");
  }
  const int32_t params[2] = {3, 5000};
  InitComParam(params);
  const std::string port = std::string(root) + "/dev/ttyK2760";
  if (InitPort(port.c_str(), 115200, 8, 1, 0) != K2760_OK || AtEx(0) != K2760_OK) {
    StopSimProcess(sim, root);
    return state.SkipWithError("port did not open");
  }
  double cpu = 0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    // The idle time itself is what is measured: nothing is waited for, the port is only left open.
    std::this_thread::sleep_for(kIdleSpan);
    cpu = ProcessCpuSeconds() - before;
  }
  ClosePort();
  StopSimProcess(sim, root);
  state.counters["cpu_ms_in_5s_idle"] = cpu * 1000.0;
}
BENCHMARK(BM_IdleOpenPortCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
