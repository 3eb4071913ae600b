// Opens a checked desktop link: a tel: link shows the call page with the number in its field,
// not dialled; an sms: link puts the number and text into the composer and shows it, not sent.
// The socket's `open` and a first start with a link both come here. A link that arrives while
// the program is still starting (the card's clock not yet known, the page buttons still off)
// waits and opens once the window is ready, so start-up's own first page does not cover it.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "core/command_registry.h"
#include "desktop/desktop_url.h"

namespace k2760 {

class MainWindowController;
struct AppContext;
struct FeatureLinks;

class LinkOpener : public QObject {
  Q_OBJECT

 public:
  // `showWindow` brings the main window to the front (out of the tray too).
  LinkOpener(const AppContext& context, const FeatureLinks& links, MainWindowController& window,
             std::function<void()> showWindow, QObject* parent = nullptr);

  // Checks the link and opens it (or keeps it for the window's readiness). The reply says what
  // was opened, or why nothing was: status kCommandRefused with the reason as its error line.
  CommandReply Open(const QString& url);

 private:
  // The refusal when no feature can take the link's kind; nullopt when one can.
  std::optional<CommandReply> Unavailable(const DesktopLink& link) const;
  void Show(const DesktopLink& link);
  QString Text(const char* english, const char* chinese) const;

  const AppContext& context_;
  const FeatureLinks& links_;
  MainWindowController& window_;
  std::function<void()> showWindow_;
  std::optional<DesktopLink> waiting_;  // the latest link that came before the window was ready
};

}  // namespace k2760
