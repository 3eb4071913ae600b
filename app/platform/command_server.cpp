#include "platform/command_server.h"

#include "core/clock.h"
#include "core/command_line.h"
#include "core/work_directory.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace k2760 {

QString CommandSocketPath() {
  return QDir(SingleInstance::RuntimeDirectory()).filePath(QStringLiteral("command.sock"));
}

namespace command_wire {
namespace {

constexpr QLatin1String kVersionKey("version");
constexpr QLatin1String kCommandKey("command");
constexpr QLatin1String kArgumentsKey("arguments");
constexpr QLatin1String kDirectoryKey("directory");
constexpr QLatin1String kReadInputKey("read_input");
constexpr QLatin1String kInputKey("input");
constexpr QLatin1String kStatusKey("status");
constexpr QLatin1String kOutputKey("output");
constexpr QLatin1String kErrorsKey("errors");
// Exit statuses travel as they are; the client's own exit status can carry no more.
constexpr qint64 kHighestStatus = 255;

QByteArray Line(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QJsonObject> ObjectOf(const QByteArray& line) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

std::optional<QStringList> StringsOf(const QJsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  QStringList strings;
  for (const QJsonValue& item : value.toArray()) {
    if (!item.isString()) return std::nullopt;
    strings << item.toString();
  }
  return strings;
}

}  // namespace

QByteArray RequestLine(const QStringList& commandAndArguments, const QString& directory) {
  QJsonObject request{{kVersionKey, kVersion},
                      {kCommandKey, commandAndArguments.value(0)},
                      {kArgumentsKey, QJsonArray::fromStringList(commandAndArguments.mid(1))}};
  if (!directory.isEmpty()) request.insert(kDirectoryKey, directory);
  return Line(request);
}

QByteArray InputWantedLine(qsizetype limit) { return Line({{kReadInputKey, qint64{limit}}}); }

QByteArray InputLine(const QByteArray& input) {
  return Line({{kInputKey, QString::fromLatin1(input.toBase64())}});
}

QByteArray ReplyLine(const CommandReply& reply) {
  return Line({{kStatusKey, reply.status},
               {kOutputKey, reply.output},
               {kErrorsKey, QJsonArray::fromStringList(reply.errors)}});
}

Request ParseRequestLine(const QByteArray& line) {
  Request request;
  const std::optional<QJsonObject> object = ObjectOf(line);
  if (!object) {
    request.error = QStringLiteral("malformed request: not a JSON object");
    return request;
  }
  const QJsonValue version = object->value(kVersionKey);
  if (!version.isDouble()) {
    request.error = QStringLiteral("malformed request: no protocol version");
    return request;
  }
  if (version.toInteger(-1) != kVersion) {
    request.error = QStringLiteral("unsupported protocol version %1 (this k2760 speaks %2)")
                        .arg(version.toDouble())
                        .arg(kVersion);
    return request;
  }
  request.command = object->value(kCommandKey).toString();
  if (request.command.isEmpty()) {
    request.error = QStringLiteral("malformed request: no command name");
    return request;
  }
  // A directory that is not absolute is no place to read paths against: it is left out.
  if (const QString directory = object->value(kDirectoryKey).toString();
      QDir::isAbsolutePath(directory)) {
    request.directory = QDir::cleanPath(directory);
  }
  const QJsonValue arguments = object->value(kArgumentsKey);
  if (arguments.isUndefined()) return request;
  if (const std::optional<QStringList> words = StringsOf(arguments)) {
    request.arguments = *words;
  } else {
    request.error = QStringLiteral("malformed request: the arguments must be a list of strings");
  }
  return request;
}

std::optional<QByteArray> ParseInputLine(const QByteArray& line) {
  const std::optional<QJsonObject> object = ObjectOf(line);
  if (!object || !object->value(kInputKey).isString()) return std::nullopt;
  const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
      object->value(kInputKey).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded;
}

ServerMessage ParseServerLine(const QByteArray& line) {
  ServerMessage message;
  const std::optional<QJsonObject> object = ObjectOf(line);
  if (!object) return message;
  if (const QJsonValue limit = object->value(kReadInputKey); !limit.isUndefined()) {
    message.inputLimit = limit.toInteger(0);
    if (message.inputLimit > 0) message.kind = ServerMessage::Kind::InputWanted;
    return message;
  }
  const qint64 status = object->value(kStatusKey).toInteger(-1);
  const std::optional<QStringList> errors = StringsOf(object->value(kErrorsKey));
  if (status < 0 || status > kHighestStatus || !errors ||
      !object->value(kOutputKey).isString()) {
    return message;
  }
  message.kind = ServerMessage::Kind::Reply;
  message.reply.status = static_cast<int>(status);
  message.reply.output = object->value(kOutputKey).toString();
  message.reply.errors = *errors;
  return message;
}

}  // namespace command_wire

namespace {

// Bytes taken from a socket per read.
constexpr qsizetype kReadChunkBytes = 16 * 1024;
// Reads and accepts per notification: a client that floods, or a crowd of them connecting,
// still leaves the GUI thread its turn; the notifier fires again for the rest.
constexpr int kReadsPerWakeUp = 16;
constexpr int kAcceptsPerWakeUp = 64;

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// 0 when a program listens on the socket (it took the connection, or its backlog is full);
// otherwise the errno of the attempt (ECONNREFUSED: a file left behind, nobody listening).
int ProbeListener(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int result =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ? 0 : errno;
  ::close(fd);
  return result == EAGAIN || result == EINPROGRESS ? 0 : result;
}

}  // namespace

// One client, from accept to the reply. Reading and writing never block; the connection is
// closed (Drop) on the first sign the client is gone and is then only waiting to be deleted by
// the server's sweep, which never runs inside one of its own calls.
class CommandServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(CommandServer& server, int fd) : server_(server), fd_(fd) {}
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }

  void Start() {
    reader_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(reader_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    writer_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    writer_->setEnabled(false);
    QObject::connect(writer_.get(), &QSocketNotifier::activated, [this] { Flush(); });
    timer_ = server_.clock_.CreateTimer();
    ArmTimer(server_.options_.requestTimeoutMs,
             QStringLiteral("no request within %1 ms").arg(server_.options_.requestTimeoutMs));
  }

  bool IsOpen() const { return fd_ >= 0; }

  // The handler's answer: sent once, then the connection closes. A second answer, or one for
  // a client already gone, is dropped.
  void Answer(const CommandReply& reply) {
    if (phase_ != Phase::Running || !IsOpen()) return;
    SendFinal(command_wire::ReplyLine(reply));
  }

  // Closes the socket now, without a word; the server forgets the connection soon after.
  void Drop() {
    if (!IsOpen()) return;
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    timer_->Stop();
    ::close(fd_);
    fd_ = -1;
    server_.ForgetClosedConnections();
  }

 private:
  enum class Phase { Request, Input, Running, Replying };

  void ArmTimer(int milliseconds, const QString& reason) {
    timer_->StartSingleShot(milliseconds, [this, reason] { Refuse({reason}); });
  }

  void OnReadable() {
    for (int reads = 0; reads < kReadsPerWakeUp && IsOpen(); ++reads) {
      char chunk[kReadChunkBytes];
      const ssize_t count = ::recv(fd_, chunk, sizeof(chunk), 0);
      if (count == 0) {
        Drop();  // the client is gone: nobody is left to answer
      } else if (count < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) Drop();
        return;
      } else if (phase_ == Phase::Request || phase_ == Phase::Input) {
        // Once the request is in, anything more the client sends is of no use: it is read
        // only to notice the client leaving.
        in_.append(chunk, count);
        TakeLines();
      }
    }
  }

  void TakeLines() {
    while (IsOpen() && (phase_ == Phase::Request || phase_ == Phase::Input)) {
      const bool request = phase_ == Phase::Request;
      const qsizetype limit =
          request ? command_wire::kMaxRequestBytes : command_wire::kMaxInputLineBytes;
      const qsizetype end = in_.indexOf('\n');
      if (end > limit || (end < 0 && in_.size() > limit)) {
        Refuse({request ? QStringLiteral("request too long")
                        : QStringLiteral("standard input too long")});
        return;
      }
      if (end < 0) return;
      const QByteArray line = in_.left(end);
      in_.remove(0, end + 1);
      if (request) {
        TakeRequest(line);
      } else {
        TakeInput(line);
      }
    }
  }

  void TakeRequest(const QByteArray& line) {
    const command_wire::Request request = command_wire::ParseRequestLine(line);
    if (!request.error.isEmpty()) {
      Refuse({request.error});
      return;
    }
    const CommandEntry* entry = server_.registry_.Find(request.command);
    if (entry == nullptr) {
      std::vector<CommandUsage> usages;
      for (const CommandEntry& known : server_.registry_.Commands()) usages.push_back(known.usage);
      Refuse(QStringList{QStringLiteral("unknown command: %1").arg(request.command),
                         QStringLiteral("commands:")} +
             CommandUsageLines(usages));
      return;
    }
    // Kept by value: the registry's storage may move if a command is registered later.
    handler_ = entry->handler;
    arguments_ = request.arguments;
    directory_ = request.directory;
    if (entry->readsInput && entry->readsInput(arguments_)) {
      phase_ = Phase::Input;
      const int waitMs = server_.options_.inputTimeoutMs;
      ArmTimer(waitMs, QStringLiteral("no standard input within %1 ms").arg(waitMs));
      Send(command_wire::InputWantedLine(command_wire::kMaxInputBytes));
      return;
    }
    Run({});
  }

  void TakeInput(const QByteArray& line) {
    const std::optional<QByteArray> input = command_wire::ParseInputLine(line);
    if (!input) {
      Refuse({QStringLiteral("malformed standard input message")});
    } else if (input->size() > command_wire::kMaxInputBytes) {
      Refuse({QStringLiteral("standard input too long")});
    } else {
      Run(*input);
    }
  }

  void Run(const QByteArray& input) {
    phase_ = Phase::Running;
    timer_->Stop();
    // The handler may answer at once, or much later (after the card): by then the client may
    // be gone and the connection deleted, which the weak pointer tells.
    std::weak_ptr<Connection> self = weak_from_this();
    handler_(CommandRequest{arguments_, input, directory_}, [self](const CommandReply& reply) {
      if (const std::shared_ptr<Connection> connection = self.lock()) connection->Answer(reply);
    });
  }

  void Refuse(const QStringList& errors) {
    if (!IsOpen() || phase_ == Phase::Replying) return;
    SendFinal(command_wire::ReplyLine({kCommandRefused, {}, errors}));
  }

  void SendFinal(const QByteArray& line) {
    phase_ = Phase::Replying;
    Send(line);
  }

  void Send(const QByteArray& bytes) {
    out_.append(bytes);
    if (phase_ == Phase::Replying) ArmSendTimer();
    Flush();
  }

  // A reply the client does not read ends the connection once no byte went for a while.
  void ArmSendTimer() {
    timer_->StartSingleShot(server_.options_.sendTimeoutMs, [this] { Drop(); });
  }

  void Flush() {
    while (IsOpen() && sent_ < out_.size()) {
      const ssize_t count =
          ::send(fd_, out_.constData() + sent_, out_.size() - sent_, MSG_NOSIGNAL);
      if (count > 0) {
        sent_ += count;
        if (phase_ == Phase::Replying) ArmSendTimer();
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        writer_->setEnabled(true);
        return;
      }
      Drop();
      return;
    }
    if (!IsOpen()) return;
    writer_->setEnabled(false);
    out_.clear();
    sent_ = 0;
    if (phase_ == Phase::Replying) Drop();
  }

  CommandServer& server_;
  int fd_;
  Phase phase_ = Phase::Request;
  QByteArray in_;
  QByteArray out_;
  qsizetype sent_ = 0;  // bytes of out_ already sent
  CommandHandler handler_;
  QStringList arguments_;
  QString directory_;
  std::unique_ptr<QSocketNotifier> reader_;
  std::unique_ptr<QSocketNotifier> writer_;
  std::unique_ptr<Timer> timer_;
};

