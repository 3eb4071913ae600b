/*
 * Keeps the main window's state apart from its widgets and turns requests into signals (pageShown,
 * soundRequested, notifierRequested, trayStateChanged, ready) that the window acts on. Open()
 * attaches the dispatch to the card bridge and starts it. The dispatch reports back through the
 * DispatchHost overrides, and OnCardClockKnown() ends start-up by enabling the page buttons and
 * showing the Connect page. Once the exit sequence reports closed, page and notice requests are
 * ignored.
 */
#include "core/main_window_controller.h"

#include "core/app_context.h"
#include "core/app_startup.h"
#include "core/card_event_bridge.h"
#include "core/clock.h"

#include <QFile>

namespace k2760 {

namespace {

const char* const kInitializingEnglish = "Initialization...";
const char* const kInitializingChinese = "正在初始化...";

}  // namespace

MainWindowController::MainWindowController(AppContext& context, QObject* parent)
    : QObject(parent), context_(context), exit_(context), dispatch_(context, *this) {
  // Runs before the window closes: the dispatch stops first so no card event arrives mid-close,
  // and a pending sound-stop timer is cancelled before the sound is stopped at once.
  exit_.SetBeforeClose([this] {
    dispatch_.Stop();
    if (soundStop_) soundStop_->Stop();
    emit soundStopRequested();
  });
}

MainWindowController::~MainWindowController() = default;

QString MainWindowController::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

void MainWindowController::Open(CardEventBridge& bridge) {
  // Attach comes before Register so events raised while registering already reach the dispatch.
  // The released flag and card clock are reset before Start so the clock must be learned again.
  dispatch_.Attach(bridge);
  bridge.Register(context_.card);
  context_.state.cardReleased = false;
  context_.state.cardClock.Clear();
  status_.SetPanelText(Text(kInitializingEnglish, kInitializingChinese));
  dispatch_.Start();
}

void MainWindowController::SetWindowOpener(int page, std::function<void()> open) {
  windowOpeners_[page] = std::move(open);
}

void MainWindowController::ShowPage(int page) {
  if (page < 0 || page >= kPageCount || exit_.IsClosed()) return;
  // A registered, non-empty opener wins: it runs instead, and currentPage_ and pageShown stay
  // untouched. For example, page 4 with an opener set never emits pageShown.
  if (auto opener = windowOpeners_.find(page); opener != windowOpeners_.end() && opener->second) {
    opener->second();
    return;
  }
  currentPage_ = page;
  emit pageShown(page);
}

void MainWindowController::OnCardClockKnown() {
  pageButtonsEnabled_ = true;
  emit pageButtonsEnabledChanged(true);
  // Start-up is over: say what the card's UIM status is instead of leaving "Initialization..."
  // up (a notice shown meanwhile stays).
  const QString uimText = UimStatusText(context_.state.uimStatus, context_.settings.English());
  if (!uimText.isEmpty() &&
      status_.PanelText() == Text(kInitializingEnglish, kInitializingChinese)) {
    status_.SetPanelText(uimText);
  }
  ShowPage(kConnectPage);
  emit ready();
}

void MainWindowController::PlaySoundFile(const QString& path) {
  if (path.isEmpty() || !QFile::exists(path)) return;
  emit soundRequested(path);
}

void MainWindowController::StopSoundAfter(int milliseconds) {
  // One timer, made on the first call, is reused by later calls.
  if (!soundStop_) soundStop_ = context_.clock.CreateTimer();
  soundStop_->StartSingleShot(milliseconds, [this] { emit soundStopRequested(); });
}

void MainWindowController::ShowNotifier(Notifier notifier, const QString& text) {
  // The slide-up notifier is skipped only when desktop notices are set and Notify returns false;
  // with none set it always shows.
  if (desktopNotices_ != nullptr && !desktopNotices_->Notify(notifier, text)) return;
  emit notifierRequested(notifier, text);
}

void MainWindowController::SetNoticeOpener(Notifier notifier, std::function<void()> open) {
  noticeOpeners_[notifier] = std::move(open);
}

void MainWindowController::OnNoticeClicked(Notifier notifier) {
  if (exit_.IsClosed()) return;
  RestoreFromTray();
  if (auto opener = noticeOpeners_.find(notifier); opener != noticeOpeners_.end() && opener->second) {
    opener->second();
  }
}

void MainWindowController::MinimizeToTray() {
  if (inTray_) return;
  inTray_ = true;
  emit trayStateChanged(true);
}

void MainWindowController::RestoreFromTray() {
  if (!inTray_) return;
  inTray_ = false;
  emit trayStateChanged(false);
}

}  // namespace k2760
