// One running copy per user: a lock file (k2760.lock) in the program's runtime folder,
// $XDG_RUNTIME_DIR/k2760, where the command socket lives too. Without XDG_RUNTIME_DIR the folder
// is k2760-<uid> in the temporary directory; a folder that is shared there (a symbolic link,
// another owner, group or other permission bits) is refused, since whoever controls it could
// hold the lock or stand in for the socket. A lock left by a crashed copy is taken over.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace k2760 {

class SingleInstance {
 public:
  enum class LockOutcome {
    Acquired,        // this process holds the lock now
    AlreadyRunning,  // a live process of this user holds it
    Failed,          // the folder or the lock file cannot be used: FailureText() says why
  };

  // path empty: DefaultLockPath(), its folder created (0700) and checked by Acquire(). A path
  // given is used as it is.
  explicit SingleInstance(const QString& path = {});
  ~SingleInstance();

  LockOutcome Acquire();
  // One line in English saying why the last Acquire() failed; empty otherwise.
  QString FailureText() const { return failure_; }
  void Release();

  // The runtime folder: $XDG_RUNTIME_DIR/k2760, else <temporary directory>/k2760-<uid>.
  static QString RuntimeDirectory();
  static QString DefaultLockPath();

 private:
  LockOutcome Fail(const QString& text);

  bool preparesFolder_;
  QString path_;
  std::unique_ptr<QLockFile> lock_;
  QString failure_;
};

}  // namespace k2760
