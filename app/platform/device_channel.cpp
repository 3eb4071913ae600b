#include "platform/device_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace k2760 {
namespace {

// Reports are short; one read takes several at once.
constexpr std::size_t kReadChunk = 512;
constexpr char kCommandEnd = '\r';

// Raw bytes, no echo, no line discipline: the reports' line ends and GBK bytes pass untouched.
bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

DeviceChannel::DeviceChannel(QObject* parent) : ReportChannel(parent) {}

DeviceChannel::~DeviceChannel() { Stop(); }

bool DeviceChannel::Start(const QString& ttyPath) {
  if (IsRunning()) return false;
  // Non-blocking, so a write to a card that stopped reading never holds the GUI thread.
  const int fd = ::open(ttyPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // Exclusive, like the modem port: a second opener (another program) would steal reports.
  if (ioctl(fd, TIOCEXCL) != 0 || !MakeRaw(fd)) {
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    return false;
  }
  const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd < 0) {
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  stopFd_ = stopFd;
  const std::uint64_t session = ++session_;
  reader_ = std::thread([this, fd, stopFd, session] { ReadLoop(fd, stopFd, session); });
  return true;
}

bool DeviceChannel::Send(const QByteArray& command) {
  if (!IsRunning()) return false;
  const QByteArray line = command + kCommandEnd;
  qsizetype written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd_, line.constData() + written, static_cast<size_t>(line.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += n;
  }
  return true;
}

void DeviceChannel::Stop() {
  if (!IsRunning()) return;
  const std::uint64_t one = 1;
  (void)!::write(stopFd_, &one, sizeof one);  // an eventfd counter cannot overflow from one write
  if (reader_.joinable()) reader_.join();
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  ::close(stopFd_);
  fd_ = stopFd_ = -1;
  ++session_;
}

void DeviceChannel::ReadLoop(int fd, int stopFd, std::uint64_t session) {
  ReportSplitter splitter;
  std::array<char, kReadChunk> chunk{};
  for (;;) {
    std::array<pollfd, 2> waits{{{fd, POLLIN, 0}, {stopFd, POLLIN, 0}}};
    if (poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (waits[1].revents != 0) return;  // Stop: the owner closes the tty
    if (waits[0].revents & POLLIN) {
      const ssize_t n = ::read(fd, chunk.data(), chunk.size());
      if (n > 0) {
        for (const DeviceReport& report : splitter.Feed(QByteArray(chunk.data(), n))) Deliver(session, report);
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      break;  // end of file: the tty is gone
    }
    if (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
  }
  Lose(session);
}

void DeviceChannel::Deliver(std::uint64_t session, const DeviceReport& report) {
  // Runs on the GUI thread; dropped with the object if it is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this, session, report] {
        if (session == session_ && IsRunning()) emit reportArrived(report);
      },
      Qt::QueuedConnection);
}

void DeviceChannel::Lose(std::uint64_t session) {
  QMetaObject::invokeMethod(
      this,
      [this, session] {
        if (session != session_ || !IsRunning()) return;
        Stop();
        emit channelLost();
      },
      Qt::QueuedConnection);
}

}  // namespace k2760
