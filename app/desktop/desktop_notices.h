// What the desktop's notifications show for the window's notices, and where each goes: the
// program's own slide-up notifier, the desktop's notification service, or both, as the user chose
// (NOTICE_STYLE). Without a notification service on the desktop the program's own notifier shows
// every notice, whatever the choice. Pure logic; the D-Bus side is
// platform/gui/desktop_notifications.
#pragma once

#include <QString>

#include "core/feature_links.h"

namespace k2760 {

// NOTICE_STYLE's values.
enum class NoticeStyle : int { kOwn = 0, kDesktop = 1, kBoth = 2 };
// Beside, as the program's own notifier always was, until the user chooses otherwise.
inline constexpr NoticeStyle kDefaultNoticeStyle = NoticeStyle::kBoth;

// The stored value as a style; anything else is the default.
NoticeStyle NoticeStyleFromSetting(int value);

struct NoticeRoute {
  bool own = true;       // the slide-up notifier
  bool desktop = false;  // the desktop's notification service
};
NoticeRoute RouteNotice(NoticeStyle style, bool desktopAvailable);

struct DesktopNoticeText {
  QString summary;
  QString body;
};
// A notifier text ("Recv a New Sms!\r\n From :10086") as a notification: its first line is the
// summary, the other lines (trimmed) the body; a one-line text goes under the kind's title.
DesktopNoticeText NoticeTextFor(NoticeKind kind, const QString& text, bool english);

// The freedesktop category of the kind ("im.received"; empty when none fits).
QString NoticeCategory(NoticeKind kind);

}  // namespace k2760
