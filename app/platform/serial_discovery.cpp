/*
 * Finds the card's tty ports by walking sysfs, under a test root when one is given. PlaceOfTty
 * places each tty in the USB tree. DiscoverCardPort returns the first, in name order, on a card
 * device whose interface is the modem's or unknown, and DiscoverChannelPort looks on the same USB
 * device for interface 1. Port paths are the tty name under the root's /dev.
 */
#include "platform/serial_discovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace k2760 {
namespace {

constexpr const char* kCardProductPrefix = "Tarvo-K2760 Wireless";
constexpr const char* kCardVendorId = "067b";
constexpr const char* kCardProductId = "2760";

// An empty root gives the live /sys/class/tty.
QString TtyClassDir(const QString& sysroot) {
  return sysroot + QStringLiteral("/sys/class/tty");
}

QString DeviceDir(const QString& sysroot) {
  return sysroot.isEmpty() ? QStringLiteral("/dev") : sysroot + QStringLiteral("/dev");
}

QString ReadAttribute(const QString& dir, const char* name) {
  QFile file(QDir(dir).filePath(QString::fromLatin1(name)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // A missing or unreadable attribute reads as an empty string, which matches no id and no prefix.
  return QString::fromUtf8(file.readAll()).trimmed();
}

// The modem port and the device channel are interfaces 0 and 1 of the card's USB device.
constexpr int kModemInterface = 0;
constexpr int kChannelInterface = 1;
constexpr int kNoInterface = -1;

// Where a tty hangs in the USB tree: its interface number and its USB device directory (the
// first directory, walking up from the tty's device, holding idVendor). A USB serial driver
// puts a port directory between the interface and the tty; an ACM tty hangs off the interface.
struct TtyPlace {
  QString usbDevice;  // empty: not on USB (a virtual terminal, a platform serial port)
  int interface = kNoInterface;
};

TtyPlace PlaceOfTty(const QString& ttyEntry, const QString& sysroot) {
  // "device" is a symlink into the device tree; canonicalFilePath resolves it and gives an empty
  // string when it does not exist.
  QString dir = QFileInfo(QDir(ttyEntry).filePath(QStringLiteral("device"))).canonicalFilePath();
  if (dir.isEmpty()) return {};  // a virtual terminal: no device behind it
  // The walk stops at the root's canonical path, so it stays inside a test tree; a root that does
  // not exist gives an empty top, and the walk ends at "/".
  const QString top = sysroot.isEmpty() ? QStringLiteral("/")
                                        : QFileInfo(sysroot).canonicalFilePath();
  TtyPlace place;
  while (!dir.isEmpty()) {
    // The interface kept is the nearest one above the tty; bInterfaceNumber is hex text, e.g. "01"
    // gives 1.
    if (place.interface == kNoInterface) {
      bool ok = false;
      const int number = ReadAttribute(dir, "bInterfaceNumber").toInt(&ok, 16);
      if (ok) place.interface = number;
    }
    if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("idVendor")))) {
      place.usbDevice = dir;
      return place;
    }
    if (dir == top || dir == QStringLiteral("/")) break;
    const QString parent = QFileInfo(dir).path();
    // Also stops on a path whose parent is itself.
    if (parent == dir) break;
    dir = parent;
  }
  // No USB device found: an empty place, whatever interface was seen.
  return {};
}

bool IsCardDevice(const QString& usb) {
  // Either the product name or the vendor and product ids identify the card; ids compare
  // case-insensitively, so "067B" matches too.
  const bool byName = ReadAttribute(usb, "product").startsWith(QLatin1String(kCardProductPrefix));
  const bool byId =
      ReadAttribute(usb, "idVendor").compare(QLatin1String(kCardVendorId), Qt::CaseInsensitive) == 0 &&
      ReadAttribute(usb, "idProduct").compare(QLatin1String(kCardProductId), Qt::CaseInsensitive) == 0;
  return byName || byId;
}

QStringList TtyNames(const QString& sysroot) {
  // QDir::System also lists entries that are neither plain files nor directories.
  return QDir(TtyClassDir(sysroot))
      .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString PortOfTty(const QString& name, const QString& sysroot) {
  return QDir(DeviceDir(sysroot)).filePath(name);
}

}  // namespace

QString SystemRootFromEnvironment() {
  // Trailing slashes are dropped, but a lone "/" is kept: "/tmp/root//" gives "/tmp/root".
  QString root = qEnvironmentVariable("K2760_SYSROOT");
  while (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
  return root;
}

std::optional<DiscoveredCard> DiscoverCardPort(const QString& sysroot) {
  const QDir ttyDir(TtyClassDir(sysroot));
  for (const QString& name : TtyNames(sysroot)) {
    const TtyPlace place = PlaceOfTty(ttyDir.filePath(name), sysroot);
    if (place.usbDevice.isEmpty() || !IsCardDevice(place.usbDevice)) continue;
    // A tty with no interface number above it stays a candidate.
    if (place.interface != kModemInterface && place.interface != kNoInterface) continue;
    return DiscoveredCard{PortOfTty(name, sysroot), ReadAttribute(place.usbDevice, "product")};
  }
  return std::nullopt;
}

std::optional<QString> DiscoverChannelPort(const QString& modemPort, const QString& sysroot) {
  const QDir ttyDir(TtyClassDir(sysroot));
  const QString modemName = TtyNameOfPort(modemPort);
  // The modem must still be listed in sysfs, otherwise nothing is found.
  if (modemName.isEmpty() || !QFileInfo::exists(ttyDir.filePath(modemName))) return std::nullopt;
  const TtyPlace modem = PlaceOfTty(ttyDir.filePath(modemName), sysroot);
  if (modem.usbDevice.isEmpty()) return std::nullopt;
  for (const QString& name : TtyNames(sysroot)) {
    const TtyPlace place = PlaceOfTty(ttyDir.filePath(name), sysroot);
    if (place.usbDevice == modem.usbDevice && place.interface == kChannelInterface)
      return PortOfTty(name, sysroot);
  }
  return std::nullopt;
}

// "/dev/ttyUSB0" gives "ttyUSB0", a bare name is returned as it is, and a trailing slash gives an
// empty name.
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
  // A port known to sysfs is checked there again each time; otherwise the check tests the device
  // node: the port as given when it holds a slash, else the name under the root's /dev.
  if (IsPortPresent(port, sysroot)) return [port, sysroot] { return IsPortPresent(port, sysroot); };
  const QString devicePath =
      port.contains(QLatin1Char('/')) ? port : QDir(DeviceDir(sysroot)).filePath(port);
  return [devicePath] { return QFileInfo::exists(devicePath); };
}

}  // namespace k2760
