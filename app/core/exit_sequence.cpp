/*
 * Ends the program along four paths: the Close request with its questions, system sleep, and the
 * two-step removed-card exit. Each path first ends a connection that is up or being dialled
 * through the ConnectionCloser, then reaches FinishClose, which emits closeRequested. The closed_
 * flag makes that emission happen once, and endingConnection_ turns away new close or sleep
 * requests while a hang-up is still running.
 */
#include "core/exit_sequence.h"

#include "core/app_context.h"
#include "core/card_shutdown.h"
#include "core/prompter.h"
#include "platform/suspend_command.h"

namespace k2760 {

ExitSequence::ExitSequence(AppContext& context, QObject* parent)
    : QObject(parent), context_(context) {}

QString ExitSequence::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

bool ExitSequence::ConnectionUp() const {
  if (context_.state.modemState == kModemOnline) return true;
  // A dial that is still in progress only counts when a closer is set; without one, only the
  // online state counts.
  return connectionCloser_ != nullptr && connectionCloser_->IsDialInProgress();
}

void ExitSequence::EndConnectionThen(std::function<void()> next) {
  // Without a closer, next runs at once even while online.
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

void ExitSequence::RequestClose() {
  // A second request during the hang-up is ignored, so the shutdown cannot start twice.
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
  const ModemStateValue modemState = context_.state.modemState;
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

void ExitSequence::OnSystemSuspend() {
  if (closed_ || endingConnection_) return;
  EndConnectionThen([this] {
    // The companion command (none by default) gets its turn before the card is let go.
    RunSuspendCommand(context_.settings.suspendCommand);
    ShutdownAndClose();
  });
}

void ExitSequence::ShutdownAndClose() {
  // Keeps ShutdownCard from running again after the window has closed.
  if (closed_) return;
  ShutdownCard(context_);
  FinishClose();
}

void ExitSequence::EndConnectionForRemovedCard() {
  // Closes only if CloseForRemovedCard came while the hang-up was still running. With no
  // connection, next runs at once with the flag unset, and CloseForRemovedCard closes directly.
  EndConnectionThen([this] {
    if (closeWhenConnectionEnded_) FinishClose();
  });
}

void ExitSequence::CloseForRemovedCard() {
  if (endingConnection_) {
    closeWhenConnectionEnded_ = true;
    return;
  }
  FinishClose();
}

void ExitSequence::FinishClose() {
  if (closed_) return;
  // Set before the callbacks, so anything they trigger returns early.
  closed_ = true;
  if (beforeClose_) beforeClose_();
  emit closeRequested();
}

}  // namespace k2760
