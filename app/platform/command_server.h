// The command socket: the running program serves `k2760 COMMAND ...` over a Unix stream socket
// in its runtime folder (0700), the socket itself 0600, and each connection's peer must be this
// user (SO_PEERCRED). One JSON object a line, UTF-8; the client speaks first:
//
//   client ---> {"version":1,"command":"send","arguments":["5551234","-"],"directory":"/home/me"}
//   server <--- {"read_input":65536}            only when the command reads standard input
//   client ---> {"input":"aGVsbG8K"}             standard input (base64), at most that many bytes
//   server <--- {"status":0,"output":"...","errors":["...", ...]}
//
// and the server closes the connection after the reply. Whatever goes wrong on the server's
// side (a request too long, malformed or for an unknown command, a silent client) ends the same
// way: a reply with status 2 and the reason in `errors`. The server runs on the GUI thread
// (QSocketNotifier): no client, however slow or hostile, makes it wait.
#pragma once

#include "core/command_registry.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace k2760 {

class Clock;
class Timer;

// SingleInstance::RuntimeDirectory() + "/command.sock".
QString CommandSocketPath();

// The messages on the wire, shared by the server and the client (command_client.cpp).
namespace command_wire {

inline constexpr int kVersion = 1;
// A request line, arguments included: far more than any command needs.
inline constexpr qsizetype kMaxRequestBytes = 64 * 1024;
// The standard input a command may read (a message text, a PIN).
inline constexpr qsizetype kMaxInputBytes = 64 * 1024;
// The input line carries kMaxInputBytes in base64 (4 characters per 3 bytes) and its braces.
inline constexpr qsizetype kMaxInputLineBytes = (kMaxInputBytes + 2) / 3 * 4 + 64;
// A reply line: the command's output and one error line per skipped item.
inline constexpr qsizetype kMaxReplyBytes = 16 * 1024 * 1024;

// `directory`: the client's working directory, against which a command reads relative paths.
QByteArray RequestLine(const QStringList& commandAndArguments, const QString& directory = {});
QByteArray InputWantedLine(qsizetype limit);
QByteArray InputLine(const QByteArray& input);
QByteArray ReplyLine(const CommandReply& reply);

struct Request {
  QString command;
  QStringList arguments;
  QString directory;  // absolute, or empty
  QString error;  // non-empty: not a request this server understands
};
Request ParseRequestLine(const QByteArray& line);

// The input's bytes; nullopt when the line is not an input message.
std::optional<QByteArray> ParseInputLine(const QByteArray& line);

// What the server said: it wants input (up to inputLimit bytes) or it replied.
struct ServerMessage {
  enum class Kind { InputWanted, Reply, Malformed };
  Kind kind = Kind::Malformed;
  qsizetype inputLimit = 0;
  CommandReply reply;
};
ServerMessage ParseServerLine(const QByteArray& line);

}  // namespace command_wire

class CommandServer {
 public:
  struct Options {
    int requestTimeoutMs = 5000;  // from connecting until the whole request is in
    int inputTimeoutMs = 300000;  // for standard input: a person may be typing it
    int sendTimeoutMs = 30000;    // a reply that makes no headway (the client reads nothing)
    int acceptRetryMs = 100;      // out of file descriptors: try accepting again after this
    uid_t ownerUid = static_cast<uid_t>(-1);  // the uid allowed in; -1: this process's euid
  };

  // Timers come from `clock`, whose thread (the GUI thread) must run an event loop.
  CommandServer(const CommandRegistry& registry, Clock& clock, Options options);
  CommandServer(const CommandRegistry& registry, Clock& clock);
  ~CommandServer();
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

  // Creates the socket at `path` (mode 0600) and starts serving. A socket file nobody answers
  // on (left by a crashed run) is replaced; false when another program listens there or the
  // socket cannot be made: ErrorText() says why. The folder is the caller's to prepare.
  bool Listen(const QString& path);
  QString ErrorText() const { return error_; }

  // Stops serving: drops every connection (late replies to them are ignored) and removes the
  // socket file, unless it is no longer ours. Also done by the destructor. Not to be called
  // from inside a command's handler.
  void Close();

  bool IsListening() const { return listenFd_ >= 0; }
  // Connections open now (accepted and not yet dropped or answered).
  int ConnectionCount() const;

 private:
  class Connection;

  bool Fail(const QString& text);
  void AcceptPending();
  void ForgetClosedConnections();

  const CommandRegistry& registry_;
  Clock& clock_;
  Options options_;
  QString path_;
  QString error_;
  int listenFd_ = -1;
  dev_t socketDevice_ = 0;  // identify the file we made, so Close never removes another's
  ino_t socketInode_ = 0;
  std::unique_ptr<QSocketNotifier> listenNotifier_;
  std::unique_ptr<Timer> acceptRetry_;
  std::map<std::uint64_t, std::shared_ptr<Connection>> connections_;
  std::uint64_t nextConnectionId_ = 0;
  bool sweepPosted_ = false;
  // Receives the queued clean-up of closed connections; dropped with the server.
  QObject sweepContext_;
};

}  // namespace k2760
