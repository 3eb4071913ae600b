// Calls and messages while online: while a data call holds the modem port, the card's reports
// arrive on its device channel. One incoming call is one TelLog row, however it goes:
//
//   RING (repeats are the same call) --> ringAsked; the question stays up for 20 s while
//                                        reports keep being read
//     Answer(true)   ---> AT$HTRES1    ... CALL,END,DURATION:n --> row: action 2, code 0, n s
//     Answer(false)  ---> AT$HTRES0    row: action 2, code 103
//     20 s, no answer ---> AT$HTRES0   row: action 2, code 103
//     the call ends while asking       row: action 2, code 103
//   new message --> stored in SmsLog as unread, messageArrived (the card keeps it: it is deleted
//                   from the card once the modem port is back)
// Stop writes the row of a call still under way. Logic on the GUI thread, on the injected clock.
#pragma once

#include "core/clock.h"
#include "platform/device_channel.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace k2760 {

class CallLog;
class Database;

class OnlineListener final : public QObject {
  Q_OBJECT

 public:
  // `english` picks the language of the "Unknown Call" text a hidden caller is recorded as.
  OnlineListener(ReportChannel& channel, Database& database, Clock& clock,
                 std::function<bool()> english, QObject* parent = nullptr);
  ~OnlineListener() override;

  // Opens the channel; false when it cannot be opened (calls and messages are then not seen
  // while online).
  bool Start(const QString& channelPath);
  // Closes the channel; a call under way gets its row. Call on every end of the connection,
  // before the modem port is taken back.
  void Stop();

  // The user's answer to ringAsked; ignored when no question is up.
  void Answer(bool accept);
  // Asks the card to end the accepted call; its row comes with the card's call-ended report.
  void HangUp();

 signals:
  void ringAsked(const QString& caller);
  // The question is gone (answered, timed out, or the call ended meanwhile).
  void askClosed();
  void callAccepted();
  void callEnded(int seconds);
  // A new message was stored (stored false: the row could not be written).
  void messageArrived(int cardIndex, const QString& number, const QString& text, bool stored);
  // The channel failed (card pulled out); the listener has stopped.
  void channelLost();

 private:
  enum class Stage { kIdle, kAsking, kRefused, kTalking };

  void OnReport(const DeviceReport& report);
  void OnRing(const ReportRing& ring);
  void OnCallEnded(const ReportCallEnded& ended);
  void OnMessage(const ReportMessage& message);
  void OnAskTimeout();
  void Refuse();
  void EndCall(int errCode, int seconds);
  void Record(int errCode, int seconds);

  ReportChannel& channel_;
  Database& database_;
  Clock& clock_;
  std::function<bool()> english_;
  std::unique_ptr<CallLog> callLog_;
  std::unique_ptr<Timer> timer_;
  bool running_ = false;
  Stage stage_ = Stage::kIdle;
  QByteArray caller_;
  std::int64_t ringAt_ = 0;      // seconds since 1970 of the call's first ring
  std::int64_t acceptedMs_ = 0;  // Clock::ElapsedMs at the answer
};

}  // namespace k2760
