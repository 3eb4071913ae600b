// The main window's logic without its widgets: which page is shown, the status panel's text,
// signal level and icons, the clock, the tray state, sounds and notifiers, and the life cycle
// from the window's opening to the close sequence. The window widget shows what this class
// announces through its signals and hands the user's clicks back to it.
#pragma once

#include "core/event_dispatch.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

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

// The data connection's share in ending the program; the dial-up manager provides it.
class ConnectionCloser {
 public:
  virtual ~ConnectionCloser() = default;
  virtual bool IsDialInProgress() const = 0;
  // Hangs the connection up, lets the line drop, finishes its record, deletes the dial-up
  // entry and stops the connection watch; then calls done (on the GUI thread).
  virtual void EndConnection(std::function<void()> done) = 0;
};

class MainWindowController : public QObject, public DispatchHost {
  Q_OBJECT

 public:
  static constexpr int kMaxStatusIcons = 4;

  enum class Notifier { NewMessage, IncomingCall };

  explicit MainWindowController(AppContext& context, QObject* parent = nullptr);
  ~MainWindowController() override;

  // The window's opening: registers for card events through the bridge, resets the state the
  // window owns, shows "Initialization..." and starts the timers (housekeeping, signal and
  // clock, working-set trim). Connect to the signals first: the card's clock may already be
  // known during this call.
  void Open(CardEventBridge& bridge);
  EventDispatch& Dispatch() { return dispatch_; }

  void SetConnectionCloser(ConnectionCloser* closer) { connectionCloser_ = closer; }

  // Pages. A number outside 0..6 does nothing; every call creates the page afresh.
  void ShowPage(int page);
  int CurrentPage() const { return currentPage_; }
  bool PageButtonsEnabled() const { return pageButtonsEnabled_; }

  // Status panel and clock.
  QString PanelText() const { return panelText_; }
  int SignalLevel() const { return signalLevel_; }
  std::vector<int> StatusIcons() const { return statusIcons_; }
  QString ClockText() const { return clockText_; }

  // The call page's status label, kept here so a call page created later shows it too.
  void SetCallPageLabel(const QString& text);
  QString CallPageLabel() const { return callPageLabel_; }

  // Plays a sound file when it exists; nothing otherwise.
  void PlaySoundFile(const QString& path);
  // Stops the playing sound after the given time (the new-message and dial sounds).
  void StopSoundAfter(int milliseconds);

  void ShowNotifier(Notifier notifier, const QString& text);

  // Minimize and the tray icon's click.
  void MinimizeToTray();
  void RestoreFromTray();
  bool InTray() const { return inTray_; }

  // The close sequence (Close button or the window's close): asks, refuses or ends.
  void RequestClose();
  // The system is about to sleep: end a connection, release the card, close.
  void OnSystemSuspend();
  // Releases the card and closes the window, for features that end the program themselves
  // (a confirmed close once the message sending has ended).
  void ShutdownAndClose();
  bool IsClosed() const { return closed_; }

  // DispatchHost.
  void SetPanelText(const QString& text) override;
  void SetSignalLevel(int percent) override;
  void ShowCardClock(std::int64_t cardClock) override;
  void AddStatusIcon(int icon) override;
  void RemoveStatusIcon(int icon) override;
  void OnCardClockKnown() override;
  void EndConnectionForExit() override;
  void CloseMainWindow() override;

  // The clock's text for a card time (local time).
  static QString FormatClock(std::int64_t cardClock);

 signals:
  void pageShown(int page);
  void pageButtonsEnabledChanged(bool enabled);
  void panelTextChanged(const QString& text);
  void signalLevelChanged(int percent);
  void statusIconsChanged(const std::vector<int>& icons);
  void clockTextChanged(const QString& text);
  void callPageLabelChanged(const QString& text);
  void soundRequested(const QString& path);
  void soundStopRequested();
  void notifierRequested(k2760::MainWindowController::Notifier notifier, const QString& text);
  void trayStateChanged(bool inTray);
  // The card's clock is known and the page buttons are up.
  void ready();
  // The window must close now; the program ends.
  void closeRequested();

 private:
  bool ConnectionUp() const;
  // Ends a connection that is up or being dialled, then runs next.
  void EndConnectionThen(std::function<void()> next);
  // Stops the window's timers and sounds and has the window closed.
  void FinishClose();
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  EventDispatch dispatch_;
  ConnectionCloser* connectionCloser_ = nullptr;
  std::unique_ptr<Timer> soundStop_;

  int currentPage_ = -1;
  bool pageButtonsEnabled_ = false;
  QString panelText_;
  int signalLevel_ = 0;
  std::vector<int> statusIcons_;
  QString clockText_;
  QString callPageLabel_;
  bool inTray_ = false;
  bool endingConnection_ = false;          // a hang-up runs before the program ends
  bool closeWhenConnectionEnded_ = false;  // the unplugged card's close waits for it
  bool closed_ = false;
};

}  // namespace k2760
