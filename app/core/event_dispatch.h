// The main window's share of card events and polling: routes the library's events, runs the
// one-second housekeeping (message hold-off count-down, card clock, presence check every fourth
// second), polls signal strength and the card's clock (once when started, then every 5 s) and
// trims the working set every iSec seconds while bMem is set. Card commands go to the card
// thread; their results come back as queued calls, so a silent card never stops the window.
#pragma once

#include "core/app_state.h"

#include <QMetaObject>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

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

// The card answers commands while it is usable and no data connection holds its port.
bool CardCanBeAsked(ModemStateValue modemState);
// While it cannot be asked there is no reading to show, and the bar shows this At_RSSI value (a
// full bar) rather than an alarming empty one.
inline constexpr int kAssumedSignal = 60;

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

  // Called when the card restarts (its ready event) after the routes of a call's end have run:
  // a feature closes the work the card has dropped (a send in progress).
  void AddRestartHandler(std::function<void()> handler);

  // Reads the UIM status and sets ModemState from it: ready (0, 2), PIN needed (1, 3, 5), PUK
  // needed (4). A state the program is busy in (online, in a call, sending) stays; a read that
  // fails changes nothing. A read still waiting for the card is not joined by another.
  void RefreshUimStatus();

  // Handles one library event: 6 card ready (the card restarted: a call it carried is ended,
  // the restart handlers run and the UIM status is read again), 7 message hold-off, 11 the card is gone (the
  // program ends, as when the presence check fails), 12 code request; other codes go to their
  // routes. A burst of 6 or 12 sends one echo-off, not one per line.
  void OnCardEvent(int eventCode, qintptr parameter);

  // One tick of each timer (public for the main window's own needs and for tests).
  void HousekeepingTick();
  // Checks the card's presence first (a vanished card ends the program without being asked).
  // A poll still waiting for the card is not joined by another.
  void PollSignalAndClock();
  // True when the card is still there; otherwise runs the unplugged-card exit.
  bool CheckCardPresent();

 private:
  struct PollResult;
  void ApplyPoll(const PollResult& result);
  // readUim: read the UIM status in the same request and set ModemState from it (ready when it
  // cannot be read).
  void RequestEchoOff(bool readUim = false);
  void ApplyUimStatus(int32_t result, int32_t status, bool readyWhenUnread);
  // Tells the user the card was pulled out and ends the program; once.
  void EndForRemovedCard();

  AppContext& context_;
  DispatchHost& host_;
  std::map<int, Handler> routes_;
  std::function<bool()> isCardPresent_;
  std::vector<std::function<void()>> restartHandlers_;
  std::unique_ptr<Timer> housekeeping_;
  std::unique_ptr<Timer> signalPoll_;
  std::unique_ptr<Timer> trim_;
  QMetaObject::Connection bridgeConnection_;
  bool running_ = false;         // between Start() and Stop(): late card results are dropped after
  bool pollPending_ = false;     // a signal/clock poll waits for the card
  bool echoOffPending_ = false;  // an echo-off waits for the card
  bool uimReadPending_ = false;  // a UIM status read waits for the card
  bool echoOffReadsUim_ = false; // the echo-off waiting reads the UIM status too
  bool cardRemoved_ = false;
  int presenceTicks_ = 0;        // one-second ticks toward the next presence check
  int holdOffTicks_ = 0;         // seconds since the message hold-off was set
};

}  // namespace k2760
