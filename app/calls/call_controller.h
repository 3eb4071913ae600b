// The call engine: the phase of the one voice call the card carries, the digits the user types,
// the card's call commands and call events, the call's duration and one TelLog row per call.
// State lives here and is announced with signals; the call page shows it and forwards its keys
// and buttons, and the socket commands `call`, `answer` and `hangup` call the same methods.
//
// Every card command goes through the card thread, so dialling, answering and hanging up finish
// later, when the card has answered; meanwhile the controller is busy and takes no second one.
// A call is "open" from the moment the card dials it or it first rings until its row is
// written; whichever of the card's reports or our own hang-up closes it writes the row, and
// the others find nothing left to record.
#pragma once

#include "calls/call_log.h"

#include <QChar>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace k2760 {

class Timer;
struct AppContext;

// How a call operation ended.
struct CallOutcome {
  enum class Kind {
    kDone,
    kRefused,  // bad state or input: nothing was sent to the card
    kFailed,   // the card said no, or the call went away meanwhile
  };
  Kind kind = Kind::kDone;
  QString message;     // what the user is told, in the language in force; empty when done
  bool boxed = false;  // a button shows it in a message box; other refusals pass quietly
};
using CallDone = std::function<void(const CallOutcome&)>;

class CallController : public QObject {
  Q_OBJECT

 public:
  enum class Phase {
    kIdle = 0,
    kEntering = 1,      // digits are being typed, or the typed number was dialled
    kConversation = 3,  // the call is connected; the call timer runs
    kRinging = 4,       // an incoming call rings; the keypad is off
  };
  Q_ENUM(Phase)

  explicit CallController(AppContext& context, QObject* parent = nullptr);
  ~CallController() override;

  // A keypad key ("0"-"9", "*", "#"). Typing: appends to the digits (at most kMaxDialDigits),
  // with the card's key tone when DIAL_DECLARE is set. In a conversation: sends the key as a
  // tone to the far end, the digits stay. False when the key was not taken: while online (with
  // a message box), while a call rings, while the card is busy dialling or sending messages,
  // after a dialled number, or beyond 29 digits.
  bool KeyPress(QChar key);
  // Only while typing: removes the last digit; the last one gone, the phase is idle again.
  void DeleteLastDigit();
  // Only while typing: empties the digits, phase idle.
  void ClearNumber();
  // Puts a number into the digits without dialling it (ring back, a number picked from the
  // contacts), cut to kMaxDialDigits; an empty one clears them. Only while no call is on the line.
  void EnterNumber(const QString& number);

  // The operations of the buttons and socket commands. `done` gets the outcome; without one, a
  // message meant for a box goes to the prompter.
  // Dials `number` (it becomes the digits): refused while online, not ready, or with a call on
  // the line; asks the card for its network up to 3 times and dials only when it reports
  // service ("Net busy" otherwise). Done once the card has taken the dial: "Calling...".
  void Dial(const QString& number, CallDone done = {});
  // Answers the ringing call. Done once the card has answered: the conversation begins. A card
  // that will not answer leaves a missed call, and the phase is idle again.
  void Answer(CallDone done = {});
  // Ends the call on the line: refuses a ringing call (a rejected call's row), ends a dialled or
  // connected one (its row). With only typed digits it clears them and, like idle, is refused:
  // there was no call.
  void HangUp(CallDone done = {});

  // The card's call events, as the event dispatch routes them.
  void OnRing(const QString& caller);  // every ring; the caller as the first ring brought it
  void OnRemoteAlerting();
  void OnCallConnected();
  // The call ended, before an answer (22) or after one (23): the open call tells which row it
  // leaves. Nothing when no call is open (the card reports our own hang-up too).
  void OnCallEnded();
  void OnEarphoneKey();  // the headset key answers a ringing call; otherwise it does nothing

  Phase CurrentPhase() const { return phase_; }
  QString Digits() const { return digits_; }
  QString NumberDisplay() const;
  QString Label() const { return label_; }
  int CallSeconds() const { return callSeconds_; }
  // The number of the incoming call that rings or was answered; empty for a hidden caller.
  QString Caller() const;
  int RingCount() const { return ringCount_; }
  bool KeypadEnabled() const { return phase_ != Phase::kRinging; }
  // A call is on the line: dialled, ringing or connected, and not yet recorded.
  bool HasCall() const { return call_.has_value(); }
  // A dial, answer or hang-up waits for the card's answer.
  bool Busy() const { return pending_ != Pending::kNone; }

 signals:
  void phaseChanged(k2760::CallController::Phase phase);
  // "Calling...", "Answer Call!", the duration "00:01:05", "End call", or empty.
  void labelChanged(const QString& label);
  void numberDisplayChanged(const QString& display);
  void callSecondsChanged(int seconds);
  // The first ring of an incoming call (ring sound, notifier, call page); once per call.
  void ringStarted(const QString& caller);
  // A call's row was written to TelLog.
  void callRecorded(const k2760::CallRecord& record);

 private:
  struct OpenCall {
    std::uint64_t id = 0;
    bool outgoing = false;
    QString number;          // dialled number, or the caller as the first ring brought it
    std::int64_t start = 0;  // seconds since 1970 when it was dialled or first rang
    bool connected = false;
    std::int64_t connectedAtMs = 0;  // the clock's monotonic time of the connection
    bool rejecting = false;          // the user refused it while it rang
  };
  struct DialResult;
  enum class Pending { kNone, kDial, kAnswer, kHangUp };

  void OpenCallNow(bool outgoing, const QString& number);
  void Connect();
  // Writes the open call's row and ends the call here.
  void CloseCall();
  void HangUpOnCard(CallDone done);
  void OnDialled(const QString& number, const DialResult& result, const CallDone& done);
  void OnAnswered(std::uint64_t callId, int result, const CallDone& done);
  void OnHungUp(std::uint64_t callId, int result, const CallDone& done);
  void Tick();

  void SetPhase(Phase phase);
  void SetLabel(const QString& label);
  void SetDigits(const QString& digits);
  void SetCallSeconds(int seconds);
  // ModemState 4 while a call is dialled or answered and until it is finished, so dial-up,
  // sending and closing see it; back to ready afterwards (only from 4: other states are not ours).
  void UpdateModemState();
  bool Online() const;
  std::int64_t CallStartTime() const;
  void Report(const CallDone& done, const CallOutcome& outcome);

  AppContext& context_;
  Phase phase_ = Phase::kIdle;
  QString digits_;
  QString label_;
  int callSeconds_ = 0;
  int ringCount_ = 0;
  Pending pending_ = Pending::kNone;
  std::optional<OpenCall> call_;
  std::uint64_t nextCallId_ = 1;
  std::unique_ptr<Timer> callTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k2760
