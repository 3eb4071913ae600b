/*
 * Runs the connection's life as a phase machine: offline, checking, dialling, online, ending.
 * Connect refuses or starts the network check. Dial hands the port to the dialer. The dialer's
 * signals drive OnDialState and OnDialFinished, and every end goes through ReclaimPort before the
 * phase is offline again. Each pending caller has its own slot, connectDone_, disconnectDone_ or
 * endDone_, and Finish or OnDialFinished calls and empties it exactly once.
 */
#include "net/connection_manager.h"

#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_state_texts.h"
#include "net/network_settings.h"

namespace k2760 {
namespace {

constexpr int kNetworkTries = 3;
constexpr int32_t kNetworkAvailable = 2;
constexpr int kPortBaudRate = 115200;

}  // namespace

DialAccount AccountInForce(const AppSettings& settings) {
  // Out of the box NETTYPE is empty: the user dials with the default account.
  if (SelectedSet(settings) == AccountSet::kDefault) {
    return {settings.isp, settings.netUser, settings.netKey};
  }
  return {settings.ispCustom, settings.netUserCustom, settings.netKeyCustom};
}

ConnectionManager::ConnectionManager(AppContext& context, Dialer& dialer, TrafficMeter& meter,
                                     QObject* parent)
    : QObject(parent), context_(context), dialer_(dialer), meter_(meter) {
  connect(&dialer_, &Dialer::stateChanged, this, &ConnectionManager::OnDialState);
  connect(&dialer_, &Dialer::finished, this, &ConnectionManager::OnDialFinished);
}

ConnectionManager::~ConnectionManager() { *alive_ = false; }

QString ConnectionManager::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

// Both phases before the link is up count as a dial in progress.
bool ConnectionManager::IsDialInProgress() const {
  return phase_ == Phase::kChecking || phase_ == Phase::kDialling;
}

void ConnectionManager::SetPhase(Phase phase) {
  if (phase_ == phase) return;
  phase_ = phase;
  emit phaseChanged(phase);
}

void ConnectionManager::SetStatus(const QString& text) {
  status_ = text;
  emit statusChanged(text);
}

// The slot is emptied before the call, so a caller that connects or disconnects again from its
// callback can fill it anew.
void ConnectionManager::Finish(NetDone& done, NetOutcome::Kind kind, const QString& text) {
  if (!done) return;
  NetDone call = std::move(done);
  done = {};
  call({kind, text});
}

void ConnectionManager::Connect(NetDone done) {
  const ModemStateValue modemState = context_.state.modemState;
  QString refusal;
  // The refusals are checked in order: a connection in progress, a PIN or PUK lock, a card that is
  // not ready, and last the account itself.
  if (phase_ != Phase::kOffline) {
    refusal = Text("Already connected or connecting.", "已经连接或正在连接.");
  } else if (modemState == kModemPinNeeded || modemState == kModemPukNeeded) {
    refusal = Text(kPinLockedText.english, kPinLockedText.chinese);
  } else if (modemState != kModemReady) {
    refusal = Text("The card is not ready.", "无线上网卡未就绪.");
  } else if (const std::optional<QString> bad =
                 RefusalOf(AccountInForce(context_.settings), context_.settings.English())) {
    refusal = *bad;
  }
  if (!refusal.isEmpty()) {
    if (done) done({NetOutcome::Kind::kRefused, refusal});
    return;
  }
  connectDone_ = std::move(done);
  SetPhase(Phase::kChecking);
  context_.cardQueue.Submit<bool>(
      [](const CardLibrary& card) {
        for (int attempt = 0; attempt < kNetworkTries; ++attempt) {
          int32_t service = 0;
          if (card.At_CDMA(&service) == K2760_OK && service == kNetworkAvailable) return true;
        }
        return false;
      },
      [this, alive = alive_](bool available) {
        // A phase that has left kChecking means EndConnection dropped the check, so its result is
        // ignored.
        if (!*alive || phase_ != Phase::kChecking) return;
        if (available) return Dial();
        SetPhase(Phase::kOffline);
        Finish(connectDone_, NetOutcome::Kind::kFailed,
               Text("Net busy,try again after 5 sec.", "网络忙,请5秒后再试."));
      });
}

void ConnectionManager::Dial() {
  // From here the port is pppd's: every feature sees the card as online and leaves it alone.
  context_.state.modemState = kModemOnline;
  SetPhase(Phase::kDialling);
  // The port is let go on the card thread, after whatever request it was still running.
  context_.cardQueue.Run([](const CardLibrary& card) { card.ClosePort(); }, [this] {
    if (phase_ != Phase::kDialling) {
      // Disconnected while the port was being let go: there is no pppd to stop.
      OnDialFinished(kDialCancelled, DialEndText(kDialCancelled, context_.settings.English()));
      return;
    }
    // If the dialer will not start, the port is taken back before the dial is reported failed with
    // the dialer's text.
    if (!dialer_.Start(AccountInForce(context_.settings), context_.facts.cardPort)) {
      SetStatus(dialer_.RefusalText());
      ReclaimPort([this] {
        SetPhase(Phase::kOffline);
        Finish(connectDone_, NetOutcome::Kind::kFailed, status_);
      });
    }
  });
}

void ConnectionManager::OnDialState(DialState state, const QString& interfaceName) {
  if (const std::optional<QString> text = DialProgressText(state, context_.settings.English())) {
    SetStatus(*text);
  }
  // The status follows every state. Only a connect while dialling counts, so a late kConnected
  // during ending is ignored.
  if (state != DialState::kConnected || phase_ != Phase::kDialling) return;
  SetPhase(Phase::kOnline);
  meter_.Start(interfaceName);
  Finish(connectDone_, NetOutcome::Kind::kDone, status_);
}

void ConnectionManager::OnDialFinished(int code, const QString& text) {
  // However the connection ended, its record gets its final figures first.
  meter_.Stop();
  SetStatus(text);
  // The port is taken back before any caller hears of the end, so modemState is already decided
  // when they run.
  ReclaimPort([this, code, text] {
    SetPhase(Phase::kOffline);
    // Only a hang-up or cancel that was asked for counts as a done disconnect. A drop or a failed
    // dial reports failed.
    const bool asked = code == kDialHungUp || code == kDialCancelled;
    Finish(connectDone_, NetOutcome::Kind::kFailed, text);
    Finish(disconnectDone_, asked ? NetOutcome::Kind::kDone : NetOutcome::Kind::kFailed, text);
    if (endDone_) {
      auto done = std::move(endDone_);
      endDone_ = {};
      done();
    }
  });
}

void ConnectionManager::ReclaimPort(std::function<void()> then) {
  emit endingConnection();
  const AppSettings& settings = context_.settings;
  context_.cardQueue.Submit<int32_t>(
      [port = context_.facts.cardPort.toUtf8(), byteSize = settings.byteSize,
       stopBits = settings.stopBits, parity = settings.parity](const CardLibrary& card) {
        // The port is reopened with the user's settings and the fixed baud rate.
        const int32_t opened =
            card.InitPort(port.constData(), kPortBaudRate, byteSize, stopBits, parity);
        // Every answer parser relies on echo being off, whatever the data call left.
        if (opened == K2760_OK) card.AtEx(0);
        return opened;
      },
      [this, then = std::move(then)](int32_t opened) {
        // Ready only once the library has the port again; until then the card stays unusable.
        context_.state.modemState = opened == K2760_OK ? kModemReady : kModemNoCard;
        if (opened == K2760_OK) emit portReclaimed();
        then();
      });
}

void ConnectionManager::Disconnect(NetDone done) {
  // A connect still in its network check is not online or dialling, so it is refused here.
  if (phase_ != Phase::kOnline && phase_ != Phase::kDialling) {
    if (done) done({NetOutcome::Kind::kRefused, Text("Not connected.", "未连接.")});
    return;
  }
  disconnectDone_ = std::move(done);
  const bool dialling = phase_ == Phase::kDialling;
  SetPhase(Phase::kEnding);
  SetStatus(Text("Disconnecting...", "正在断开..."));
  if (dialling) {
    dialer_.Cancel();
  } else {
    dialer_.HangUp();
  }
}

void ConnectionManager::EndConnection(std::function<void()> done) {
  // Nothing is held yet while offline or checking, so the phase is set offline and done runs at
  // once.
  if (phase_ == Phase::kOffline || phase_ == Phase::kChecking) {
    SetPhase(Phase::kOffline);
    done();
    return;
  }
  endDone_ = std::move(done);
  // While the connection is already ending, endDone_ waits for the pending OnDialFinished, and no
  // second disconnect is started.
  if (phase_ != Phase::kEnding) Disconnect();
}

}  // namespace k2760
