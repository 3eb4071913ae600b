// k2760-sim-pppd: a stand-in for pppd against the simulated card. It takes pppd's arguments
// (see pppd_options.h), dials the card over the real tty, checks the account with the card
// (the exchange of data_wire.h), prints pppd's log lines on standard output and, while the link
// is up, keeps $K2760_SYSROOT/sys/class/net/ppp0/statistics/{rx,tx}_bytes equal to the card's
// counters. The password comes from the passwordfd descriptor only.
//
// Exit status, as pppd's:
//   0  never (the link only ends by hang-up or signal)     7  the tty could not be opened
//   1  fatal error (signals, statistics files)              8  the dial failed (connect script)
//   2  option error                                        10  no answer to the PAP request
//   5  terminated by SIGTERM, SIGHUP or SIGINT             16  the card hung up (NO CARRIER)
//  19  authentication failed
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "k2760sim/data_wire.h"
#include "k2760sim/pppd_options.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace wire = k2760sim::wire;

enum ExitCode : int {
  kExitFatal = 1,
  kExitOptionError = 2,
  kExitUserRequest = 5,
  kExitOpenFailed = 7,
  kExitConnectFailed = 8,
  kExitNegotiationFailed = 10,
  kExitHangup = 16,
  kExitAuthFailed = 19,
};

// pppd's chat scripts wait this long for the modem's answer.
constexpr auto kDialTimeout = 30s;
constexpr auto kAuthTimeout = 10s;
// On our own hang-up: how long to wait for the card's OK after "+++" and after "ATH".
constexpr auto kHangupStepTimeout = 3s;
// What the passwordfd plugin reads at most.
constexpr std::size_t kPasswordMax = 256;

constexpr const char* kInterface = "ppp0";
constexpr const char* kLocalAddress = "10.64.64.64";
constexpr const char* kRemoteAddress = "10.64.64.65";