CommandServer::CommandServer(const CommandRegistry& registry, Clock& clock, Options options)
    : registry_(registry), clock_(clock), options_(options) {
  if (options_.ownerUid == static_cast<uid_t>(-1)) options_.ownerUid = ::geteuid();
}

CommandServer::CommandServer(const CommandRegistry& registry, Clock& clock)
    : CommandServer(registry, clock, Options{}) {}

CommandServer::~CommandServer() { Close(); }

bool CommandServer::Fail(const QString& text) {
  error_ = text;
  return false;
}

bool CommandServer::Listen(const QString& path) {
  Close();
  error_.clear();
  const QByteArray native = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (native.isEmpty() || static_cast<std::size_t>(native.size()) >= sizeof(address.sun_path)) {
    return Fail(QStringLiteral("the socket path %1 is empty or too long").arg(path));
  }
  std::memcpy(address.sun_path, native.constData(), native.size());

  struct stat info {};
  if (::lstat(native.constData(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      return Fail(QStringLiteral("%1 exists and is not a socket").arg(path));
    }
    const int probe = ProbeListener(address);
    if (probe == 0) {
      return Fail(QStringLiteral("another program is already listening on %1").arg(path));
    }
    if (probe != ECONNREFUSED && probe != ENOENT) {
      return Fail(QStringLiteral("cannot use the socket %1: %2").arg(path, ErrnoText(probe)));
    }
    // Left behind by a run that ended without removing it.
    if (::unlink(native.constData()) != 0 && errno != ENOENT) {
      return Fail(
          QStringLiteral("cannot remove the stale socket %1: %2").arg(path, ErrnoText(errno)));
    }
  }

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(QStringLiteral("cannot create a socket: %1").arg(ErrnoText(errno)));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EADDRINUSE) {
      return Fail(QStringLiteral("another program is already listening on %1").arg(path));
    }
    return Fail(QStringLiteral("cannot create the socket %1: %2").arg(path, ErrnoText(error)));
  }
  // bind() made the file under the umask; its folder is private, so nobody can reach it before
  // it is narrowed down. The backlog is the system's largest: a crowd of clients all get in.
  if (::chmod(native.constData(), kPrivateFileMode) != 0 ||
      ::lstat(native.constData(), &info) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(native.constData());
    return Fail(QStringLiteral("cannot set up the socket %1: %2").arg(path, ErrnoText(error)));
  }
  listenFd_ = fd;
  path_ = path;
  socketDevice_ = info.st_dev;
  socketInode_ = info.st_ino;
  listenNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(listenNotifier_.get(), &QSocketNotifier::activated, [this] { AcceptPending(); });
  acceptRetry_ = clock_.CreateTimer();
  return true;
}

