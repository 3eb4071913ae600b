#include "port_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <iterator>
#include <utility>

#include "k2760.h"

namespace k2760 {
namespace {

// One InitPort setting and the termios value that carries it.
template <typename Value>
struct Setting {
  int code;
  Value value;
};

template <typename Value, std::size_t N>
bool Find(const Setting<Value> (&table)[N], int code, Value* value) {
  for (const Setting<Value>& s : table) {
    if (s.code == code) {
      *value = s.value;
      return true;
    }
  }
  return false;
}

constexpr Setting<speed_t> kBaudRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};
constexpr Setting<tcflag_t> kByteSizes[] = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};
constexpr Setting<tcflag_t> kParities[] = {
    {kNoParity, 0},
    {kOddParity, PARENB | PARODD},
    {kEvenParity, PARENB},
    {kMarkParity, PARENB | PARODD | CMSPAR},
    {kSpaceParity, PARENB | CMSPAR},
};

bool Configure(int fd, const LineSettings& s) {
  termios tio;
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  speed_t speed;
  tcflag_t byte_size, parity;
  if (!Find(kBaudRates, s.baud, &speed) || !Find(kByteSizes, s.byte_size, &byte_size) ||
      !Find(kParities, s.parity, &parity))
    return false;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);

  tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  tio.c_cflag |= byte_size | parity;
  // One and a half stop bits cannot be expressed in termios: two is the nearest line setting
  // that still reads every frame of a 1.5-stop-bit sender.
  if (s.stop_bits == kOneAndHalfStopBits || s.stop_bits == kTwoStopBits) tio.c_cflag |= CSTOPB;
  tio.c_cflag |= CLOCAL | CREAD;
  // A read returns whatever has arrived, one byte or more, with no timer between bytes.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// How long a command looks for its answer before it sleeps until the reader wakes it.
constexpr auto kAnswerSpin = std::chrono::milliseconds(3);
// A command that cannot be written within this long (the line is stuck) is given up.
constexpr int kWriteTimeoutMs = 2000;
// A tty's input buffer holds 4,096 bytes: one read takes everything that has arrived.
constexpr std::size_t kReadChunkSize = 4096;
// poll() without a time limit: the reader sleeps until the card or ClosePort wakes it.
constexpr int kWaitForever = -1;

}  // namespace

std::unique_ptr<PortLink> PortLink::Open(const std::string& path, const LineSettings& settings,
                                         EventPoster& events) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Not shared: a second opener (another program, a second copy) gets EBUSY.
  if (ioctl(fd, TIOCEXCL) != 0 || !Configure(fd, settings)) {
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    return nullptr;
  }
  // Lines the card sent while nobody listened answer no command of ours.
  tcflush(fd, TCIFLUSH);
  const int stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop_fd < 0) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<PortLink> link(new PortLink(fd, stop_fd, events));
  try {
    link->reader_ = std::thread(&PortLink::ReadLoop, link.get());
  } catch (const std::system_error&) {
    return nullptr;  // the destructor closes both descriptors
  }
  return link;
}

PortLink::PortLink(int fd, int stop_fd, EventPoster& events) : fd_(fd), stop_fd_(stop_fd), events_(events) {}

PortLink::~PortLink() {
  Close();
  // Exclusive use outlives the descriptor on some ttys (ptys among them): release it, or the
  // next opener (dial-up, or this library again) finds the port busy.
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  ::close(stop_fd_);
}

void PortLink::Close() {
  const uint64_t one = 1;
  (void)!::write(stop_fd_, &one, sizeof one);  // an eventfd counter cannot overflow from one write
  if (reader_.joinable()) reader_.join();
  MarkClosed();
}

void PortLink::MarkClosed() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    pending_ = false;
  }
  answered_.notify_all();
}