void Log(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string SysRoot() {
  const char* root = std::getenv("K2760_SYSROOT");
  std::string text = root ? root : "";
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A name without "/" is a device under the device directory, as pppd takes "ttyS0".
std::string DevicePath(const std::string& device) {
  if (device.find('/') != std::string::npos) return device;
  return SysRoot() + "/dev/" + device;
}

std::optional<std::string> ReadPassword(int fd) {
  std::string password;
  char buffer[kPasswordMax];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    password.append(buffer, static_cast<std::size_t>(n));
    if (password.size() > kPasswordMax) return std::nullopt;
  }
  close(fd);
  if (!password.empty() && password.back() == '\n') password.pop_back();
  return password;
}

// Reads the card's lines with deadlines, waking for a signal too.
class Line {
 public:
  Line(int tty, int signals) : tty_(tty), signals_(signals) {}

  void Send(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(tty_, bytes.data() + done, bytes.size() - done);
      if (n <= 0 && errno != EINTR && errno != EAGAIN) return;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }

  enum class Event { kLine, kTimeout, kSignal, kClosed };
  // The next non-empty line; no deadline = wait for ever.
  Event Next(std::string& line, std::optional<Clock::time_point> deadline) {
    for (;;) {
      const std::size_t end = pending_.find_first_of("\r\n");
      if (end != std::string::npos) {
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (!line.empty()) return Event::kLine;
        continue;
      }
      int timeout_ms = -1;
      if (deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
        if (left.count() <= 0) return Event::kTimeout;
        timeout_ms = static_cast<int>(left.count());
      }
      pollfd fds[2] = {{tty_, POLLIN, 0}, {signals_, POLLIN, 0}};
      if (poll(fds, 2, timeout_ms) < 0) continue;
      if (fds[1].revents & POLLIN) return Event::kSignal;
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[4096];
        const ssize_t n = read(tty_, buffer, sizeof buffer);
        if (n <= 0) return Event::kClosed;
        pending_.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }

  // Waits for one of `wanted`; gives the line, or nothing on timeout, signal or hang-up.
  std::optional<std::string> WaitFor(const std::vector<std::string_view>& wanted, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string line;
    while (Next(line, deadline) == Event::kLine)
      for (std::string_view word : wanted)
        if (line.rfind(word, 0) == 0) return line;
    return std::nullopt;
  }

 private:
  int tty_;
  int signals_;
  std::string pending_;
};

// The interface's counters under the system root, written whole and renamed into place so a
// reader never sees half a number.
class InterfaceStatistics {
 public:
  InterfaceStatistics() : dir_(SysRoot() + "/sys/class/net/" + kInterface) {}
  ~InterfaceStatistics() { Remove(); }

  bool Create() {
    for (const std::string& path : {SysRoot() + "/sys", SysRoot() + "/sys/class", SysRoot() + "/sys/class/net"})
      mkdir(path.c_str(), 0755);
    if (mkdir(dir_.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (mkdir((dir_ + "/statistics").c_str(), 0755) != 0 && errno != EEXIST) return false;
    created_ = true;
    return Write({0, 0});
  }

  bool Write(wire::Counters counters) const {
    return WriteOne("rx_bytes", counters.rx) && WriteOne("tx_bytes", counters.tx);
  }

  void Remove() {
    if (!created_) return;
    for (const char* name : {"rx_bytes", "tx_bytes"}) unlink((dir_ + "/statistics/" + name).c_str());
    rmdir((dir_ + "/statistics").c_str());
    rmdir(dir_.c_str());
    created_ = false;
  }

 private:
  bool WriteOne(const char* name, unsigned long long value) const {
    const std::string path = dir_ + "/statistics/" + name;
    const std::string temporary = path + ".new";
    {
      std::ofstream out(temporary, std::ios::trunc);
      out << value << "\n";
      if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
  }

  std::string dir_;
  bool created_ = false;
};

// Our side ends the call: back to command mode, then on hook.
void HangUp(Line& line) {
  line.Send(std::string(wire::kEscape));
  if (line.WaitFor({"OK", wire::kNoCarrier}, kHangupStepTimeout)) {
    line.Send("ATH\r");
    line.WaitFor({"OK"}, kHangupStepTimeout);
  }
}

int Run(const k2760sim::PppdOptions& options, int signals) {
  std::string password;
  if (options.password_fd >= 0) {
    const auto read_password = ReadPassword(options.password_fd);
    if (!read_password) {
      Log("Can't read password from fd " + std::to_string(options.password_fd));
      return kExitFatal;
    }
    password = *read_password;
  }

  const std::string path = DevicePath(options.device);
  const int tty = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    Log("Failed to open " + path + ": " + std::strerror(errno));
    return kExitOpenFailed;
  }
  termios tio{};
  if (tcgetattr(tty, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(tty, TCSANOW, &tio);
  }
  Line line(tty, signals);

  line.Send("ATD" + options.number + "\r");
  const auto answer = line.WaitFor({wire::kConnect, wire::kNoCarrier, "ERROR", "BUSY", "NO DIALTONE"}, kDialTimeout);
  if (!answer || answer->rfind(wire::kConnect, 0) != 0) {
    Log("Connect script failed");
    close(tty);
    return kExitConnectFailed;
  }
  Log("Serial connection established.");
  Log(std::string("Using interface ") + kInterface);
  Log(std::string("Connect: ") + kInterface + " <--> " + path);

  line.Send(wire::PapRequestLine(options.user, password) + "\r");
  const auto verdict = line.WaitFor({wire::kPapAck, wire::kPapNak}, kAuthTimeout);
  if (!verdict || *verdict != wire::kPapAck) {
    Log(verdict ? "PAP authentication failed" : "LCP: timeout sending Config-Requests");
    if (!verdict) HangUp(line);
    Log("Connection terminated.");
    close(tty);
    return verdict ? kExitAuthFailed : kExitNegotiationFailed;
  }
  Log("PAP authentication succeeded");

  InterfaceStatistics statistics;
  if (!statistics.Create()) {
    Log("Couldn't create the interface statistics");
    HangUp(line);
    close(tty);
    return kExitFatal;
  }
  Log(std::string("local  IP address ") + kLocalAddress);
  Log(std::string("remote IP address ") + kRemoteAddress);

  int status = kExitHangup;
  for (std::string text;;) {
    const Line::Event event = line.Next(text, std::nullopt);
    if (event == Line::Event::kLine) {
      if (const auto counters = wire::ParseStats(text)) statistics.Write(*counters);
      if (text != wire::kNoCarrier) continue;
      Log("Modem hangup");
      break;
    }
    if (event == Line::Event::kSignal) {
      signalfd_siginfo info{};
      [[maybe_unused]] const ssize_t got = read(signals, &info, sizeof info);
      Log("Terminating on signal " + std::to_string(info.ssi_signo));
      HangUp(line);
      status = kExitUserRequest;
      break;
    }
    Log("Modem hangup");  // the tty went away under us
    break;
  }
  statistics.Remove();
  Log("Connection terminated.");
  close(tty);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = k2760sim::ParsePppdOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::fprintf(stderr, "k2760-sim-pppd: %s\n", parsed.error.c_str());
    return kExitOptionError;
  }
  // Signals through a descriptor, so a hang-up request is handled between two reads.
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&set, signal_number);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signals = signalfd(-1, &set, SFD_CLOEXEC);
  if (signals < 0) {
    std::fprintf(stderr, "k2760-sim-pppd: cannot take signals\n");
    return kExitFatal;
  }
  return Run(*parsed.options, signals);
}
