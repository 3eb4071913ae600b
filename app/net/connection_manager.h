// Going online: the account in force is checked, the card's network asked (up to three times),
// the card's port handed from the library to pppd, the connection's progress followed, its
// traffic metered, and at every end (hang-up, failed dial, network drop, lost link, program
// closed) the meter stopped with its record's final figures and the port taken back. ModemState
// is 3 from the hand-over until the port is really back; only then is it ready (1) again.
#pragma once

#include "core/feature_links.h"
#include "net/traffic_meter.h"
#include "platform/dialer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace k2760 {

struct AppContext;

// How a connect or disconnect ended, for the page and the socket commands.
struct NetOutcome {
  enum class Kind { kDone, kFailed, kRefused };
  Kind kind = Kind::kDone;
  QString text;  // what the user is told; empty when there is nothing to say
};
using NetDone = std::function<void(const NetOutcome&)>;

// The dial account in force: an empty NETTYPE or "Default" is the default set.
DialAccount AccountInForce(const AppSettings& settings);

class ConnectionManager : public QObject, public ConnectionStatus, public ConnectionCloser {
  Q_OBJECT

 public:
  enum class Phase { kOffline, kChecking, kDialling, kOnline, kEnding };
  Q_ENUM(Phase)

  ConnectionManager(AppContext& context, Dialer& dialer, TrafficMeter& meter,
                    QObject* parent = nullptr);
  ~ConnectionManager() override;

  // `done` runs once the connection is up or the dial has failed (or at once when refused).
  void Connect(NetDone done = {});
  // `done` runs once the port is back.
  void Disconnect(NetDone done = {});

  Phase CurrentPhase() const { return phase_; }
  QString StatusText() const { return status_; }

  // ConnectionStatus.
  bool Online() const override { return phase_ == Phase::kOnline; }
  std::int64_t ConnectedSeconds() const override { return meter_.ConnectedSeconds(); }
  std::int64_t SentBytes() const override { return static_cast<std::int64_t>(meter_.SentBytes()); }
  std::int64_t ReceivedBytes() const override {
    return static_cast<std::int64_t>(meter_.ReceivedBytes());
  }
  // ConnectionCloser.
  bool IsDialInProgress() const override;
  void EndConnection(std::function<void()> done) override;

 signals:
  void phaseChanged(k2760::ConnectionManager::Phase phase);
  void statusChanged(const QString& text);
  // The connection has ended and the port is about to go back to the library: whatever reads
  // the card's other tty while online stops now.
  void endingConnection();
  // The library has the port again.
  void portReclaimed();

 private:
  void Dial();
  void OnDialState(DialState state, const QString& interfaceName);
  void OnDialFinished(int code, const QString& text);
  // Hands the port back to the library on the card thread; `then` runs once it is done.
  void ReclaimPort(std::function<void()> then);
  void SetPhase(Phase phase);
  void SetStatus(const QString& text);
  QString Text(const char* english, const char* chinese) const;
  void Finish(NetDone& done, NetOutcome::Kind kind, const QString& text);

  AppContext& context_;
  Dialer& dialer_;
  TrafficMeter& meter_;
  Phase phase_ = Phase::kOffline;
  QString status_;
  NetDone connectDone_;
  NetDone disconnectDone_;
  std::function<void()> endDone_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace k2760
