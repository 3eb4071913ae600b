#include "platform/single_instance.h"

#include "core/work_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace k2760 {
namespace {

constexpr const char* kLockFileName = "k2760.lock";
constexpr const char* kRuntimeFolderName = "k2760";

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString ModeText(unsigned mode) {
  return QString::number(mode & kPermissionBits, 8).rightJustified(4, QLatin1Char('0'));
}

// Empty when dir is a real folder (not a symbolic link) of this user that nobody else may use;
// otherwise why not.
QString PrivateFolderProblem(const QString& dir) {
  struct stat info {};
  if (::lstat(QFile::encodeName(dir).constData(), &info) != 0) {
    return QStringLiteral("cannot examine the folder %1: %2").arg(dir, ErrnoText(errno));
  }
  if (!S_ISDIR(info.st_mode)) {
    return QStringLiteral("%1 is not a folder (a symbolic link or another kind of file)").arg(dir);
  }
  if (info.st_uid != ::geteuid()) {
    return QStringLiteral("the folder %1 belongs to another user (uid %2)")
        .arg(dir)
        .arg(info.st_uid);
  }
  if ((info.st_mode & kOpenToOthers) != 0) {
    return QStringLiteral("the folder %1 is open to other users (mode %2); it must be %3")
        .arg(dir, ModeText(info.st_mode), ModeText(kPrivateDirectoryMode));
  }
  return {};
}

// Creates the folder (its parent must exist) or checks the one that is there. Empty on success,
// otherwise why not.
QString PrepareRuntimeFolder(const QString& dir) {
  const QByteArray native = QFile::encodeName(dir);
  if (::mkdir(native.constData(), kPrivateDirectoryMode) == 0) {
    // The umask may have taken bits away from the owner too.
    ::chmod(native.constData(), kPrivateDirectoryMode);
  } else if (errno != EEXIST) {
    return QStringLiteral("cannot create the folder %1: %2").arg(dir, ErrnoText(errno));
  }
  return PrivateFolderProblem(dir);
}

}  // namespace

SingleInstance::SingleInstance(const QString& path)
    : preparesFolder_(path.isEmpty()),
      path_(path.isEmpty() ? DefaultLockPath() : path),
      lock_(std::make_unique<QLockFile>(path_)) {
  // Held for the whole run: never considered stale while its owner lives; a crashed owner's
  // lock is detected through its process id.
  lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() { Release(); }

SingleInstance::LockOutcome SingleInstance::Acquire() {
  failure_.clear();
  if (lock_->isLocked()) return LockOutcome::Acquired;
  if (preparesFolder_) {
    const QString problem = PrepareRuntimeFolder(QFileInfo(path_).path());
    if (!problem.isEmpty()) return Fail(problem);
  }
  if (const QFileInfo lockInfo(path_); lockInfo.exists() && !lockInfo.isFile()) {
    return Fail(QStringLiteral("cannot create the lock file %1: something else has its name")
                    .arg(path_));
  }
  // A lock file that names no owner (cut short by a full disk, say) never turns stale. Removing
  // it fails while a live process holds it (it keeps the file locked), so only a dead one's goes.
  if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) {
    qint64 pid = 0;
    QString host, application;
    if (!lock_->getLockInfo(&pid, &host, &application) && lock_->removeStaleLockFile()) {
      lock_->tryLock(0);
    }
  }
  if (lock_->isLocked()) return LockOutcome::Acquired;
  switch (lock_->error()) {
    case QLockFile::LockFailedError:
      return LockOutcome::AlreadyRunning;
    case QLockFile::PermissionError:
      return Fail(QStringLiteral("cannot create the lock file %1: permission denied").arg(path_));
    default:
      return Fail(QStringLiteral("cannot create the lock file %1").arg(path_));
  }
}

SingleInstance::LockOutcome SingleInstance::Fail(const QString& text) {
  failure_ = text;
  return LockOutcome::Failed;
}

void SingleInstance::Release() {
  if (lock_->isLocked()) lock_->unlock();
}

QString SingleInstance::RuntimeDirectory() {
  // A relative value is no runtime directory (it would depend on where the program starts).
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
    return QDir(runtime).filePath(QString::fromLatin1(kRuntimeFolderName));
  }
  return QDir(QDir::tempPath())
      .filePath(QStringLiteral("%1-%2").arg(QLatin1String(kRuntimeFolderName)).arg(::geteuid()));
}

QString SingleInstance::DefaultLockPath() {
  return QDir(RuntimeDirectory()).filePath(QString::fromLatin1(kLockFileName));
}

}  // namespace k2760