void CommandServer::Close() {
  connections_.clear();
  listenNotifier_.reset();
  acceptRetry_.reset();
  if (listenFd_ < 0) return;
  ::close(listenFd_);
  listenFd_ = -1;
  // A later run may have replaced a file it took for stale: that one is not ours to remove.
  const QByteArray native = QFile::encodeName(path_);
  struct stat info {};
  if (::lstat(native.constData(), &info) == 0 && info.st_dev == socketDevice_ &&
      info.st_ino == socketInode_) {
    ::unlink(native.constData());
  }
}

int CommandServer::ConnectionCount() const {
  int count = 0;
  for (const auto& [id, connection] : connections_) count += connection->IsOpen() ? 1 : 0;
  return count;
}

void CommandServer::AcceptPending() {
  for (int accepts = 0; accepts < kAcceptsPerWakeUp; ++accepts) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The pending client stays in the backlog; the level-triggered notifier would spin on
        // it, so wait a little before trying again.
        listenNotifier_->setEnabled(false);
        acceptRetry_->StartSingleShot(options_.acceptRetryMs, [this] {
          listenNotifier_->setEnabled(true);
          AcceptPending();
        });
      }
      return;
    }
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != options_.ownerUid) {
      // One line into an empty socket buffer: it goes at once, or the client never hears.
      const QString reason = QStringLiteral("the k2760 command socket belongs to another user");
      const QByteArray refusal = command_wire::ReplyLine({kCommandRefused, {}, {reason}});
      (void)::send(fd, refusal.constData(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
      continue;
    }
    auto connection = std::make_shared<Connection>(*this, fd);
    connections_.emplace(nextConnectionId_++, connection);
    connection->Start();
  }
}

void CommandServer::ForgetClosedConnections() {
  if (sweepPosted_) return;
  sweepPosted_ = true;
  QMetaObject::invokeMethod(
      &sweepContext_,
      [this] {
        sweepPosted_ = false;
        std::erase_if(connections_, [](const auto& entry) { return !entry.second->IsOpen(); });
      },
      Qt::QueuedConnection);
}

}  // namespace k2760
