/*
 * Chooses the data directory, creates it and its wav/ folder with owner-only modes, and copies the
 * default sounds in from resources. It also tightens an existing file that others can reach.
 * CreatePrivateDirectory walks up to the first existing ancestor, then creates each missing level
 * from the outside in with mkdir, so this code sets the modes itself.
 */
#include "core/work_directory.h"

#include "core/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace k2760 {
namespace {

// The default sounds are built into the logic library under this resource folder.
constexpr const char* kSoundResourceDir = ":/k2760/wav";

}  // namespace

QString ResolveWorkDirectory(const QString& commandLineWorkDir) {
  // A command-line directory wins over $K2760_HOME, which wins over the XDG path. A relative name
  // is made absolute against the current directory.
  if (!commandLineWorkDir.isEmpty()) return QFileInfo(commandLineWorkDir).absoluteFilePath();
  const QString home = qEnvironmentVariable("K2760_HOME");
  if (!home.isEmpty()) return QFileInfo(home).absoluteFilePath();
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty()) dataHome = QDir::home().filePath(QStringLiteral(".local/share"));
  return QDir(dataHome).filePath(QStringLiteral("k2760"));
}

QStringList DefaultSoundFiles() {
  return {QStringLiteral("Marimba.wav"), QStringLiteral("notify.wav"), QStringLiteral("conn.wav"),
          QStringLiteral("disconn.wav"), QStringLiteral("dial.wav")};
}

bool PrepareWorkDirectory(const QString& dir) {
  const QDir workDir(dir);
  // Creating wav/ also creates dir itself, because every missing parent is made.
  if (!CreatePrivateDirectory(workDir.filePath(QStringLiteral("wav")))) return false;
  for (const QString& name : DefaultSoundFiles()) {
    const QString target = workDir.filePath(QStringLiteral("wav/") + name);
    // An existing file, even one the user replaced, is never overwritten. A failed copy is
    // ignored, and only directory creation decides the result.
    if (QFileInfo::exists(target)) continue;
    const QString source = QString::fromLatin1(kSoundResourceDir) + QLatin1Char('/') + name;
    if (QFile::copy(source, target)) {
      // Copies of resources are read-only; the user may replace them.
      QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
  }
  return true;
}

QString DatabasePath(const QString& workDir) {
  return QDir(workDir).filePath(QString::fromLatin1(Database::kFileName));
}

bool CreatePrivateDirectory(const QString& dir) {
  const QString target = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
  QStringList missing;  // outermost first
  // Example: for /a/b/c where only /a exists, the loop collects /a/b/c, then prepends /a/b, giving
  // creation order /a/b, /a/b/c.
  for (QString path = target; !QFileInfo::exists(path); path = QFileInfo(path).path()) {
    missing.prepend(path);
  }
  for (const QString& path : missing) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), kPrivateDirectoryMode) == 0) {
      // The umask may have taken bits away from the owner too.
      ::chmod(native.constData(), kPrivateDirectoryMode);
    } else if (errno != EEXIST) {  // EEXIST: made meanwhile by someone else, checked below
      return false;
    }
  }
  // If the target already exists as a plain file, the loop made nothing, and this check returns
  // false.
  return QFileInfo(target).isDir();
}

bool RestrictToOwner(const QString& path, const char* what) {
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  // A failed stat (for a missing file) and a file with no group or other bits both return true
  // without a word.
  if (::stat(native.constData(), &info) != 0 || (info.st_mode & kOpenToOthers) == 0) return true;
  const unsigned mode = info.st_mode & kPermissionBits;
  if (::chmod(native.constData(), kPrivateFileMode) != 0) {
    std::fprintf(stderr,
                 "k2760: %s %s is open to other users (mode %04o) and cannot be made private: "
                 "%s\n",
                 what, path.toUtf8().constData(), mode, std::strerror(errno));
    return false;
  }
  std::fprintf(stderr, "k2760: %s %s was open to other users (mode %04o); now %04o\n", what,
               path.toUtf8().constData(), mode, kPrivateFileMode);
  return true;
}

}  // namespace k2760
