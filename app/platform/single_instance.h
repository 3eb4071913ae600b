// One running copy per user: a lock file in $XDG_RUNTIME_DIR (else the temporary directory).
// A lock left by a crashed copy is taken over.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace k2760 {

class SingleInstance {
 public:
  // path empty: DefaultLockPath().
  explicit SingleInstance(const QString& path = {});
  ~SingleInstance();

  // True when this process now holds the lock (another running copy: false at once).
  bool Acquire();
  void Release();

  static QString DefaultLockPath();

 private:
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace k2760
