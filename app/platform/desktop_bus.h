// Whether this session has a D-Bus session bus to talk to. Asked before connecting: without one,
// the D-Bus library would try to start a bus of its own for the display ("autolaunch"), which a
// program that only wants to show a notification has no business doing.
#pragma once

#include <QString>

namespace k2760 {

// True when DBUS_SESSION_BUS_ADDRESS is set, or the user's bus socket $XDG_RUNTIME_DIR/bus is
// there.
bool SessionBusReachable();

}  // namespace k2760
