/*
 * Answers `status` by first taking a snapshot from the shared AppState and the optional
 * connection. It then either replies at once or queues one At_CDMA call on the card queue and
 * replies from that call's completion, with the network filled in. The snapshot is copied into the
 * completion, so the reply describes the moment of the request even if the state changes while the
 * card is busy.
 */
#include "core/status_command.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/clock.h"
#include "core/event_dispatch.h"
#include "core/feature_links.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace k2760 {
namespace {

constexpr const char* kCardClockFormat = "yyyy-MM-dd'T'HH:mm:ss";

template <class Number>
QJsonValue NumberOrNull(const std::optional<Number>& value) {
  // Widening to qint64 lets one template serve any integer type; an empty optional becomes JSON
  // null.
  return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue CardClockValue(const std::optional<std::int64_t>& seconds) {
  if (!seconds) return QJsonValue(QJsonValue::Null);
  return QDateTime::fromSecsSinceEpoch(*seconds, Qt::LocalTime)
      .toString(QLatin1String(kCardClockFormat));
}

// The card is asked neither while it is unusable nor while a connection holds its port (the
// dial-up feature may know before the modem state follows).
bool AsksCard(const AppState& state, const StatusSnapshot& snapshot) {
  return CardCanBeAsked(state.modemState) && !snapshot.online;
}

// What the program knows now, without asking the card.
StatusSnapshot TakeSnapshot(const AppContext& context, const ConnectionStatus* connection) {
  const AppState& state = context.state;
  StatusSnapshot snapshot;
  snapshot.modemState = state.modemState;
  snapshot.uimStatus = state.uimStatus;
  snapshot.unread = state.unreadCount;
  if (connection != nullptr) {
    snapshot.online = connection->Online();
    snapshot.connectedSeconds = connection->ConnectedSeconds();
    snapshot.sentBytes = connection->SentBytes();
    snapshot.receivedBytes = connection->ReceivedBytes();
  }
  // AsksCard reads snapshot.online, so it must come after the connection fields above. While the
  // card cannot be asked or a connection is up, the last measured signal is set aside and
  // kAssumedSignal is reported instead.
  snapshot.signalPercent =
      SignalLevelPercent(AsksCard(state, snapshot) ? state.lastSignal : kAssumedSignal);
  if (state.cardClock.Known()) {
    // The clock is worked out from the elapsed-time counter; the card is not asked for it.
    snapshot.cardClock = state.cardClock.SecondsAt(context.clock.ElapsedMs());
  }
  return snapshot;
}

CommandReply StatusReply(const StatusSnapshot& snapshot) {
  return CommandReply{kCommandDone, QString::fromUtf8(StatusJson(snapshot)), {}};
}

}  // namespace

QByteArray StatusJson(const StatusSnapshot& snapshot) {
  const QJsonObject object{
      {QLatin1String("modem_state"), snapshot.modemState},
      {QLatin1String("uim_status"), snapshot.uimStatus},
      {QLatin1String("signal"), snapshot.signalPercent},
      {QLatin1String("network"), NumberOrNull(snapshot.network)},
      {QLatin1String("unread"), snapshot.unread},
      {QLatin1String("online"), snapshot.online},
      {QLatin1String("connected_seconds"), qint64{snapshot.connectedSeconds}},
      {QLatin1String("sent_bytes"), qint64{snapshot.sentBytes}},
      {QLatin1String("received_bytes"), qint64{snapshot.receivedBytes}},
      {QLatin1String("card_clock"), CardClockValue(snapshot.cardClock)},
  };
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void RegisterStatusCommand(CommandRegistry& registry, AppContext& context,
                           const ConnectionStatus* connection) {
  CommandHandler handler = [&context, connection](const CommandRequest& request,
                                                  CommandResponder reply) {
    // Any argument at all is refused with the usage line, and no card work is started.
    if (!request.arguments.isEmpty()) {
      reply({kCommandRefused, {}, {QStringLiteral("usage: k2760 %1").arg(kStatusUsage.synopsis)}});
      return;
    }
    StatusSnapshot snapshot = TakeSnapshot(context, connection);
    if (!AsksCard(context.state, snapshot)) {
      reply(StatusReply(snapshot));
      return;
    }
    // The job only returns the value. A failed At_CDMA leaves network empty, which StatusJson
    // writes as null.
    context.cardQueue.Submit<std::optional<int>>(
        [](const CardLibrary& card) -> std::optional<int> {
          int32_t network = 0;
          if (card.At_CDMA(&network) != K2760_OK) return std::nullopt;
          return network;
        },
        [snapshot, reply = std::move(reply)](std::optional<int> network) mutable {
          snapshot.network = network;
          reply(StatusReply(snapshot));
        });
  };
  registry.Register(CommandEntry{kStatusUsage, {}, std::move(handler)});
}

}  // namespace k2760
