// The send engine: one send job at a time, which owns its parts and recipients and outlives the
// pages. A send is checked first (state of the card, content, recipients, characters GBK cannot
// carry); nothing is sent when a check refuses it. Then the card is asked for its network (up to
// three times), and every part goes to every recipient with up to three tries; a failed try is
// followed by a 2 s pause and each recipient by a 4 s pause. Pauses are timer steps and card
// commands run on the card thread, so the window repaints, Close works and card events are
// handled throughout. Every part leaves one SmsLog row: iStatus 1 when the card accepted it,
// -1 with iErrCode 102 when it failed. ModemState is 5 while the job runs and 1 again after.
// Once ExitRequested is set, or the card restarts, every part not yet sent is recorded failed
// without sending it.
//
//   ---> AT$HTPING (network, until it is 2)     ---> AT$HTTXSM="","13800138000","part 1"
//   <--- OK                                     ... 4 s ... next recipient ...
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace k2760 {

class Timer;
struct AppContext;

struct SendOutcome {
  enum class Kind {
    kSent,     // every part of every recipient went out
    kFailed,   // some or all parts failed, or the network was busy
    kRefused,  // a check refused the send: nothing was sent or recorded
  };
  // Where the user should look when refused.
  enum class Field { kNone, kContent, kRecipients };

  Kind kind = Kind::kSent;
  QString message;  // the report or the refusal, in the language in force
  int sent = 0;     // parts accepted by the card (over all recipients)
  int failed = 0;   // parts recorded failed
  Field focus = Field::kNone;
};
using SendDone = std::function<void(const SendOutcome&)>;

inline constexpr int kSendTries = 3;
inline constexpr int kRetryPauseMs = 2000;
inline constexpr int kRecipientPauseMs = 4000;
// SmsLog.iErrCode of a part that failed.
inline constexpr int kSendFailedCode = 102;

class SendEngine : public QObject {
  Q_OBJECT

 public:
  explicit SendEngine(AppContext& context, QObject* parent = nullptr);
  ~SendEngine() override;

  // Checks and starts a send of `content` to the numbers of `recipients` (one a line). `done`
  // gets the outcome: at once when refused, after the last part otherwise.
  void Send(const QString& content, const QString& recipients, SendDone done);

  bool Running() const { return job_ != nullptr; }
  // The card restarted and dropped the send: the parts not yet sent are recorded failed and the
  // job ends. ModemState is left for the card's status to decide.
  void Stop();
  // "Sending.." and more dots as the job goes; empty when idle.
  QString Progress() const { return progress_; }

 signals:
  void runningChanged(bool running);
  void progressChanged(const QString& progress);

 private:
  struct Job;

  // The refusal of a send, or an empty outcome message when it may go.
  SendOutcome Check(const QString& content, const QString& recipients, Job& job) const;
  void OnNetwork(bool inService);
  void NextPart();
  void OnTried(int result);
  void AfterPart(bool accepted);
  void Finish(SendOutcome outcome);
  // Runs `next` after `milliseconds`, or at once when ExitRequested is set meanwhile.
  void Pause(int milliseconds, std::function<void()> next);
  void SetProgress(int dots);
  // The job is to end without sending more: the program is closing or the card restarted.
  bool Ending() const;

  AppContext& context_;
  std::unique_ptr<Job> job_;
  bool stopping_ = false;
  std::unique_ptr<Timer> pause_;
  std::unique_ptr<Timer> exitWatch_;
  std::function<void()> afterPause_;
  QString progress_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k2760
