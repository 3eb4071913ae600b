#include "platform/command_client.h"

#include "core/command_line.h"
#include "core/command_registry.h"
#include "platform/command_server.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace k2760 {
namespace {

constexpr qsizetype kReadChunkBytes = 16 * 1024;

void PrintLine(std::FILE* stream, const QString& text) {
  std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stream);
  std::fflush(stream);
}

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// False when the server is no longer reading (it may have answered and closed already).
bool SendAll(int fd, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    sent += count;
  }
  return true;
}

// The server's lines, one at a time; nullopt at the end of the connection or past `limit`.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  std::optional<QByteArray> Next(qsizetype limit) {
    for (;;) {
      if (const qsizetype end = buffer_.indexOf('\n'); end >= 0) {
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        return line;
      }
      if (buffer_.size() > limit) return std::nullopt;
      char chunk[kReadChunkBytes];
      const ssize_t count = ::recv(fd_, chunk, sizeof(chunk), 0);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return std::nullopt;
      buffer_.append(chunk, count);
    }
  }

 private:
  int fd_;
  QByteArray buffer_;
};

// Typing into a terminal (a PIN for `unlock`) must not show on the screen: echo is off while
// the input is read and back as it was afterwards.
class TerminalEchoOff {
 public:
  explicit TerminalEchoOff(std::FILE* in) : fd_(::fileno(in)) {
    if (!::isatty(fd_) || ::tcgetattr(fd_, &saved_) != 0) {
      fd_ = -1;
      return;
    }
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (::tcsetattr(fd_, TCSAFLUSH, &quiet) != 0) fd_ = -1;
  }
  ~TerminalEchoOff() {
    if (fd_ >= 0) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  }
  TerminalEchoOff(const TerminalEchoOff&) = delete;
  TerminalEchoOff& operator=(const TerminalEchoOff&) = delete;

 private:
  int fd_;
  termios saved_{};
};

// Everything left on `in`; nullopt when it holds more than `limit` bytes or cannot be read.
std::optional<QByteArray> ReadAll(std::FILE* in, qsizetype limit) {
  const TerminalEchoOff echoOff(in);
  QByteArray input;
  char chunk[kReadChunkBytes];
  for (;;) {
    const std::size_t count = std::fread(chunk, 1, sizeof(chunk), in);
    input.append(chunk, static_cast<qsizetype>(count));
    if (input.size() > limit) return std::nullopt;
    if (count < sizeof(chunk)) return std::ferror(in) ? std::nullopt : std::optional(input);
  }
}

int NotRunning(const QString& socketPath, std::FILE* err) {
  PrintLine(err, QStringLiteral("k2760 is not running"));
  if (const QString note = RuntimeDirectoryNote(); !note.isEmpty()) {
    PrintLine(err, QStringLiteral("k2760: looked for it at %1 (%2)").arg(socketPath, note));
  }
  return kCommandNotRunning;
}

}  // namespace

int RunCommandClient(const QString& socketPath, const QStringList& commandAndArguments,
                     std::FILE* in, std::FILE* out, std::FILE* err) {
  const QByteArray native = QFile::encodeName(socketPath);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (native.isEmpty() || static_cast<std::size_t>(native.size()) >= sizeof(address.sun_path)) {
    PrintLine(err,
              QStringLiteral("k2760: the socket path %1 is empty or too long").arg(socketPath));
    return kCommandNotRunning;
  }
  std::memcpy(address.sun_path, native.constData(), native.size());

  const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) {
    PrintLine(err, QStringLiteral("k2760: cannot create a socket: %1").arg(ErrnoText(errno)));
    return kCommandNotRunning;
  }
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    const int error = errno;
    // No socket file, or one a crashed run left behind with nobody listening.
    if (error == ENOENT || error == ECONNREFUSED || error == ENOTDIR) {
      return NotRunning(socketPath, err);
    }
    PrintLine(err, QStringLiteral("k2760: cannot reach the running k2760 at %1: %2")
                       .arg(socketPath, ErrnoText(error)));
    return kCommandNotRunning;
  }

  // Without XDG_RUNTIME_DIR the folder is in the shared temporary directory: make sure it is
  // our own program answering before handing it anything (a PIN on standard input, say).
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
      peer.uid != ::geteuid()) {
    PrintLine(err,
              QStringLiteral("k2760: the socket %1 is not served by this user's k2760; not used")
                  .arg(socketPath));
    return kCommandNotRunning;
  }

  // A request the server refuses at once (too long, say) may fail to go out in full; its
  // answer is read all the same.
  SendAll(socket.get(), command_wire::RequestLine(commandAndArguments, QDir::currentPath()));
  LineReader reader(socket.get());
  for (;;) {
    const std::optional<QByteArray> line = reader.Next(command_wire::kMaxReplyBytes);
    if (!line) {
      PrintLine(err,
                QStringLiteral("k2760: the running k2760 ended the connection without an answer"));
      return kCommandFailed;
    }
    const command_wire::ServerMessage message = command_wire::ParseServerLine(*line);
    switch (message.kind) {
      case command_wire::ServerMessage::Kind::InputWanted: {
        const std::optional<QByteArray> input = ReadAll(in, message.inputLimit);
        if (!input) {
          PrintLine(err,
                    QStringLiteral("k2760: standard input is unreadable or longer than %1 bytes")
                        .arg(message.inputLimit));
          return kCommandRefused;
        }
        SendAll(socket.get(), command_wire::InputLine(*input));
        break;
      }
      case command_wire::ServerMessage::Kind::Reply:
        if (!message.reply.output.isEmpty()) PrintLine(out, message.reply.output);
        for (const QString& error : message.reply.errors) PrintLine(err, error);
        return message.reply.status;
      case command_wire::ServerMessage::Kind::Malformed:
        PrintLine(err, QStringLiteral(
                           "k2760: the running k2760 answered in a form this one does not know"));
        return kCommandFailed;
    }
  }
}

}  // namespace k2760
