/*
 * Reads the Desktop page's choices and stores them in two steps, NOTICE_STYLE first and then the
 * autostart entry, stopping at the first failure and returning its reason.
 */
#include "desktop/desktop_preferences.h"

#include "core/app_settings.h"
#include "platform/desktop_autostart.h"

namespace k2760 {

DesktopPreferences LoadDesktopPreferences(const AppSettings& settings,
                                          const QString& autostartPath) {
  // Start in the tray comes from the autostart entry at autostartPath, not from the settings
  // record.
  return {AutostartEnabled(autostartPath), NoticeStyleFromSetting(settings.noticeStyle)};
}

std::optional<QString> StoreDesktopPreferences(AppSettings& settings,
                                               const DesktopPreferences& preferences,
                                               const QString& autostartPath,
                                               const QString& program) {
  const bool english = settings.English();
  const int oldStyle = settings.noticeStyle;
  settings.noticeStyle = static_cast<int>(preferences.notices);
  // The file is written only when the style changed. A failed write puts the old value back so the
  // record still matches the file, and the autostart entry is then left untouched.
  if (settings.noticeStyle != oldStyle && !SaveSetting(settings, QStringLiteral("NOTICE_STYLE"))) {
    settings.noticeStyle = oldStyle;
    return (english ? QStringLiteral("The settings file %1 cannot be written.")
                    : QStringLiteral("无法写入设置文件 %1。"))
        .arg(settings.settingsFile);
  }
  if (AutostartEnabled(autostartPath) == preferences.startInTray) return std::nullopt;
  if (const std::optional<QString> problem =
          SetAutostart(autostartPath, preferences.startInTray, program)) {
    return (english ? QStringLiteral("The login start cannot be changed: %1")
                    : QStringLiteral("无法更改登录时启动: %1"))
        .arg(*problem);
  }
  return std::nullopt;
}

}  // namespace k2760
