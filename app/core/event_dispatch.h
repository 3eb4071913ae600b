// The main window's share of card events and polling: routes the library's events, runs the
// one-second housekeeping (message hold-off count-down, card clock, presence check every fourth
// second), polls signal strength and the card's clock (once when started, then every 5 s) and
// trims the working set every iSec seconds while bMem is set.
#pragma once

#include <QMetaObject>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace k2760 {

class CardEventBridge;
class Timer;
struct AppContext;

// What the dispatch needs of the main window. All calls come on the GUI thread.
class DispatchHost {
 public:
  virtual ~DispatchHost() = default;
  virtual void SetPanelText(const QString& text) = 0;
  virtual void SetSignalLevel(int percent) = 0;
  // Called every second once the card's clock is known.
  virtual void ShowCardClock(std::int64_t cardClock) = 0;
  virtual void AddStatusIcon(int icon) = 0;
  virtual void RemoveStatusIcon(int icon) = 0;
  // The card's clock has just become known: enable Connect, Call, Message, Contact and Expand,
  // close the start-up windows and show page 0.
  virtual void OnCardClockKnown() = 0;
  // The card was pulled out: end a data connection that is up or being dialled (hang up, finish
  // its record, delete the dial-up entry, stop the connection watch). Nothing when none.
  virtual void EndConnectionForExit() = 0;
  // Close the main window; the program ends.
  virtual void CloseMainWindow() = 0;
};

// Signal bar percent for an At_RSSI value.
int SignalLevelPercent(int rssi);

inline constexpr int kHousekeepingPeriodMs = 1000;
inline constexpr int kSignalPollPeriodMs = 5000;
inline constexpr int kPresenceCheckEveryTicks = 4;  // checked on the third of every four ticks
inline constexpr int kMessageHoldOffSeconds = 30;

class EventDispatch {
 public:
  using Handler = std::function<void(qintptr parameter)>;

  EventDispatch(AppContext& context, DispatchHost& host);
  ~EventDispatch();

  // Feature handlers for the codes this class does not handle itself (1, 20-28). Blocks of
  // codes 24 and 25 are freed with DelMemory after the handler returns; handlers copy the text.
  void Route(int eventCode, Handler handler);

  // Connects the bridge's cardEvent signal to OnCardEvent.
  void Attach(CardEventBridge& bridge);

  // Starts the timers: housekeeping (1 s), signal and clock (polled now, then every 5 s), and the
  // working-set trim (iSec s) when bMem is set. Resets the presence ticks.
  void Start();
  void Stop();

  // The presence check; default: the settings' port still listed in sysfs (under
  // $K2760_SYSROOT when set).
  void SetPresenceCheck(std::function<bool()> isCardPresent);

  // Handles one library event: 6 card ready, 7 message hold-off, 12 code request; other codes go
  // to their routes; 11 needs nothing (the presence check ends the program).
  void OnCardEvent(int eventCode, qintptr parameter);

  // One tick of each timer (public for the main window's own needs and for tests).
  void HousekeepingTick();
  // Checks the card's presence first (a vanished card ends the program without being asked).
  void PollSignalAndClock();
  // True when the card is still there; otherwise runs the unplugged-card exit.
  bool CheckCardPresent();

 private:
  AppContext& context_;
  DispatchHost& host_;
  std::map<int, Handler> routes_;
  std::function<bool()> isCardPresent_;
  std::unique_ptr<Timer> housekeeping_;
  std::unique_ptr<Timer> signalPoll_;
  std::unique_ptr<Timer> trim_;
  QMetaObject::Connection bridgeConnection_;
};

}  // namespace k2760
