/*
 * Tells whether a D-Bus session bus can be reached, either from its address variable or from the
 * user's bus socket, without starting one.
 */
#include "platform/desktop_bus.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace k2760 {

bool SessionBusReachable() {
  if (!qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty()) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // An unset or relative runtime directory gives no socket to look for.
  if (!QDir::isAbsolutePath(runtime)) return false;
  struct stat info {};
  const QByteArray socket = QFile::encodeName(QDir(runtime).filePath(QStringLiteral("bus")));
  return ::stat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace k2760
