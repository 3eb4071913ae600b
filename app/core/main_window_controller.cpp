#include "core/main_window_controller.h"

#include "core/app_context.h"
#include "core/app_startup.h"
#include "core/card_event_bridge.h"
#include "core/card_shutdown.h"
#include "core/clock.h"
#include "core/prompter.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

namespace k2760 {

namespace {

const char* const kInitializingEnglish = "Initialization...";
const char* const kInitializingChinese = "正在初始化...";

// The UIM status whose text describes a card state once start-up is over; -1 for none.
int UimStatusForModemState(int modemState) {
  switch (modemState) {
    case kModemReady: return 2;      // "UIM is Ready"
    case kModemPinNeeded: return 3;  // the PIN is needed
    case kModemPukNeeded: return 4;  // the PUK is needed
    default: return -1;
  }
}

}  // namespace

MainWindowController::MainWindowController(AppContext& context, QObject* parent)
    : QObject(parent), context_(context), dispatch_(context, *this) {}

MainWindowController::~MainWindowController() = default;

QString MainWindowController::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

void MainWindowController::Open(CardEventBridge& bridge) {
  dispatch_.Attach(bridge);
  bridge.Register(context_.card);
  AppState& state = context_.state;
  state.cardReleased = false;
  state.cardClock.Clear();
  state.headsetAnswered = 0;
  state.ringPopupArmed = 1;
  SetPanelText(Text(kInitializingEnglish, kInitializingChinese));
  dispatch_.Start();
}

void MainWindowController::ShowPage(int page) {
  if (page < 0 || page >= kPageCount || closed_) return;
  currentPage_ = page;
  emit pageShown(page);
}

void MainWindowController::SetPanelText(const QString& text) {
  panelText_ = text;
  emit panelTextChanged(text);
}

void MainWindowController::SetSignalLevel(int percent) {
  const int level = std::clamp(percent, 0, 100);
  if (level == signalLevel_) return;
  signalLevel_ = level;
  emit signalLevelChanged(level);
}

QString MainWindowController::FormatClock(std::int64_t cardClock) {
  return QDateTime::fromSecsSinceEpoch(cardClock, Qt::LocalTime)
      .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void MainWindowController::ShowCardClock(std::int64_t cardClock) {
  clockText_ = FormatClock(cardClock);
  emit clockTextChanged(clockText_);
}

void MainWindowController::AddStatusIcon(int icon) {
  if (std::find(statusIcons_.begin(), statusIcons_.end(), icon) != statusIcons_.end()) return;
  if (static_cast<int>(statusIcons_.size()) >= kMaxStatusIcons) return;
  statusIcons_.push_back(icon);
  emit statusIconsChanged(statusIcons_);
}

void MainWindowController::RemoveStatusIcon(int icon) {
  const auto found = std::find(statusIcons_.begin(), statusIcons_.end(), icon);
  if (found == statusIcons_.end()) return;
  statusIcons_.erase(found);
  emit statusIconsChanged(statusIcons_);
}

void MainWindowController::OnCardClockKnown() {
  pageButtonsEnabled_ = true;
  emit pageButtonsEnabledChanged(true);
  // Start-up is over: say what the card can do instead of leaving "Initialization..." up.
  const int uimStatus = UimStatusForModemState(context_.state.modemState);
  if (uimStatus >= 0 && panelText_ == Text(kInitializingEnglish, kInitializingChinese)) {
    SetPanelText(UimStatusText(uimStatus, context_.settings.English()));
  }
  ShowPage(kConnectPage);
  emit ready();
}

void MainWindowController::SetCallPageLabel(const QString& text) {
  callPageLabel_ = text;
  emit callPageLabelChanged(text);
}

void MainWindowController::PlaySoundFile(const QString& path) {
  if (path.isEmpty() || !QFile::exists(path)) return;
  emit soundRequested(path);
}

void MainWindowController::StopSoundAfter(int milliseconds) {
  if (!soundStop_) soundStop_ = context_.clock.CreateTimer();
  soundStop_->StartSingleShot(milliseconds, [this] { emit soundStopRequested(); });
}

void MainWindowController::ShowNotifier(Notifier notifier, const QString& text) {
  emit notifierRequested(notifier, text);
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

bool MainWindowController::ConnectionUp() const {
  if (context_.state.modemState == kModemOnline) return true;
  return connectionCloser_ != nullptr && connectionCloser_->IsDialInProgress();
}

void MainWindowController::EndConnectionThen(std::function<void()> next) {
  if (!ConnectionUp() || connectionCloser_ == nullptr) {
    next();
    return;
  }
  endingConnection_ = true;
  connectionCloser_->EndConnection([this, next = std::move(next)] {
    endingConnection_ = false;
    next();
  });
}

void MainWindowController::RequestClose() {
  if (closed_ || endingConnection_) return;
  Prompter& prompter = context_.prompter;
  const QString caption = Text("Tip message", "提示信息");
  if (!prompter.AskOkCancel(Text("Are you sure to close this application?", "是否要关闭该程序?"),
                            caption, Prompter::Icon::Question)) {
    return;
  }
  if (ConnectionUp()) {
    if (!prompter.AskOkCancel(Text("Are you sure to disconnect link?", "是否要断开网络连接?"),
                              caption, Prompter::Icon::Question)) {
      return;
    }
    EndConnectionThen([this] { ShutdownAndClose(); });
    return;
  }
  const int modemState = context_.state.modemState;
  if (modemState == kModemInCall) {
    prompter.ShowMessage(
        Text("Current is in conversation,\nplease hangup first!\n", "当前正在通话中,\n请先挂断!\n"),
        caption, Prompter::Icon::Warning);
    return;
  }
  if (modemState == kModemSending) {
    // The sending ends the program itself once its last part is through.
    if (prompter.AskOkCancel(
            Text("Current is in sending message,stop sending?", "当前正在发送短信,是否停止发送?"),
            caption, Prompter::Icon::Question)) {
      context_.state.exitRequested = true;
    }
    return;
  }
  ShutdownAndClose();
}

void MainWindowController::OnSystemSuspend() {
  if (closed_ || endingConnection_) return;
  EndConnectionThen([this] { ShutdownAndClose(); });
}

void MainWindowController::ShutdownAndClose() {
  if (closed_) return;
  ShutdownCard(context_);
  FinishClose();
}

void MainWindowController::EndConnectionForExit() {
  EndConnectionThen([this] {
    if (closeWhenConnectionEnded_) FinishClose();
  });
}

void MainWindowController::CloseMainWindow() {
  if (endingConnection_) {
    closeWhenConnectionEnded_ = true;
    return;
  }
  FinishClose();
}

void MainWindowController::FinishClose() {
  if (closed_) return;
  closed_ = true;
  dispatch_.Stop();
  if (soundStop_) soundStop_->Stop();
  emit soundStopRequested();
  emit closeRequested();
}

}  // namespace k2760
