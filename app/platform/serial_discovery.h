// Finds the card's serial port in sysfs and tells whether it is still plugged in.
//
// A tty entry /sys/class/tty/<name> belongs to the card when, walking up from the directory its
// "device" link resolves to, the first directory holding "idVendor" has a "product" beginning
// "Tarvo-K2760 Wireless" or the USB id 067b:2760. The card's port is then /dev/<name>.
// Under $K2760_SYSROOT (the simulated card's root) both trees live below that directory.
#pragma once

#include "core/app_settings.h"

#include <QString>

#include <functional>
#include <optional>

namespace k2760 {

// $K2760_SYSROOT, or empty for the real system root.
QString SystemRootFromEnvironment();

// The first card tty in name order under <sysroot>/sys/class/tty; nullopt when none.
std::optional<DiscoveredCard> DiscoverCardPort(const QString& sysroot);

// The tty name a port stands for: the last path component ("/dev/ttyUSB0" -> "ttyUSB0").
QString TtyNameOfPort(const QString& port);

// True while <sysroot>/sys/class/tty lists the port's tty (exact, case-sensitive name).
bool IsPortPresent(const QString& port, const QString& sysroot);

// The presence check of the running program: IsPortPresent when sysfs listed the port's tty at
// the time of this call; otherwise (a pseudo-terminal named with --port, which sysfs never
// lists) whether the port's device file still exists.
std::function<bool()> PortPresenceCheck(const QString& port, const QString& sysroot);

}  // namespace k2760
