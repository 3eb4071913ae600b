// The card on a pseudo-terminal: one serving thread reads the library's bytes from the pty's
// master side, runs complete commands through the CardEngine and writes echo, answers and
// unsolicited lines back, paced like a serial wire when a baud rate is given.
#include "k2760sim/simulated_card.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "control_commands.h"
#include "data_call.h"
#include "device_root.h"
#include "k2760sim/card_engine.h"
#include "serial_line.h"

namespace k2760sim {
namespace {

struct TimedByte {
  char byte;
  Clock::time_point due;  // received: when it has fully arrived; sent: when it may leave
};

// A paced line wakes for every byte (87 us at 115,200 bit/s); the kernel's default 50 us timer
// slack would otherwise add up to half a byte time to every one of them.
constexpr unsigned long kTimerSlackNs = 1000;

speed_t TermiosSpeed(int baud) {
  switch (baud) {
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 921600:
      return B921600;
    default:
      return B115200;
  }
}

}  // namespace

struct SimulatedCard::Impl {
  explicit Impl(SimOptions opts) : options(std::move(opts)), rx_pacer(options.baud), tx_pacer(options.baud) {}

  SimOptions options;
  mutable std::mutex mu;
  CardEngine engine;
  int master = -1;
  int slave = -1;  // our own open of the terminal side: the line stays up while the library reopens it
  int wake = -1;
  // The device channel: a second pty that carries the card's reports while a data call holds
  // the main line. Unpaced; it only ever carries a few short lines.
  int channel_master = -1;
  int channel_slave = -1;
  std::string channel_path;
  std::string port_path;
  std::thread server;
  std::atomic<bool> stopping{false};
  std::atomic<bool> running{false};
  std::mutex lifecycle;  // Start and Stop (also reached from "unplug" on any thread) one at a time
  std::optional<DeviceRoot> root;

  // Owned by the serving thread, touched under `mu`.
  WirePacer rx_pacer;
  WirePacer tx_pacer;
  std::deque<TimedByte> rx;
  std::deque<TimedByte> tx;
  CommandAssembler assembler;
  CommandAssembler channel_assembler;
  std::string channel_out;
  struct ReceivedCommand {
    std::string line;
    Clock::time_point arrived;  // when its last byte was on the wire
  };
  std::deque<ReceivedCommand> commands;
  struct HeldAnswer {
    std::string bytes;
    Clock::time_point release;
  };
  std::optional<HeldAnswer> held;
  std::deque<std::string> waiting_lines;

  void Wake() {
    if (wake < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake, &one, sizeof one);
  }

  void QueueOutput(std::string_view bytes, Clock::time_point now) {
    for (char byte : bytes) tx.push_back(TimedByte{byte, tx_pacer.NextByteDone(now)});
  }

