/*
 * Wires the desktop pieces together at construction. It registers `open` through a LinkOpener,
 * installs itself as the window's DesktopNotices, sends clicks on desktop notifications back to
 * the window, and adds a Desktop settings page. The destructor clears the window's pointer so the
 * window is not left holding this object.
 */
#include "desktop/desktop_feature.h"

#include "core/app_context.h"
#include "core/command_registry.h"
#include "core/feature_host.h"
#include "core/main_window_controller.h"
#include "desktop/desktop_commands.h"
#include "desktop/desktop_notices.h"
#include "desktop/pages/desktop_settings_page.h"

namespace k2760 {

DesktopFeature::DesktopFeature(FeatureHost& host)
    : context_(host.context),
      window_(host.window),
      commands_(host.commands),
      opener_(host.context, host.links, host.window, [this] { ShowWindow(); }) {
  RegisterDesktopCommands(host.commands, opener_);
  window_.SetDesktopNotices(this);
  QObject::connect(&notifications_, &DesktopNotifications::activated, &notifications_,
                   [this](int tag) {
                     ShowWindow();
                     // Each notification's tag is its NoticeKind as an int, so the click converts
                     // it back to choose the notice's page.
                     window_.OnNoticeClicked(static_cast<NoticeKind>(tag));
                   });
  AppContext& context = host.context;
  DesktopNotifications& notifications = notifications_;
  host.links.settingsPages.push_back(
      {{"Desktop", "桌面"}, [&context, &notifications](QWidget* parent) {
         return new DesktopSettingsPage(context, notifications, parent);
       }});
}

DesktopFeature::~DesktopFeature() { window_.SetDesktopNotices(nullptr); }

bool DesktopFeature::Notify(NoticeKind kind, const QString& text) {
  const NoticeRoute route = RouteNotice(NoticeStyleFromSetting(context_.settings.noticeStyle),
                                        notifications_.Available());
  // The desktop notice is shown only when the route allows it. The return value tells the caller
  // whether its own notifier should show as well.
  if (route.desktop) {
    const DesktopNoticeText shown = NoticeTextFor(kind, text, context_.settings.English());
    notifications_.Show(static_cast<int>(kind), shown.summary, shown.body, NoticeCategory(kind));
  }
  return route.own;
}

void DesktopFeature::Withdraw(NoticeKind kind) { notifications_.Withdraw(static_cast<int>(kind)); }

void DesktopFeature::ShowWindow() {
  // The window's own `show` (registered by the program) restores it from the tray and raises it.
  if (const CommandEntry* show = commands_.Find(QString::fromLatin1(kShowUsage.name))) {
    show->handler({}, [](const CommandReply&) {});
  } else {
    window_.RestoreFromTray();
  }
}

}  // namespace k2760
