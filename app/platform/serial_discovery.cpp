#include "platform/serial_discovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace k2760 {
namespace {

constexpr const char* kCardProductPrefix = "Tarvo-K2760 Wireless";
constexpr const char* kCardVendorId = "067b";
constexpr const char* kCardProductId = "2760";

QString TtyClassDir(const QString& sysroot) {
  return sysroot + QStringLiteral("/sys/class/tty");
}

QString DeviceDir(const QString& sysroot) {
  return sysroot.isEmpty() ? QStringLiteral("/dev") : sysroot + QStringLiteral("/dev");
}

QString ReadAttribute(const QString& dir, const char* name) {
  QFile file(QDir(dir).filePath(QString::fromLatin1(name)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}

// The USB device directory above a tty's device: the first one, walking up, that holds idVendor.
QString UsbDeviceDir(const QString& ttyEntry, const QString& sysroot) {
  QString dir = QFileInfo(QDir(ttyEntry).filePath(QStringLiteral("device"))).canonicalFilePath();
  if (dir.isEmpty()) return {};  // a virtual terminal: no device behind it
  const QString top = sysroot.isEmpty() ? QStringLiteral("/")
                                        : QFileInfo(sysroot).canonicalFilePath();
  while (!dir.isEmpty()) {
    if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("idVendor")))) return dir;
    if (dir == top || dir == QStringLiteral("/")) break;
    const QString parent = QFileInfo(dir).path();
    if (parent == dir) break;
    dir = parent;
  }
  return {};
}

}  // namespace

QString SystemRootFromEnvironment() {
  QString root = qEnvironmentVariable("K2760_SYSROOT");
  while (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
  return root;
}

std::optional<DiscoveredCard> DiscoverCardPort(const QString& sysroot) {
  const QDir ttyDir(TtyClassDir(sysroot));
  const QStringList names =
      ttyDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    const QString usb = UsbDeviceDir(ttyDir.filePath(name), sysroot);
    if (usb.isEmpty()) continue;
    const QString product = ReadAttribute(usb, "product");
    const bool byName = product.startsWith(QLatin1String(kCardProductPrefix));
    const bool byId =
        ReadAttribute(usb, "idVendor").compare(QLatin1String(kCardVendorId), Qt::CaseInsensitive) == 0 &&
        ReadAttribute(usb, "idProduct").compare(QLatin1String(kCardProductId), Qt::CaseInsensitive) == 0;
    if (byName || byId) return DiscoveredCard{QDir(DeviceDir(sysroot)).filePath(name), product};
  }
  return std::nullopt;
}

QString TtyNameOfPort(const QString& port) {
  const qsizetype slash = port.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? port : port.mid(slash + 1);
}

bool IsPortPresent(const QString& port, const QString& sysroot) {
  const QString name = TtyNameOfPort(port);
  if (name.isEmpty()) return false;
  return QFileInfo::exists(QDir(TtyClassDir(sysroot)).filePath(name));
}

std::function<bool()> PortPresenceCheck(const QString& port, const QString& sysroot) {
  if (IsPortPresent(port, sysroot)) return [port, sysroot] { return IsPortPresent(port, sysroot); };
  const QString devicePath =
      port.contains(QLatin1Char('/')) ? port : QDir(DeviceDir(sysroot)).filePath(port);
  return [devicePath] { return QFileInfo::exists(devicePath); };
}

}  // namespace k2760