void PortLink::ReadLoop() {
  unsigned char chunk[kReadChunkSize];
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (::poll(fds, std::size(fds), kWaitForever) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & POLLIN) return;
    if (fds[0].revents & (POLLERR | POLLNVAL)) break;
    if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;  // hung up, or the device is gone (EIO, ENODEV, ...)
    bool wake;
    {
      std::lock_guard lock(mutex_);
      // An answer still owed to a command that gave up is collected as an answer too, so that
      // nothing in it (a message text's look-alikes) passes for a notification.
      for (ssize_t i = 0; i < n; ++i) parser_.Feed(chunk[i], pending_ || owed_answers_ > 0);
      wake = std::exchange(wake_, false);
    }
    // Notified after the unlock, the caller finds the mutex free instead of sleeping on it again.
    if (wake) answered_.notify_all();
  }
  // The card is gone and will answer nothing more. Closed before the event is posted, so a
  // receiver that reacts with a command is refused at once instead of waiting out the timeout.
  MarkClosed();
  events_.PortLost();
}

bool PortLink::WriteAll(const char* bytes, std::size_t size, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd out = {fd_, POLLOUT, 0};
    ::poll(&out, 1, static_cast<int>(left.count()));
  }
  return true;
}

int PortLink::Transact(const char* command, char* answer, int timeout_ms) {
  const auto timeout = std::chrono::milliseconds(std::max(timeout_ms, 0));
  std::unique_lock lock(mutex_);
  if (!SettleDebts(lock)) return K2760_PORT_CLOSED;
  pending_ = true;
  const uint64_t serial = ++command_serial_;
  lock.unlock();

  // A lost command shows as a timeout, as the card's silence would.
  const bool written = WriteAll(command, std::strlen(command), kWriteTimeoutMs);

  // Most answers are back within a millisecond or two. Waking a sleeping thread costs about as
  // much as a short exchange on the wire, so the caller looks for its answer (yielding the CPU
  // between looks) for a few milliseconds before it sleeps.
  const auto spin_until = std::chrono::steady_clock::now() + std::min<std::chrono::microseconds>(kAnswerSpin, timeout);
  while (answered_serial_.load(std::memory_order_acquire) != serial && std::chrono::steady_clock::now() < spin_until)
    std::this_thread::yield();

  lock.lock();
  answered_.wait_for(lock, timeout, [&] { return answered_serial_ == serial || closed_; });
  if (answered_serial_ == serial) {
    std::memcpy(answer, answer_, answer_length_);
    answer[answer_length_] = '\0';
    return answer_result_;
  }
  pending_ = false;
  if (closed_) return K2760_PORT_CLOSED;
  // The card may still answer what it received; that answer must not complete the next command.
  if (written) {
    ++owed_answers_;
    debt_deadline_ = std::chrono::steady_clock::now() + timeout;
  }
  return K2760_TIMEOUT;
}

bool PortLink::SettleDebts(std::unique_lock<std::mutex>& lock) {
  if (owed_answers_ > 0)
    answered_.wait_until(lock, debt_deadline_, [&] { return owed_answers_ == 0 || closed_; });
  if (closed_) return false;
  owed_answers_ = 0;  // still owed now: the card dropped those commands
  // Whatever part of their answers has arrived answers nobody.
  parser_.DropAnswer();
  return true;
}

void PortLink::OnAnswer(int result, std::string_view text) {
  if (!pending_) {
    // A late answer pays the oldest debt; an answer nobody is owed is dropped.
    if (owed_answers_ > 0) {
      --owed_answers_;
      wake_ = true;
    }
    return;
  }
  pending_ = false;
  // The line buffer holds at most kLineSize bytes; keep room for the terminating NUL.
  answer_length_ = std::min(text.size(), kLineSize - 1);
  std::memcpy(answer_, text.data(), answer_length_);
  answer_result_ = result;
  answered_serial_ = command_serial_;
  wake_ = true;
}

void PortLink::OnEvent(uint32_t code, intptr_t param, std::string_view caller) {
  if (code == K2760_EV_CARD_READY && owed_answers_ > 0) {
    // The card restarted: what it had not answered before, it never will.
    owed_answers_ = 0;
    wake_ = true;
  }
  events_.Post(code, param, caller);
}

}  // namespace k2760
