// The Desktop page's two choices: start in the tray at login (the XDG autostart entry) and where
// the window's notices show (NOTICE_STYLE). Read and stored here so the page only shows them.
#pragma once

#include <QString>
#include <optional>

#include "desktop/desktop_notices.h"

namespace k2760 {

struct AppSettings;

struct DesktopPreferences {
  bool startInTray = false;
  NoticeStyle notices = kDefaultNoticeStyle;
};

DesktopPreferences LoadDesktopPreferences(const AppSettings& settings,
                                          const QString& autostartPath);

// Saves NOTICE_STYLE and writes or removes the autostart entry that starts `program`. On a
// failure the record keeps its old style and the reason comes back in the language in force.
std::optional<QString> StoreDesktopPreferences(AppSettings& settings,
                                               const DesktopPreferences& preferences,
                                               const QString& autostartPath,
                                               const QString& program);

}  // namespace k2760
