/*
 * Checks that a card's second, channel tty is told apart from its modem tty by the USB interface
 * number, not by tty name order. InterfaceSysfs builds a throwaway sysfs tree in a temporary
 * directory. Each test adds USB devices with AddDevice, hangs ttys under their interfaces with
 * AddTty, runs DiscoverCardPort on the root, and then passes the port it returned to
 * DiscoverChannelPort. Expected ports are paths under the tree's own dev folder, so discovery is
 * expected to map a tty name to root/dev/<name>.
 */
#include "platform/serial_discovery.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace k2760 {
namespace {

// A sysfs tree with USB devices of several interfaces, each tty under its interface the way a
// USB serial driver puts it (interface/port/tty), or right under it as an ACM tty is.
class InterfaceSysfs {
 public:
  // Both folders exist from the start, so a tree with no ttys is still a usable root.
  InterfaceSysfs() {
    QDir().mkpath(Path("sys/class/tty"));
    QDir().mkpath(Path("dev"));
  }
  QString Root() const { return dir_.path(); }
  QString Path(const QString& relative) const { return dir_.filePath(relative); }

  // Writes the id files one level above the interfaces, so AddTty must name the same usbDevice for
  // its tty to belong to this device.
  void AddDevice(const QString& usbDevice, const QString& vendor, const QString& product) {
    const QString usb = UsbPath(usbDevice);
    QDir().mkpath(Path(usb));
    Write(usb + "/idVendor", vendor);
    Write(usb + "/idProduct", product);
  }
  void AddTty(const QString& name, const QString& usbDevice, int interface, const char* number, bool acm = false) {
    // Interface folders are named <device>:1.<interface>; for example, device 1-2 with interface 1
    // gives 1-2:1.1.
    const QString interfaceDir = UsbPath(usbDevice) + "/" + usbDevice + ":1." + QString::number(interface);
    // An ACM tty sits directly in the interface folder, while other ttys get a port folder named
    // after the tty in between.
    const QString deviceDir = acm ? interfaceDir : interfaceDir + "/" + name;
    const QString ttyNode = deviceDir + "/tty/" + name;
    QDir().mkpath(Path(ttyNode));
    // A null number leaves bInterfaceNumber unwritten.
    if (number) Write(interfaceDir + "/bInterfaceNumber", QString::fromLatin1(number));
    // The tty's device link points at the port folder, or at the interface for ACM, and the
    // class/tty entry links to the tty node.
    QFile::link(Path(deviceDir), Path(ttyNode + "/device"));
    QFile::link(Path(ttyNode), Path("sys/class/tty/" + name));
  }

 private:
  static QString UsbPath(const QString& usbDevice) { return "sys/devices/pci0000:00/usb1/" + usbDevice; }
  void Write(const QString& relative, const QString& text) {
    QFile file(Path(relative));
    // A failed open writes nothing and is not reported.
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8() + "\n");
  }
  QTemporaryDir dir_;
};

TEST(SerialDiscoveryChannel, InterfaceNumbersTellTheTtysApartNotTheirNames) {
  struct Case {
    const char* name;
    const char* modem;    // tty on interface 00
    const char* channel;  // tty on interface 01
    bool acm;
  };
  // In the first and third cases the channel sorts first as text (ttyUSB10 before ttyUSB9,
  // ttyACM10 before ttyACM2), and each channel is also added before its modem, so neither name
  // order nor creation order would give the right answer.
  const Case cases[] = {
      {"channel sorts first", "ttyUSB9", "ttyUSB10", false},
      {"modem sorts first", "ttyUSB10", "ttyUSB11", false},
      {"acm ttys", "ttyACM2", "ttyACM10", true},
  };
  for (const Case& c : cases) {
    InterfaceSysfs sysfs;
    // Device 1-1 has its own interface 01 tty, so the channel lookup must stay within the card's
    // own USB device.
    sysfs.AddDevice("1-1", "0403", "6001");  // another USB serial device, its interface 01 too
    sysfs.AddTty("ttyUSB0", "1-1", 0, "00");
    sysfs.AddTty("ttyUSB1", "1-1", 1, "01");
    sysfs.AddDevice("1-2", "067b", "2760");
    sysfs.AddTty(c.channel, "1-2", 1, "01", c.acm);
    sysfs.AddTty(c.modem, "1-2", 0, "00", c.acm);
    const std::optional<DiscoveredCard> card = DiscoverCardPort(sysfs.Root());
    ASSERT_TRUE(card) << c.name;
    EXPECT_EQ(card->port, sysfs.Path("dev/" + QString::fromLatin1(c.modem))) << c.name;
    EXPECT_EQ(DiscoverChannelPort(card->port, sysfs.Root()), sysfs.Path("dev/" + QString::fromLatin1(c.channel)))
        << c.name;
  }
}

// The card's device has only interface 00; the interface 01 tty of another matching device must
// not be taken as its channel.
TEST(SerialDiscoveryChannel, NoChannelWithoutInterfaceOneOfTheSameDevice) {
  InterfaceSysfs sysfs;
  sysfs.AddDevice("1-1", "067b", "2760");
  sysfs.AddTty("ttyUSB0", "1-1", 0, "00");
  sysfs.AddDevice("1-2", "067b", "2760");  // a second card's channel is not this card's
  sysfs.AddTty("ttyUSB1", "1-2", 1, "01");
  EXPECT_EQ(DiscoverCardPort(sysfs.Root())->port, sysfs.Path("dev/ttyUSB0"));
  EXPECT_FALSE(DiscoverChannelPort(sysfs.Path("dev/ttyUSB0"), sysfs.Root()));
  // A port with no sysfs entry gets no channel.
  EXPECT_FALSE(DiscoverChannelPort(QStringLiteral("/dev/pts/7"), sysfs.Root()));  // a pty named with --port
}

// Runs against the shared simulated card tree, whose modem and channel ttys are ttyK2760 and
// ttyK2760s.
TEST(SerialDiscoveryChannel, FindsBothTtysOfTheSimulatedCard) {
  testing::SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  const std::optional<DiscoveredCard> found = DiscoverCardPort(card.Root());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->port, card.Root() + "/dev/ttyK2760");
  EXPECT_EQ(DiscoverChannelPort(found->port, card.Root()), card.Root() + "/dev/ttyK2760s");
}

}  // namespace
}  // namespace k2760
