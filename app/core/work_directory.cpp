#include "core/work_directory.h"

#include "core/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace k2760 {
namespace {

// The default sounds are built into the logic library under this resource folder.
constexpr const char* kSoundResourceDir = ":/k2760/wav";

}  // namespace

QString ResolveWorkDirectory(const QString& commandLineWorkDir) {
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
  if (!QDir().mkpath(workDir.filePath(QStringLiteral("wav")))) return false;
  for (const QString& name : DefaultSoundFiles()) {
    const QString target = workDir.filePath(QStringLiteral("wav/") + name);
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

}  // namespace k2760
