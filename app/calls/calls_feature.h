// The voice-call feature's one way in: call control, the call page and the call records. It owns
// the call controller, the call audio and the records, routes the card's call events, registers
// the socket commands `call`, `answer` and `hangup` (usages in call_commands.h) and its two pages,
// Call and Voice record, and offers the other features "open the call page with this number".
// A ringing call brings the window up on the call page with the ring sound, the notifier, the
// status icon and the caller blinking in the status panel.
#pragma once

#include "calls/call_audio.h"
#include "calls/call_commands.h"
#include "calls/call_controller.h"
#include "calls/call_records.h"
#include "core/feature_links.h"

#include <memory>

namespace k2760 {

class MainWindowController;
class Timer;
struct AppContext;
struct FeatureHost;

class CallsFeature final : public CallPageOpener {
 public:
  explicit CallsFeature(FeatureHost& host);
  ~CallsFeature() override;

  CallController& Controller() { return controller_; }

  // CallPageOpener: the number in the call page's digits, not dialled.
  void OpenCallPage(const QString& number) override;

 private:
  void OnRingStarted(const QString& caller);
  void OnPhaseChanged(CallController::Phase phase);
  void BlinkCaller();
  void StopRinging();
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  const FeatureLinks& links_;
  MainWindowController& window_;
  CallController controller_;
  CallAudio audio_;
  CallRecords records_;
  CallRecordFilter recordsFilter_;  // the records page's last search, kept across visits
  std::unique_ptr<Timer> blink_;
  QString shownCaller_;       // what blinks: the caller's name, number or "Unknown Call"
  QString panelBeforeRing_;   // the status text the ring covered
  bool blinkOn_ = false;
  CallController::Phase lastPhase_ = CallController::Phase::kIdle;
};

}  // namespace k2760
