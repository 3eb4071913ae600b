// Finds the card's serial port in sysfs and tells whether it is still plugged in.
//
// A tty entry /sys/class/tty/<name> belongs to the card when, walking up from the directory its
// "device" link resolves to, the first directory holding "idVendor" has a "product" beginning
// "Tarvo-K2760 Wireless" or the USB id 067b:2760. The card's port is then /dev/<name>.
// The card shows two ttys, told apart by the USB interface they hang off (bInterfaceNumber of
// the first directory above "device" that has one): interface 00 is the modem port, 01 the
// device channel that carries the card's reports while a data call holds the modem port. Names
// never tell them apart: ttyUSB10 sorts before ttyUSB9.
// Under $K2760_SYSROOT (the simulated card's root) both trees live below that directory.
#pragma once

#include "core/app_settings.h"

#include <QString>

#include <functional>
#include <optional>

namespace k2760 {

// $K2760_SYSROOT, or empty for the real system root.
QString SystemRootFromEnvironment();

// The modem tty of the first card in name order under <sysroot>/sys/class/tty (its device
// channel is never taken for it; a tty without an interface number counts as a modem port);
// nullopt when none.
std::optional<DiscoveredCard> DiscoverCardPort(const QString& sysroot);

// The device channel of the card whose modem port is `modemPort` (a /dev path or a tty name):
// the tty on interface 01 of the same USB device. Nullopt when sysfs does not list the port (a
// pseudo-terminal named with --port) or the device has no such tty.
std::optional<QString> DiscoverChannelPort(const QString& modemPort, const QString& sysroot);

// The tty name a port stands for: the last path component ("/dev/ttyUSB0" -> "ttyUSB0").
QString TtyNameOfPort(const QString& port);

// True while <sysroot>/sys/class/tty lists the port's tty (exact, case-sensitive name).
bool IsPortPresent(const QString& port, const QString& sysroot);

// The presence check of the running program: IsPortPresent when sysfs listed the port's tty at
// the time of this call; otherwise (a pseudo-terminal named with --port, which sysfs never
// lists) whether the port's device file still exists.
std::function<bool()> PortPresenceCheck(const QString& port, const QString& sysroot);

}  // namespace k2760
