/*
 * Runs pppd as a child process to dial the card, and turns its log output into dial states and a
 * final code with English or Chinese text. Start hands the password to the child through a pipe,
 * then starts the process and a connect time limit. Each line of merged output goes through
 * ReadPppdLogLine, which moves the state on and records the interface name. Stop, Cancel and
 * HangUp terminate the child and kill it after a grace period; the first reason given replaces
 * pppd's exit status. Finish emits finished at most once per dial, and Start is refused until it
 * has.
 */
#include "platform/dialer.h"

#include <QProcess>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace k2760 {
namespace {

// When this environment variable is set, its value is run instead of the default program name.
constexpr const char* kPppdVariable = "K2760_PPPD";
constexpr const char* kDefaultPppd = "pppd";

// pppd's log lines (with `nodetach` it logs to standard output) that move the dial on.
struct LinePattern {
  const char* text;  // found anywhere in the line (the stand-ins may prefix a tag)
  DialState state;
};
// Checked in order, and the first text found wins, so a line matching two rows takes the earlier
// row's state.
constexpr std::array kLinePatterns = {
    LinePattern{"Serial connection established.", DialState::kDeviceConnected},
    LinePattern{"Connect: ", DialState::kAuthenticate},
    LinePattern{"authentication succeeded", DialState::kAuthenticated},
    LinePattern{"authentication failed", DialState::kAuthNotify},
    LinePattern{"local  IP address ", DialState::kConnected},
};

// Maps an exit code to its English and Chinese end text.
struct EndText {
  int code;
  const char* english;
  const char* chinese;
};
// pppd(8), EXIT STATUS; the dial's own ends below pppd's.
constexpr std::array kEndTexts = {
    EndText{0, "Disconnected", "已断开"},
    EndText{1, "Dial-up failed: a system error occurred.", "拨号失败:系统错误。"},
    EndText{2, "Dial-up failed: the connection settings are wrong.", "拨号失败:连接设置有误。"},
    EndText{3, "Dial-up failed: no permission to dial (see the README's dial-up setup).",
            "拨号失败:没有拨号权限(见说明文件的拨号设置)。"},
    EndText{4, "Dial-up failed: this system has no PPP support.", "拨号失败:系统不支持 PPP。"},
    EndText{5, "Disconnected", "已断开"},
    EndText{6, "Open COM port false!", "打开串口失败!"},
    EndText{7, "Open COM port false!", "打开串口失败!"},
    EndText{8, "Connect equipment false!", "连接设备失败!"},
    EndText{10, "Dial-up failed: the network did not complete the connection.",
            "拨号失败:网络未能完成连接。"},
    EndText{11, "Dial-up failed: the network did not identify itself.", "拨号失败:网络未通过验证。"},
    EndText{12, "Disconnected: the link was idle.", "已断开:连接空闲。"},
    EndText{13, "Disconnected: the connect time limit was reached.", "已断开:达到连接时间上限。"},
    EndText{15, "Disconnected: the network stopped answering.", "已断开:网络无响应。"},
    EndText{16, "Disconnected: the modem hung up.", "已断开:调制解调器已挂断。"},
    EndText{17, "Dial-up failed: the line echoes back (loopback).", "拨号失败:线路回环。"},
    EndText{18, "Connect equipment false!", "连接设备失败!"},
    EndText{19, "Check password false!", "密码校验失败!"},
    EndText{kDialNotStarted, "Dial-up failed: the dialler could not be started.",
            "拨号失败:无法启动拨号程序。"},
    EndText{kDialCrashed, "Dial-up failed: the dialler ended unexpectedly.", "拨号失败:拨号程序意外退出。"},
    EndText{kDialTimedOut, "Dial-up failed: no connection within 60 seconds.", "拨号失败:60 秒内未能连接。"},
    EndText{kDialCancelled, "Dial-up cancelled.", "拨号已取消。"},
    EndText{kDialHungUp, "Disconnecting successful!", "断开连接成功!"},
};

struct ProgressText {
  DialState state;
  const char* english;
  const char* chinese;
};
// Only these states have a progress text; DialProgressText gives nothing for any other.
constexpr std::array kProgressTexts = {
    ProgressText{DialState::kOpenPort, "Opening Port...", "正在打开端口..."},
    ProgressText{DialState::kConnectDevice, "Connect...", "正在连接..."},
    ProgressText{DialState::kAuthenticate, "Checking...", "正在验证..."},
    ProgressText{DialState::kConnected, "Login successful.", "登录成功。"},
    ProgressText{DialState::kDisconnected, "Disconnected", "已断开"},
};

// Takes the interface name from either log form, trying "Using interface" first. For example,
// "Connect: ppp0 <--> x" gives "ppp0".
QString InterfaceIn(const QString& line) {
  static const QRegularExpression kUsing(QStringLiteral("Using interface (\\S+)"));
  static const QRegularExpression kConnect(QStringLiteral("Connect: (\\S+) <-->"));
  for (const QRegularExpression* pattern : {&kUsing, &kConnect}) {
    const QRegularExpressionMatch match = pattern->match(line);
    if (match.hasMatch()) return match.captured(1);
  }
  return {};
}

// Writes all of `bytes` to a fresh pipe and closes its write end; returns the read end (close
// on exec, so only the child that is told about it gets it), or -1.
int PipeHolding(const QByteArray& bytes) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) return -1;
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(ends[1], bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
    if (n <= 0) {
      close(ends[0]);
      close(ends[1]);
      return -1;
    }
    written += n;
  }
  close(ends[1]);  // end of file after the password: the plugin reads to it
  return ends[0];
}

}  // namespace

