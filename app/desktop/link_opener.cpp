/*
 * Turns a desktop link into a page. Open parses the link and refuses it when parsing fails or no
 * feature can take its kind. Otherwise it shows the page at once or, while the page buttons are
 * off, keeps the link in waiting_ until the window's ready signal.
 */
#include "desktop/link_opener.h"

#include <utility>

#include "core/app_context.h"
#include "core/feature_links.h"
#include "core/main_window_controller.h"

namespace k2760 {

LinkOpener::LinkOpener(const AppContext& context, const FeatureLinks& links,
                       MainWindowController& window, std::function<void()> showWindow,
                       QObject* parent)
    : QObject(parent),
      context_(context),
      links_(links),
      window_(window),
      showWindow_(std::move(showWindow)) {
  connect(&window_, &MainWindowController::ready, this, [this] {
    // std::exchange empties waiting_ before Show, so a later ready signal opens nothing twice. A
    // second early link overwrites the first.
    if (waiting_) Show(*std::exchange(waiting_, std::nullopt));
  });
}

QString LinkOpener::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

CommandReply LinkOpener::Open(const QString& url) {
  const DesktopLink link = ParseDesktopLink(url);
  if (link.kind == DesktopLink::Kind::kRefused) {
    return {kCommandRefused, {}, {DesktopLinkProblem(link, context_.settings.English())}};
  }
  // The feature check comes before any waiting, so a link this program cannot take is refused at
  // once rather than after start-up.
  if (std::optional<CommandReply> refusal = Unavailable(link)) return *refusal;
  const QString opened = link.kind == DesktopLink::Kind::kCall
                             ? QStringLiteral("Call page: %1").arg(link.number)
                             : QStringLiteral("Composer: %1").arg(link.number);
  if (!window_.PageButtonsEnabled()) {
    waiting_ = link;
    return {kCommandDone, QStringLiteral("%1 (once the card is ready)").arg(opened), {}};
  }
  Show(link);
  return {kCommandDone, opened, {}};
}

std::optional<CommandReply> LinkOpener::Unavailable(const DesktopLink& link) const {
  if (link.kind == DesktopLink::Kind::kCall && links_.callPage == nullptr) {
    return CommandReply{
        kCommandRefused, {}, {Text("This k2760 cannot make calls.", "此 k2760 不能打电话。")}};
  }
  if (link.kind == DesktopLink::Kind::kMessage && links_.composer == nullptr) {
    return CommandReply{kCommandRefused,
                        {},
                        {Text("This k2760 cannot write messages yet.", "此 k2760 还不能写短信。")}};
  }
  return std::nullopt;
}

void LinkOpener::Show(const DesktopLink& link) {
  if (showWindow_) showWindow_();
  if (link.kind == DesktopLink::Kind::kCall) {
    // Open passes a link to Show, directly or through waiting_, only after Unavailable found its
    // feature, so the pointer used here is set.
    links_.callPage->OpenCallPage(link.number);
  } else {
    links_.composer->AddRecipient(link.number, link.text);
  }
}

}  // namespace k2760
