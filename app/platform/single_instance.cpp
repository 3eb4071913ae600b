#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>

namespace k2760 {

SingleInstance::SingleInstance(const QString& path)
    : lock_(std::make_unique<QLockFile>(path.isEmpty() ? DefaultLockPath() : path)) {
  // Held for the whole run: never considered stale while its owner lives; a crashed owner's
  // lock is detected through its process id.
  lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::Acquire() { return lock_->isLocked() || lock_->tryLock(0); }

void SingleInstance::Release() {
  if (lock_->isLocked()) lock_->unlock();
}

QString SingleInstance::DefaultLockPath() {
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty()) dir = QDir::tempPath();
  return QDir(dir).filePath(QStringLiteral("k2760.lock"));
}

}  // namespace k2760
