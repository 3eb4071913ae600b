/*
 * Starts k2760-sim with a fresh temporary root, waits for its port line in a log file, and then
 * publishes that root through K2760_SYSROOT. Start calls Stop first, so one object runs at most
 * one simulator. Every failure path also calls Stop, which leaves no process, root or port behind,
 * and error_ says why. Stop clears K2760_SYSROOT only when this object set it and it still names
 * this root.
 */
#include "platform/simulator_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>

namespace k2760 {
namespace {

// Matched against each complete, trimmed line of the log; the text after it up to the first blank
// is taken as the port.
constexpr const char* kPortLinePrefix = "k2760-sim: port ";

}  // namespace

SimulatorProcess::SimulatorProcess() = default;

SimulatorProcess::~SimulatorProcess() { Stop(); }

QString SimulatorProcess::DefaultBinary() {
  // Without a QCoreApplication the application directory cannot be asked for, so the binary is
  // looked for in the current directory.
  const QString dir = QCoreApplication::instance() != nullptr
                          ? QCoreApplication::applicationDirPath()
                          : QDir::currentPath();
  return QDir(dir).filePath(QStringLiteral("k2760-sim"));
}

bool SimulatorProcess::Start(const QString& binary, int timeoutMs) {
  Stop();
  error_.clear();
  // QTemporaryDir replaces XXXXXX with a unique suffix, and the directory is removed when root_ is
  // reset.
  root_ = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("k2760-sim-XXXXXX")));
  if (!root_->isValid()) {
    error_ = QStringLiteral("cannot create a temporary directory");
    return false;
  }
  // The simulator's output goes to a file in its root, so a chatty simulator never blocks on a
  // pipe nobody reads.
  const QString log = root_->filePath(QStringLiteral("k2760-sim.log"));
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setStandardOutputFile(log);
  process_->start(binary, {QStringLiteral("--root"), root_->path()});
  if (!process_->waitForStarted(timeoutMs)) {
    error_ = QStringLiteral("cannot start %1: %2").arg(binary, process_->errorString());
    Stop();
    return false;
  }

  QElapsedTimer elapsed;
  elapsed.start();
  // Polls every 20 ms, reopening the log each round and reading it again from the start, until the
  // port line appears, the process ends, or timeoutMs passes.
  while (elapsed.elapsed() < timeoutMs) {
    QFile file(log);
    if (file.open(QIODevice::ReadOnly)) {
      while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        if (!raw.endsWith('\n')) break;  // the line is still being written
        const QByteArray line = raw.trimmed();
        if (line.startsWith(kPortLinePrefix)) {
          // "k2760-sim: port <pty> root <dir>"
          const QByteArray rest = line.mid(static_cast<qsizetype>(strlen(kPortLinePrefix)));
          // Takes the text up to the first blank: for "k2760-sim: port /dev/pts/3 root /tmp/r",
          // rest is "/dev/pts/3 root /tmp/r" and the port is "/dev/pts/3".
          portPath_ = QString::fromUtf8(rest.left(rest.indexOf(' ')));
          qputenv("K2760_SYSROOT", QFile::encodeName(root_->path()));
          return true;
        }
      }
    }
    // Checked after the log was read, so a port line written just before the simulator exited
    // still counts.
    if (process_->state() == QProcess::NotRunning) {
      error_ = QStringLiteral("%1 ended before it reported its port").arg(binary);
      Stop();
      return false;
    }
    QThread::msleep(20);
  }
  error_ = QStringLiteral("%1 reported no port within %2 ms").arg(binary).arg(timeoutMs);
  Stop();
  return false;
}

void SimulatorProcess::Stop() {
  if (process_) {
    if (process_->state() != QProcess::NotRunning) {
      process_->terminate();
      // terminate asks the simulator to end; one that is still running after 3 s is killed.
      if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
      }
    }
    process_.reset();
  }
  // portPath_ is set only by a successful Start, so a failed Start never unsets a K2760_SYSROOT
  // that someone else set.
  if (root_ && !portPath_.isEmpty() && qEnvironmentVariable("K2760_SYSROOT") == root_->path()) {
    qunsetenv("K2760_SYSROOT");
  }
  root_.reset();
  portPath_.clear();
}

bool SimulatorProcess::IsRunning() const {
  return process_ && process_->state() != QProcess::NotRunning;
}

QString SimulatorProcess::Root() const { return root_ ? root_->path() : QString(); }

QString SimulatorProcess::PortPath() const { return portPath_; }

QString SimulatorProcess::ErrorText() const { return error_; }

}  // namespace k2760
