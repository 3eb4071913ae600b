/*
 * Wires the call feature into the application. The constructor routes card events and socket
 * commands to the controller, registers the call and records pages as widgets created on demand,
 * and listens to the controller. A ring raises the window, plays the ring sound, shows the
 * notifier and status icon, and blinks the caller in the status panel on a 400 ms timer. Any later
 * phase other than ringing ends all of that and restores the panel text. Phase changes also play
 * the connect and disconnect announcements when the settings ask for them.
 */
#include "calls/calls_feature.h"

#include "calls/call_events.h"
#include "calls/call_records_model.h"
#include "calls/pages/call_page.h"
#include "calls/pages/call_records_page.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/feature_host.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"

namespace k2760 {
namespace {

constexpr int kBlinkMs = 400;
// The records page opens on the last thirty days.
constexpr int kRecordDays = 30;

}  // namespace

CallsFeature::CallsFeature(FeatureHost& host)
    : context_(host.context),
      links_(host.links),
      window_(host.window),
      controller_(host.context),
      audio_(host.context),
      records_(host.context.database),
      blink_(host.context.clock.CreateTimer()) {
  const QDate today = context_.clock.Now().toLocalTime().date();
  // The range runs from today minus 30 days to today, both listed, so 31 days.
  recordsFilter_ = {CallKind::Received, today.addDays(-kRecordDays), today};

  RouteCallEvents(host.events, controller_);
  RegisterCallCommands(host.commands, controller_, host.context);
  // Other features reach OpenCallPage through this link.
  host.links.callPage = this;
  window_.SetNoticeOpener(MainWindowController::Notifier::IncomingCall,
                          [this] { window_.ShowPage(kCallPage); });
  host.pages.SetCreator(kCallPage, [this](QWidget* parent) {
    return new CallPage(context_, links_, controller_, audio_, records_,
                        [this] {
                          // Runs on each key press the controller accepts, and plays only when the
                          // dial announcement is on.
                          if (context_.settings.dialDeclare != 0) {
                            window_.PlaySoundFile(context_.facts.DialSoundPath());
                          }
                        },
                        parent);
  });
  host.pages.SetCreator(kVoiceRecordPage, [this](QWidget* parent) {
    return new CallRecordsPage(context_, links_, records_, recordsFilter_, parent);
  });
  // The controller is the context object, so these connections end with it.
  QObject::connect(&controller_, &CallController::ringStarted, &controller_,
                   [this](const QString& caller) { OnRingStarted(caller); });
  QObject::connect(&controller_, &CallController::phaseChanged, &controller_,
                   [this](CallController::Phase phase) { OnPhaseChanged(phase); });
}

CallsFeature::~CallsFeature() = default;

QString CallsFeature::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

void CallsFeature::OpenCallPage(const QString& number) {
  controller_.EnterNumber(number);
  window_.ShowPage(kCallPage);
}

void CallsFeature::OnRingStarted(const QString& caller) {
  window_.RestoreFromTray();
  window_.ShowPage(kCallPage);
  window_.PlaySoundFile(context_.settings.callVoice);
  shownCaller_ = caller.isEmpty() ? CallRecordsModel::UnknownCallText(context_.settings.English())
                                  : caller;
  window_.ShowNotifier(MainWindowController::Notifier::IncomingCall,
                       Text("You have a coming call!\r\n From :%1", "您有来电!\r\n 来自:%1")
                           .arg(shownCaller_));
  window_.Status().AddStatusIcon(kIncomingCallIcon);
  panelBeforeRing_ = window_.Status().PanelText();
  blinkOn_ = false;
  // blinkOn_ starts false, so this first toggle shows the caller at once. The timer then
  // alternates every 400 ms between the caller and an empty panel.
  BlinkCaller();
  blink_->StartRepeating(kBlinkMs, [this] { BlinkCaller(); });
  // The name, when a contact keeps the number, blinks instead of the number.
  if (links_.names != nullptr && !caller.isEmpty()) {
    links_.names->FindName(caller, [this](const QString& name) {
      // A name that arrives after the ring has stopped is ignored.
      if (!name.isEmpty() && blink_->IsActive()) shownCaller_ = name;
    });
  }
}

void CallsFeature::BlinkCaller() {
  blinkOn_ = !blinkOn_;
  window_.Status().SetPanelText(blinkOn_ ? shownCaller_ : QString());
}

void CallsFeature::StopRinging() {
  // Only a running ring is undone, so repeated non-ringing phases do not restore the saved panel
  // text a second time.
  if (!blink_->IsActive()) return;
  blink_->Stop();
  window_.WithdrawNotifier(MainWindowController::Notifier::IncomingCall);
  window_.Status().SetPanelText(panelBeforeRing_);
  window_.Status().RemoveStatusIcon(kIncomingCallIcon);
  window_.StopSoundAfter(0);
}

void CallsFeature::OnPhaseChanged(CallController::Phase phase) {
  // The previous phase is kept so the disconnect sound plays only when a conversation ends, not
  // when a ring ends unanswered.
  const CallController::Phase previous = lastPhase_;
  lastPhase_ = phase;
  if (phase != CallController::Phase::kRinging) StopRinging();
  if (phase == CallController::Phase::kConversation && context_.settings.connectDeclare != 0) {
    window_.PlaySoundFile(context_.facts.ConnectSoundPath());
  }
  if (previous == CallController::Phase::kConversation && phase == CallController::Phase::kIdle &&
      context_.settings.disconnectDeclare != 0) {
    window_.PlaySoundFile(context_.facts.DisconnectSoundPath());
  }
}

}  // namespace k2760
