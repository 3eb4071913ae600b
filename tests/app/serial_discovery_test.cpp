/*
 * Tests how the card's serial port is found in a sysfs tree and how its presence is tracked
 * afterwards. FakeSysfs builds, in a temporary directory, USB serial ttys with ids and optional
 * product text, plus virtual terminals and platform serial ports with no USB device above them.
 * DiscoverCardPort is expected to pick the card by product text or USB ids, skip other ttys and
 * take the first match in name order. IsPortPresent and PortPresenceCheck are expected to follow
 * the class/tty listing, or the device file itself for a port outside sysfs.
 */
#include "platform/serial_discovery.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace k2760 {
namespace {

// Builds sysfs trees shaped like the kernel's: /sys/class/tty/<name> links into
// /sys/devices/..., whose "device" link points at the USB interface below the USB device.
class FakeSysfs {
 public:
  FakeSysfs() { QDir().mkpath(Path("sys/class/tty")); QDir().mkpath(Path("dev")); }

  QString Root() const { return dir_.path(); }
  QString Path(const QString& relative) const { return dir_.filePath(relative); }

  void AddUsbSerial(const QString& name, const QString& usbDevice, const QString& vendor,
                    const QString& product, const QString& productText) {
    // Each device gets a single interface, :1.0, with the tty in a port folder below it.
    const QString usb = "sys/devices/pci0000:00/usb1/" + usbDevice;
    const QString interface = usb + "/" + usbDevice + ":1.0";
    const QString ttyNode = interface + "/" + name + "/tty/" + name;
    QDir().mkpath(Path(ttyNode));
    Write(usb + "/idVendor", vendor);
    Write(usb + "/idProduct", product);
    // A null productText leaves the product file out, which the case with no product text relies
    // on.
    if (!productText.isNull()) Write(usb + "/product", productText);
    QFile::link(Path(interface + "/" + name), Path(ttyNode + "/device"));
    QFile::link(Path(ttyNode), Path("sys/class/tty/" + name));
    // An empty file under dev makes the port exist as a file.
    Write("dev/" + name, QString());
  }

  // A virtual terminal has no device link, unlike the USB and platform ttys.
  void AddVirtualTerminal(const QString& name) {
    QDir().mkpath(Path("sys/devices/virtual/tty/" + name));
    QFile::link(Path("sys/devices/virtual/tty/" + name), Path("sys/class/tty/" + name));
  }

  void AddPlatformSerial(const QString& name) {
    const QString node = "sys/devices/platform/serial8250/tty/" + name;
    QDir().mkpath(Path(node));
    // The device link points at a platform device, which has no idVendor or idProduct files.
    QFile::link(Path("sys/devices/platform/serial8250"), Path(node + "/device"));
    QFile::link(Path(node), Path("sys/class/tty/" + name));
  }

  // Only the class/tty entry goes; the device folders and the dev file stay, so a presence check
  // that still reports the port would be reading something other than the listing.
  void Remove(const QString& name) { QFile::remove(Path("sys/class/tty/" + name)); }

 private:
  void Write(const QString& relative, const QString& text) {
    QFile file(Path(relative));
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8() + "\n");
  }

  QTemporaryDir dir_;
};

TEST(SerialDiscovery, FindsTheCardByProductTextOrUsbId) {
  struct Case {
    const char* vendor;
    const char* product;
    const char* productText;
    bool isCard;
  };
  // Product text matches when it begins with the full expected text, case-sensitive: a suffix
  // still matches, but a cut or lower-cased text does not. The id pair matches with either letter
  // case of the hex digits, with or without product text.
  const Case cases[] = {
      {"067b", "2760", "Tarvo-K2760 Wireless modem", true},
      {"1234", "5678", "Tarvo-K2760 Wireless Data Card v2", true},  // any suffix
      {"067b", "2760", nullptr, true},                              // no product text
      {"067B", "2760", "USB-Serial Controller", true},
      {"067b", "2303", "USB-Serial Controller", false},
      {"1234", "5678", "Tarvo-K2760 Wirel", false},
      {"1234", "5678", "tarvo-k2760 wireless modem", false},
  };
  for (const Case& c : cases) {
    FakeSysfs sysfs;
    // A virtual terminal listed next to the card must not be taken for it.
    sysfs.AddVirtualTerminal("tty0");
    sysfs.AddUsbSerial("ttyUSB0", "1-1", c.vendor, c.product,
                       c.productText ? QString::fromLatin1(c.productText) : QString());
    const std::optional<DiscoveredCard> found = DiscoverCardPort(sysfs.Root());
    ASSERT_EQ(found.has_value(), c.isCard) << c.vendor << ":" << c.product;
    if (found) {
      EXPECT_EQ(found->port, sysfs.Path("dev/ttyUSB0"));
      // productName is the product file's text, or empty when the file is missing.
      EXPECT_EQ(found->productName, c.productText ? QString::fromLatin1(c.productText) : QString());
    }
  }
}

