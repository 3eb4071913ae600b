// Dial-up through pppd: runs `$K2760_PPPD` (else `pppd`) as a child with `nodetach`, feeds it
// the password over a pipe (passwordfd), turns its log lines into dial progress and its exit code
// into an error text. Every way out (error, timeout, Cancel, HangUp, destruction) ends the child.
//
// A dial:   Start ---> OpenPort, PortOpened, ConnectDevice (child running, chat step)
//           "Serial connection established."          ---> DeviceConnected
//           "Connect: ppp0 <--> /dev/ttyUSB0"          ---> Authenticate
//           "PAP authentication succeeded" / "CHAP ..." ---> Authenticated
//           "local  IP address 10.0.0.2"               ---> Connected ("Login successful.")
//           child ends                                 ---> finished(code, text)
#pragma once

#include "core/clock.h"
#include "net/dial_arguments.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QProcess;

namespace k2760 {

// Dial progress, numbered as the dial-up connection states the connect page knows.
enum class DialState {
  kOpenPort = 0,
  kPortOpened = 1,
  kConnectDevice = 2,
  kDeviceConnected = 3,
  kAuthenticate = 5,
  kAuthNotify = 6,
  kAuthenticated = 14,
  kConnected = 0x2000,
  kDisconnected = 0x2001,
};

// What one pppd log line tells: a new state, the interface name, or both.
struct PppdLogEvent {
  std::optional<DialState> state;
  QString interfaceName;
};

// Reads one line of pppd's log; nothing when the line means nothing to the dial.
std::optional<PppdLogEvent> ReadPppdLogLine(const QString& line);

// Ends that are not pppd's own exit code (pppd's are 0 and up).
inline constexpr int kDialNotStarted = -1;  // the program could not be run
inline constexpr int kDialCrashed = -2;     // ended by a signal nobody sent
inline constexpr int kDialTimedOut = -3;    // no connection within the connect limit
inline constexpr int kDialCancelled = -4;   // Cancel() during the dial
inline constexpr int kDialHungUp = -5;      // HangUp() of a connection

// The text shown for an end of the dial or connection (pppd's exit code or one of the above).
QString DialEndText(int code, bool english);

// The connect page's status line for a state, or nothing when the line stays as it is.
std::optional<QString> DialProgressText(DialState state, bool english);

class Dialer : public QObject {
  Q_OBJECT

 public:
  // From Start to "connected": the chat step, the negotiation and the login.
  static constexpr int kConnectLimitMs = 60'000;
  // After SIGTERM pppd hangs up the modem and runs its scripts; it gets this long before SIGKILL.
  static constexpr int kTerminateGraceMs = 5'000;

  Dialer(Clock& clock, bool english, QObject* parent = nullptr);
  ~Dialer() override;

  // Starts a dial; false (and nothing run) when one is under way or the account is refused:
  // RefusalText() says why.
  bool Start(const DialAccount& account, const QString& ttyPath);
  // Ends a dial in progress; nothing when connected or idle.
  void Cancel();
  // Ends the connection (or the dial, when it has not connected yet).
  void HangUp();

  bool IsRunning() const;
  bool IsConnected() const { return connected_; }
  QString InterfaceName() const { return interfaceName_; }
  QString RefusalText() const { return refusal_; }
  // The child's process id, 0 when there is none.
  qint64 ProcessId() const;

 signals:
  void stateChanged(k2760::DialState state, const QString& interfaceName);
  // Once per successful Start: pppd's exit code or one of kDial*, and its text.
  void finished(int code, const QString& text);

 private:
  void Stop(int reason);
  void ReadOutput();
  void HandleLine(const QString& line);
  void Enter(DialState state);
  void OnFinished(int exitCode, bool crashed);
  void OnStartFailed();
  void Finish(int code);

  Clock& clock_;
  const bool english_;
  std::unique_ptr<QProcess> process_;
  std::unique_ptr<Timer> connectLimit_;
  std::unique_ptr<Timer> grace_;
  QByteArray pending_;
  QString interfaceName_;
  QString refusal_;
  std::optional<int> stopReason_;
  std::optional<DialState> lastState_;
  bool connected_ = false;
  bool finishedSent_ = true;
};

}  // namespace k2760