  void ReadInput(Clock::time_point now) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) rx.push_back(TimedByte{buffer[i], rx_pacer.NextByteDone(now)});
    }
  }

  void ServeChannel() {
    char buffer[512];
    for (ssize_t n; (n = read(channel_master, buffer, sizeof buffer)) > 0;)
      for (ssize_t i = 0; i < n; ++i)
        if (auto line = channel_assembler.Feed(buffer[i])) channel_out += ChannelCommand(engine, *line);
    if (channel_out.empty()) return;
    const ssize_t n = write(channel_master, channel_out.data(), channel_out.size());
    if (n > 0) channel_out.erase(0, static_cast<std::size_t>(n));
  }

  void WriteOutput(Clock::time_point now) {
    std::string ready;
    for (const auto& timed : tx) {
      if (timed.due > now) break;
      ready += timed.byte;
    }
    if (ready.empty()) return;
    const ssize_t n = write(master, ready.data(), ready.size());
    if (n > 0) tx.erase(tx.begin(), tx.begin() + n);
  }

  // One round of the card's work; gives the moment it next has something to do.
  std::optional<Clock::time_point> Serve(Clock::time_point now) {
    ReadInput(now);
    std::string data;
    const bool data_mode = InDataMode(engine);
    while (!rx.empty() && rx.front().due <= now) {
      if (data_mode)
        data += rx.front().byte;
      else if (auto line = assembler.Feed(rx.front().byte))
        commands.push_back({std::move(*line), rx.front().due});
      rx.pop_front();
    }
    if (!data.empty()) DataReceived(engine, data);
    ServeChannel();
    engine.RunDueTimers(now);
    QueueOutput(engine.TakeRawBytes(), now);
    for (;;) {
      // While a data call holds the main line, the reports go out on the device channel.
      for (auto& line : engine.TakeUnsolicited()) {
        if (DataCallUp(engine))
          channel_out += line;
        else
          waiting_lines.push_back(std::move(line));
      }
      if (held) {
        if (held->release > now) break;
        QueueOutput(held->bytes, held->release);
        held.reset();
      }
      // Unsolicited lines only go out between answers.
      for (const auto& line : waiting_lines) QueueOutput(line, now);
      waiting_lines.clear();
      if (commands.empty()) break;
      // The card answers from the moment the command's last byte was on the wire, however late
      // this thread woke up to notice it.
      const Clock::time_point arrived = std::min(commands.front().arrived, now);
      const auto response = engine.Execute(commands.front().line, now);
      commands.pop_front();
      if (!response) continue;
      QueueOutput(response->echo, arrived);
      held = HeldAnswer{response->answer, arrived + std::chrono::milliseconds(response->delay_ms)};
    }
    WriteOutput(now);
    ServeChannel();

    std::optional<Clock::time_point> next = engine.NextTimerDue();
    auto consider = [&next](Clock::time_point t) {
      if (!next || t < *next) next = t;
    };
    if (!rx.empty()) consider(rx.front().due);
    if (held) consider(held->release);
    if (!tx.empty() && tx.front().due > now) consider(tx.front().due);
    return next;
  }

  void Loop() {
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0, 0, 0);
    while (!stopping) {
      const Clock::time_point now = Clock::now();
      std::optional<Clock::time_point> next;
      bool output_blocked;
      bool channel_blocked;
      {
        std::lock_guard lock(mu);
        next = Serve(now);
        output_blocked = !tx.empty() && tx.front().due <= now;
        channel_blocked = !channel_out.empty();
      }
      pollfd fds[3] = {{master, static_cast<short>(POLLIN | (output_blocked ? POLLOUT : 0)), 0},
                       {wake, POLLIN, 0},
                       {channel_master, static_cast<short>(POLLIN | (channel_blocked ? POLLOUT : 0)), 0}};
      timespec timeout{};
      timespec* timeout_ptr = nullptr;
      if (next) {
        const auto wait = std::max(Clock::duration::zero(), *next - Clock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        timeout.tv_sec = ns / 1'000'000'000;
        timeout.tv_nsec = ns % 1'000'000'000;
        timeout_ptr = &timeout;
      }
      ppoll(fds, 3, timeout_ptr, nullptr);
      if (fds[1].revents & POLLIN) {
        std::uint64_t count;
        [[maybe_unused]] auto got = read(wake, &count, sizeof count);
      }
    }
  }

  // One raw pty; keeps our own open of its terminal side so the line stays up while the
  // library (or the dialler) closes and reopens it.
  bool OpenOnePty(int& pty_master, int& pty_slave, std::string& path) {
    pty_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty_master < 0 || grantpt(pty_master) != 0 || unlockpt(pty_master) != 0) return false;
    char name[PATH_MAX];
    if (ptsname_r(pty_master, name, sizeof name) != 0) return false;
    path = name;
    pty_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty_slave < 0) return false;
    termios tio{};
    if (tcgetattr(pty_slave, &tio) != 0) return false;
    cfmakeraw(&tio);
    cfsetspeed(&tio, TermiosSpeed(options.baud));
    if (tcsetattr(pty_slave, TCSANOW, &tio) != 0) return false;
    fcntl(pty_master, F_SETFL, fcntl(pty_master, F_GETFL) | O_NONBLOCK);
    return true;
  }

  bool OpenPty() {
    if (!OpenOnePty(master, slave, port_path) || !OpenOnePty(channel_master, channel_slave, channel_path))
      return false;
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return wake >= 0;
  }

  void CloseAll() {
    for (int* fd : {&master, &slave, &wake, &channel_master, &channel_slave}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }
};

SimulatedCard::SimulatedCard(SimOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

SimulatedCard::~SimulatedCard() { Stop(); }

bool SimulatedCard::Start() {
  Impl& d = *impl_;
  std::lock_guard lock(d.lifecycle);
  if (d.running) return true;
  if (!d.OpenPty()) {
    d.CloseAll();
    return false;
  }
  if (!d.options.root.empty()) {
    d.root.emplace(d.options.root);
    if (!d.root->Create(d.port_path, d.channel_path)) {
      d.root.reset();
      d.CloseAll();
      return false;
    }
  }
  if (d.options.baud > 0) d.engine.state().line.ipr = d.options.baud;
  d.stopping = false;
  d.running = true;
  d.server = std::thread([&d] { d.Loop(); });
  return true;
}

void SimulatedCard::Stop() {
  Impl& d = *impl_;
  std::lock_guard lock(d.lifecycle);
  if (!d.running) return;
  d.stopping = true;
  d.Wake();
  d.server.join();
  d.running = false;
  if (d.root) d.root->Remove();
  d.CloseAll();
}

bool SimulatedCard::Running() const { return impl_->running; }

std::string SimulatedCard::ControlHelp() { return k2760sim::ControlHelp(); }

std::string SimulatedCard::PortPath() const { return impl_->port_path; }

std::string SimulatedCard::ChannelPath() const { return impl_->channel_path; }

std::string SimulatedCard::Control(const std::string& line) {
  Impl& d = *impl_;
  std::string answer;
  bool unplug;
  {
    std::lock_guard lock(d.mu);
    answer = d.engine.Control(line, Clock::now());
    unplug = d.engine.unplug_requested();
    if (d.root) d.root->SetPortReachable(d.engine.state().data.fail != DialFailure::kOpen);
  }
  d.Wake();
  if (unplug) Stop();
  return answer;
}

}  // namespace k2760sim