// ttyUSB2 is added before ttyUSB1, so the result shows name order, not creation order. The serial
// adapter with other ids is skipped.
TEST(SerialDiscovery, SkipsOtherPortsAndTakesTheFirstCardInNameOrder) {
  FakeSysfs sysfs;
  sysfs.AddVirtualTerminal("tty1");
  sysfs.AddPlatformSerial("ttyS0");
  sysfs.AddUsbSerial("ttyUSB0", "1-1", "0403", "6001", "FT232R USB UART");
  sysfs.AddUsbSerial("ttyUSB2", "1-3", "067b", "2760", "Tarvo-K2760 Wireless modem");
  sysfs.AddUsbSerial("ttyUSB1", "1-2", "067b", "2760", "Tarvo-K2760 Wireless modem");
  const std::optional<DiscoveredCard> found = DiscoverCardPort(sysfs.Root());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->port, sysfs.Path("dev/ttyUSB1"));
}

TEST(SerialDiscovery, NothingFoundWithoutACard) {
  FakeSysfs sysfs;
  sysfs.AddVirtualTerminal("tty0");
  sysfs.AddPlatformSerial("ttyS0");
  EXPECT_FALSE(DiscoverCardPort(sysfs.Root()));
  // A directory with no sys/class/tty at all is expected to give no card.
  QTemporaryDir empty;
  EXPECT_FALSE(DiscoverCardPort(empty.path()));
}

TEST(SerialDiscovery, PresenceFollowsTheSysfsListing) {
  FakeSysfs sysfs;
  sysfs.AddUsbSerial("ttyUSB0", "1-1", "067b", "2760", "Tarvo-K2760 Wireless modem");
  const QString port = sysfs.Path("dev/ttyUSB0");
  EXPECT_TRUE(IsPortPresent(port, sysfs.Root()));
  // A bare tty name works as well as a full path, matching is case-sensitive, and an empty port is
  // not present.
  EXPECT_TRUE(IsPortPresent(QStringLiteral("ttyUSB0"), sysfs.Root()));
  EXPECT_FALSE(IsPortPresent(QStringLiteral("TTYUSB0"), sysfs.Root()));
  EXPECT_FALSE(IsPortPresent(QString(), sysfs.Root()));

  // The check is built once and asked later, so it is expected to read the listing at each call
  // rather than at creation.
  const std::function<bool()> present = PortPresenceCheck(port, sysfs.Root());
  EXPECT_TRUE(present());
  sysfs.Remove("ttyUSB0");
  EXPECT_FALSE(present());
  EXPECT_FALSE(IsPortPresent(port, sysfs.Root()));
}

TEST(SerialDiscovery, PortOutsideSysfsIsPresentWhileItsDeviceFileExists) {
  FakeSysfs sysfs;
  QTemporaryDir devices;
  // The pty file lies outside the sysfs root, so only the file itself can tell whether the port is
  // there.
  const QString pty = devices.filePath(QStringLiteral("7"));
  {
    QFile file(pty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const std::function<bool()> present = PortPresenceCheck(pty, sysfs.Root());
  EXPECT_TRUE(present());
  QFile::remove(pty);
  EXPECT_FALSE(present());
}

// Any directory part is stripped, and a bare name comes back as it is.
TEST(SerialDiscovery, TtyNameOfPort) {
  EXPECT_EQ(TtyNameOfPort(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("ttyUSB0"));
  EXPECT_EQ(TtyNameOfPort(QStringLiteral("ttyACM1")), QStringLiteral("ttyACM1"));
}

}  // namespace
}  // namespace k2760
