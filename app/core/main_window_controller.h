// The main window's logic without its widgets: which page is shown, the tray state, sounds and
// notifiers and the window's opening; it holds the status model (panel, signal, icons, clock),
// the exit sequence (close, suspend, pulled-out card) and the event dispatch. The window widget
// shows what these announce and hands the user's clicks back.
#pragma once

#include "core/event_dispatch.h"
#include "core/exit_sequence.h"
#include "core/feature_links.h"
#include "core/status_model.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace k2760 {

class CardEventBridge;
class Timer;
struct AppContext;

// Page numbers of ShowPage.
enum PageNumber : int {
  kConnectPage = 0,
  kCallPage = 1,
  kMessagePage = 2,
  kContactPage = 3,
  kSettingPage = 4,
  kNetRecordPage = 5,
  kVoiceRecordPage = 6,
};
inline constexpr int kPageCount = 7;

class MainWindowController : public QObject, public DispatchHost {
  Q_OBJECT

 public:
  using Notifier = NoticeKind;

  explicit MainWindowController(AppContext& context, QObject* parent = nullptr);
  ~MainWindowController() override;

  // The window's opening: registers for card events through the bridge, shows
  // "Initialization..." and starts the timers (housekeeping, signal and clock, working-set
  // trim). Connect to the signals first: the card's clock may already be known during this call.
  void Open(CardEventBridge& bridge);

  // The parts the window and the features work with.
  EventDispatch& Dispatch() { return dispatch_; }
  StatusModel& Status() { return status_; }
  ExitSequence& Exit() { return exit_; }

  // Pages. A number outside 0..6 does nothing; every call creates the page afresh. A page that
  // opens a window of its own (the Setting window) runs its opener instead.
  void ShowPage(int page);
  void SetWindowOpener(int page, std::function<void()> open);
  int CurrentPage() const { return currentPage_; }
  bool PageButtonsEnabled() const { return pageButtonsEnabled_; }

  // Plays a sound file when it exists; nothing otherwise.
  void PlaySoundFile(const QString& path);
  // Stops the playing sound after the given time (the new-message and dial sounds).
  void StopSoundAfter(int milliseconds);

  // The slide-up notifier, and the desktop's notification where a feature offers them and the
  // user chose so.
  void ShowNotifier(Notifier notifier, const QString& text);
  // A notice that no longer holds (the ringing stopped): the desktop's copy is taken back.
  void WithdrawNotifier(Notifier notifier) {
    if (desktopNotices_ != nullptr) desktopNotices_->Withdraw(notifier);
  }
  // Null: the slide-up notifier alone.
  void SetDesktopNotices(DesktopNotices* notices) { desktopNotices_ = notices; }
  // A click on a notice (the slide-up notifier or the desktop's): the window comes back from the
  // tray and the feature behind the notice opens what it announced.
  void SetNoticeOpener(Notifier notifier, std::function<void()> open);
  void OnNoticeClicked(Notifier notifier);

  // Minimize and the tray icon's click.
  void MinimizeToTray();
  void RestoreFromTray();
  bool InTray() const { return inTray_; }

  // DispatchHost: the status goes to the status model, a pulled-out card to the exit sequence.
  void SetPanelText(const QString& text) override { status_.SetPanelText(text); }
  void SetSignalLevel(int percent) override { status_.SetSignalLevel(percent); }
  void ShowCardClock(std::int64_t cardClock) override { status_.ShowCardClock(cardClock); }
  void AddStatusIcon(int icon) override { status_.AddStatusIcon(icon); }
  void RemoveStatusIcon(int icon) override { status_.RemoveStatusIcon(icon); }
  void OnCardClockKnown() override;
  void EndConnectionForExit() override { exit_.EndConnectionForRemovedCard(); }
  void CloseMainWindow() override { exit_.CloseForRemovedCard(); }

 signals:
  void pageShown(int page);
  void pageButtonsEnabledChanged(bool enabled);
  void soundRequested(const QString& path);
  void soundStopRequested();
  void notifierRequested(k2760::MainWindowController::Notifier notifier, const QString& text);
  void trayStateChanged(bool inTray);
  // The card's clock is known and the page buttons are up.
  void ready();

 private:
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  StatusModel status_;
  ExitSequence exit_;
  EventDispatch dispatch_;
  std::unique_ptr<Timer> soundStop_;

  std::map<int, std::function<void()>> windowOpeners_;
  DesktopNotices* desktopNotices_ = nullptr;
  std::map<Notifier, std::function<void()>> noticeOpeners_;
  int currentPage_ = -1;
  bool pageButtonsEnabled_ = false;
  bool inTray_ = false;
};

}  // namespace k2760