// A line may carry a state, an interface name or both. For example, "Connect: ppp0 <--> x" gives
// kAuthenticate with "ppp0". A line with neither gives nullopt, so unrelated log lines are
// ignored.
std::optional<PppdLogEvent> ReadPppdLogLine(const QString& line) {
  PppdLogEvent event;
  event.interfaceName = InterfaceIn(line);
  for (const LinePattern& pattern : kLinePatterns) {
    if (line.contains(QLatin1String(pattern.text))) {
      event.state = pattern.state;
      break;
    }
  }
  if (!event.state && event.interfaceName.isEmpty()) return std::nullopt;
  return event;
}

// Codes missing from the table fall back to a text carrying the number. For example, code 9 gives
// "Dial-up failed (pppd code 9).".
QString DialEndText(int code, bool english) {
  for (const EndText& row : kEndTexts) {
    if (row.code == code) return QString::fromUtf8(english ? row.english : row.chinese);
  }
  return english ? QStringLiteral("Dial-up failed (pppd code %1).").arg(code)
                 : QStringLiteral("拨号失败(pppd 代码 %1)。").arg(code);
}

std::optional<QString> DialProgressText(DialState state, bool english) {
  for (const ProgressText& row : kProgressTexts) {
    if (row.state == state) return QString::fromUtf8(english ? row.english : row.chinese);
  }
  return std::nullopt;
}

// Two timers from the clock: one limits the time until connected, and the other bounds the wait
// after terminate before kill.
Dialer::Dialer(Clock& clock, bool english, QObject* parent)
    : QObject(parent),
      clock_(clock),
      english_(english),
      connectLimit_(clock.CreateTimer()),
      grace_(clock.CreateTimer()) {}

Dialer::~Dialer() {
  if (!IsRunning()) return;
  // Going away with a child running: it must not outlive us holding the port.
  process_->disconnect(this);
  process_->kill();
  process_->waitForFinished(kTerminateGraceMs);
}

// False before any Start and once the child has exited.
bool Dialer::IsRunning() const {
  return process_ != nullptr && process_->state() != QProcess::NotRunning;
}

qint64 Dialer::ProcessId() const { return IsRunning() ? process_->processId() : 0; }

