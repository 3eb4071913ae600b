// Starting with the desktop session: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/k2760.desktop (default ~/.config/autostart), which starts the program
// in the tray (`k2760 --tray`). The entry is the only record of the choice: a desktop's own
// session settings may turn it off (Hidden=true, X-GNOME-Autostart-enabled=false) or delete it,
// and the program reads it back as they left it.
#pragma once

#include <QString>
#include <optional>

namespace k2760 {

// The option the entry starts the program with: the window stays in the tray.
inline constexpr const char* kTrayOption = "--tray";

QString AutostartEntryPath();

// The entry that starts `program` (an absolute path) in the tray.
QString AutostartEntryText(const QString& program);

// `argument` as one argument of a desktop entry's Exec key, in the value's own escaping: quoted
// when it holds a blank or a character the key reserves, "%" doubled.
QString DesktopExecArgument(const QString& argument);

// True when the entry exists and no one turned it off.
bool AutostartEnabled(const QString& entryPath);

// Writes the entry (replacing it in one step) or removes it; the reason when that failed.
std::optional<QString> SetAutostart(const QString& entryPath, bool enabled, const QString& program);

}  // namespace k2760
