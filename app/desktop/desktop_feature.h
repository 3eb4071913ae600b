// The program as a desktop citizen: its one way in. Registers the socket command `open URL`
// (tel: and sms: links, what the desktop entry's URL handlers and a second start hand over),
// offers the window the desktop's notifications beside or instead of the slide-up notifier, and
// adds the Setting window's Desktop page (start in the tray at login, where notices show).
// A click on a desktop notification brings the window up on the notice's page.
#pragma once

#include "core/feature_links.h"
#include "desktop/link_opener.h"
#include "platform/gui/desktop_notifications.h"

namespace k2760 {

class CommandRegistry;
class MainWindowController;
struct AppContext;
struct FeatureHost;

class DesktopFeature final : public DesktopNotices {
 public:
  explicit DesktopFeature(FeatureHost& host);
  ~DesktopFeature() override;

  // DesktopNotices: as NOTICE_STYLE says, when the desktop has a notification service.
  bool Notify(NoticeKind kind, const QString& text) override;
  void Withdraw(NoticeKind kind) override;

 private:
  void ShowWindow();

  AppContext& context_;
  MainWindowController& window_;
  const CommandRegistry& commands_;
  DesktopNotifications notifications_;
  LinkOpener opener_;
};

}  // namespace k2760