// Returns false with refusal_ set when nothing was started. True means only that the start was
// requested; the outcome arrives through stateChanged and finished.
bool Dialer::Start(const DialAccount& account, const QString& ttyPath) {
  refusal_.clear();
  // A dial whose finished signal has not yet been emitted blocks a new one, because Finish is what
  // sets this flag back.
  if (!finishedSent_) {
    refusal_ = DialEndText(kDialNotStarted, english_);
    return false;
  }
  // An account that RefusalOf objects to is turned away with that text before any pipe or process
  // is made.
  if (const auto refusal = RefusalOf(account, english_)) {
    refusal_ = *refusal;
    return false;
  }
  // The password goes into a pipe, and only the descriptor number is passed to PppdArguments.
  const int passwordFd = PipeHolding(account.password.toUtf8());
  if (passwordFd < 0) {
    refusal_ = DialEndText(kDialNotStarted, english_);
    return false;
  }

  const QByteArray configured = qgetenv(kPppdVariable);
  const QString program = configured.isEmpty() ? QString::fromLatin1(kDefaultPppd)
                                               : QString::fromLocal8Bit(configured);
  if (process_) process_.release()->deleteLater();  // may still be delivering its last signal
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  // In the child only: keep the pipe's read end open across exec (every other descriptor of
  // ours is close-on-exec). fcntl is async-signal-safe, as the modifier requires.
  process_->setChildProcessModifier([passwordFd] { fcntl(passwordFd, F_SETFD, 0); });
  connect(process_.get(), &QProcess::readyReadStandardOutput, this, &Dialer::ReadOutput);
  // Both states are entered in turn once the process runs; Enter skips any repeat of the state
  // just entered.
  connect(process_.get(), &QProcess::started, this, [this] {
    Enter(DialState::kPortOpened);
    Enter(DialState::kConnectDevice);
  });
  connect(process_.get(), &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
    OnFinished(exitCode, status == QProcess::CrashExit);
  });
  connect(process_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Only a failure to start ends the dial here; a crash or exit reaches OnFinished through
    // finished instead.
    if (error == QProcess::FailedToStart) OnStartFailed();
  });

  // Per-dial state is cleared before any state is entered, so nothing left from the previous dial
  // leaks into this one.
  pending_.clear();
  interfaceName_.clear();
  stopReason_.reset();
  connected_ = false;
  finishedSent_ = false;
  lastState_.reset();
  Enter(DialState::kOpenPort);
  // If kConnected is not reached within the limit, the dial stops with the timed-out reason; Enter
  // stops this timer on connecting.
  connectLimit_->StartSingleShot(kConnectLimitMs, [this] { Stop(kDialTimedOut); });
  process_->start(program, PppdArguments(account, ttyPath, passwordFd));
  close(passwordFd);  // the child has its copy (or never started)
  return true;
}

void Dialer::Cancel() {
  // Does nothing once connected, so a late cancel never drops a working link; HangUp is the way to
  // end one.
  if (!connected_) Stop(kDialCancelled);
}

void Dialer::HangUp() { Stop(connected_ ? kDialHungUp : kDialCancelled); }

void Dialer::Stop(int reason) {
  if (!IsRunning()) return;
  // The first reason is kept. For example, after the time limit fires, a later HangUp still
  // finishes with kDialTimedOut.
  if (!stopReason_) stopReason_ = reason;
  connectLimit_->Stop();
  process_->terminate();
  // If the child ignores terminate, it is killed when the grace period runs out.
  grace_->StartSingleShot(kTerminateGraceMs, [this] {
    if (IsRunning()) process_->kill();
  });
}

// Complete lines are handled one by one, and an unfinished tail waits in pending_ for the next
// read.
void Dialer::ReadOutput() {
  pending_ += process_->readAllStandardOutput();
  qsizetype end = 0;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QByteArray line = pending_.left(end);
    pending_.remove(0, end + 1);
    HandleLine(QString::fromLocal8Bit(line).trimmed());
  }
}

void Dialer::HandleLine(const QString& line) {
  const auto event = ReadPppdLogLine(line);
  if (!event) return;
  if (!event->interfaceName.isEmpty()) interfaceName_ = event->interfaceName;
  if (event->state) Enter(*event->state);
}

// A repeat of the last state emits nothing. Reaching kConnected marks the dial connected, which
// changes what Cancel and HangUp do.
void Dialer::Enter(DialState state) {
  if (lastState_ == state) return;
  lastState_ = state;
  if (state == DialState::kConnected) {
    connected_ = true;
    connectLimit_->Stop();
  }
  emit stateChanged(state, interfaceName_);
}

void Dialer::OnFinished(int exitCode, bool crashed) {
  ReadOutput();
  // A last line without its "\n" is still handled before the dial ends.
  if (!pending_.isEmpty()) HandleLine(QString::fromLocal8Bit(pending_).trimmed());
  pending_.clear();
  int code = exitCode;
  // A stop reason outranks a crash, and a crash outranks pppd's own exit status.
  if (stopReason_) {
    code = *stopReason_;
  } else if (crashed) {
    code = kDialCrashed;
  }
  // kDisconnected is emitted only when a connection had been reached, and always before finished.
  if (connected_) Enter(DialState::kDisconnected);
  Finish(code);
}

// Finish runs on a later pass of the event loop, so the finished signal never arrives while Start
// is still running.
void Dialer::OnStartFailed() {
  // errorOccurred may come from inside start(); report after Start() has returned.
  QMetaObject::invokeMethod(this, [this] { Finish(kDialNotStarted); }, Qt::QueuedConnection);
}

void Dialer::Finish(int code) {
  // A dial may arrive here both from a start failure and from finished, but only the first call
  // reports; it also stops both timers and re-enables Start.
  if (finishedSent_) return;
  finishedSent_ = true;
  connectLimit_->Stop();
  grace_->Stop();
  connected_ = false;
  emit finished(code, DialEndText(code, english_));
}

}  // namespace k2760
