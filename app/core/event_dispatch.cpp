#include "core/event_dispatch.h"

#include "core/app_context.h"
#include "core/app_startup.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/card_shutdown.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "platform/serial_discovery.h"
#include "platform/working_set.h"

#include <algorithm>
#include <iterator>

namespace k2760 {
namespace {

// Room for At_TIME's text answer.
constexpr int kCardTimeTextSize = 20;

// What At_RUIM gave.
struct UimAnswer {
  int32_t result = K2760_PORT_CLOSED;
  int32_t status = -1;
};

UimAnswer ReadUim(const CardLibrary& card) {
  UimAnswer answer;
  // A library bound without the export has nothing to say.
  if (card.At_RUIM) answer.result = card.At_RUIM(&answer.status);
  return answer;
}

}  // namespace

struct EventDispatch::PollResult {
  bool askedSignal = false;
  int32_t signalResult = 0;
  int32_t rssi = 0;
  bool askedClock = false;
  int32_t cardTime = 0;
};

bool CardCanBeAsked(ModemStateValue modemState) {
  return modemState >= 0 && modemState != kModemOnline;
}

int SignalLevelPercent(int rssi) {
  if (rssi < 91) return 100;
  if (rssi <= 94) return 80;
  if (rssi <= 98) return 60;
  if (rssi <= 102) return 40;
  if (rssi <= 104) return 20;
  return 0;
}

EventDispatch::EventDispatch(AppContext& context, DispatchHost& host)
    : context_(context), host_(host) {}

EventDispatch::~EventDispatch() { QObject::disconnect(bridgeConnection_); }

void EventDispatch::Route(int eventCode, Handler handler) { routes_[eventCode] = std::move(handler); }

void EventDispatch::Attach(CardEventBridge& bridge) {
  QObject::disconnect(bridgeConnection_);
  bridgeConnection_ = QObject::connect(&bridge, &CardEventBridge::cardEvent, &bridge,
                                       [this](int eventCode, qintptr parameter) {
                                         OnCardEvent(eventCode, parameter);
                                       });
}

void EventDispatch::SetPresenceCheck(std::function<bool()> isCardPresent) {
  isCardPresent_ = std::move(isCardPresent);
}

void EventDispatch::Start() {
  if (!isCardPresent_) {
    isCardPresent_ = PortPresenceCheck(context_.facts.cardPort, SystemRootFromEnvironment());
  }
  presenceTicks_ = 0;
  running_ = true;
  cardRemoved_ = false;
  housekeeping_ = context_.clock.CreateTimer();
  housekeeping_->StartRepeating(kHousekeepingPeriodMs, [this] { HousekeepingTick(); });
  signalPoll_ = context_.clock.CreateTimer();
  signalPoll_->StartRepeating(kSignalPollPeriodMs, [this] { PollSignalAndClock(); });
  if (context_.settings.bMem != 0) {
    trim_ = context_.clock.CreateTimer();
    trim_->StartRepeating(context_.settings.iSec * 1000, [] { TrimWorkingSet(); });
  }
  // The window shows signal and, as soon as the card gives it, its clock right away.
  PollSignalAndClock();
}

void EventDispatch::Stop() {
  running_ = false;
  for (std::unique_ptr<Timer>* timer : {&housekeeping_, &signalPoll_, &trim_}) {
    if (*timer) (*timer)->Stop();
  }
}

void EventDispatch::OnCardEvent(int eventCode, qintptr parameter) {
  AppState& state = context_.state;
  switch (eventCode) {
    case K2760_EV_CARD_READY:
      // Queued from before the port went to the data connection: the card is online now.
      if (state.modemState == kModemOnline) break;
      // The card has restarted: a call it carried is gone, and so is a message being sent.
      if (auto ended = routes_.find(K2760_EV_CALL_ENDED); ended != routes_.end() && ended->second) {
        ended->second(0);
      }
      for (const auto& handler : restartHandlers_) handler();
      // A card that restarts may ask for its PIN again: "ready" means only that it answers.
      RequestEchoOff(true);
      break;
    case K2760_EV_STATUS_TOKEN:
      state.messageHoldOff = true;
      holdOffTicks_ = 0;
      break;
    case K2760_EV_CODE_REQUEST:
      if (state.modemState == kModemOnline) break;
      state.modemState = kModemPukNeeded;
      RequestEchoOff();
      break;
    case K2760_EV_PORT_LOST:
      // The library has closed the link: every command would fail from now on.
      if (running_) EndForRemovedCard();
      break;
    default:
      if (auto route = routes_.find(eventCode); route != routes_.end() && route->second) {
        route->second(parameter);
      }
      break;
  }
  // The caller-text blocks belong to the program once posted, routed or not.
  if ((eventCode == K2760_EV_RINGING || eventCode == K2760_EV_CALL_WAITING) && parameter != 0) {
    context_.card.DelMemory(reinterpret_cast<void*>(parameter));
  }
}

void EventDispatch::AddRestartHandler(std::function<void()> handler) {
  restartHandlers_.push_back(std::move(handler));
}

void EventDispatch::RefreshUimStatus() {
  if (uimReadPending_) return;
  uimReadPending_ = true;
  context_.cardQueue.Submit<UimAnswer>([](const CardLibrary& card) { return ReadUim(card); },
                                       [this](UimAnswer answer) {
                                         uimReadPending_ = false;
                                         ApplyUimStatus(answer.result, answer.status, false);
                                       });
}

void EventDispatch::ApplyUimStatus(int32_t result, int32_t status, bool readyWhenUnread) {
  AppState& state = context_.state;
  const bool read = result == K2760_OK && !UimStatusText(status, true).isEmpty();
  if (!read && !readyWhenUnread) return;
  const int before = state.uimStatus;
  if (read) state.uimStatus = status;
  const ModemStateValue busy[] = {kModemOnline, kModemInCall, kModemSending};
  if (std::find(std::begin(busy), std::end(busy), state.modemState) != std::end(busy)) return;
  if (!read) {
    // The card said it is ready and would not say more: take its word.
    state.modemState = kModemReady;
    return;
  }
  switch (status) {
    case kUimNeedsPuk:
      state.modemState = kModemPukNeeded;
      break;
    case kUimNotLocked:
    case kUimReady:
      state.modemState = kModemReady;
      break;
    default:  // no UIM card, PIN needed, blocked for good
      state.modemState = kModemPinNeeded;
      break;
  }
  if (status != before && state.modemState != kModemReady) {
    host_.SetPanelText(UimStatusText(status, context_.settings.English()));
  }
}

void EventDispatch::HousekeepingTick() {
  AppState& state = context_.state;
  if (state.messageHoldOff && ++holdOffTicks_ >= kMessageHoldOffSeconds) {
    state.messageHoldOff = false;
    holdOffTicks_ = 0;
  }
  if (state.cardClock.Known()) host_.ShowCardClock(state.cardClock.SecondsAt(context_.clock.ElapsedMs()));
  if (state.unreadCount <= 0) host_.RemoveStatusIcon(kNewMessageIcon);
  ++presenceTicks_;
  if (presenceTicks_ == kPresenceCheckEveryTicks - 1) {
    CheckCardPresent();
  } else if (presenceTicks_ >= kPresenceCheckEveryTicks) {
    presenceTicks_ = 0;
  }
}

void EventDispatch::RequestEchoOff(bool readUim) {
  if (echoOffPending_) {
    if (readUim && !echoOffReadsUim_) RefreshUimStatus();
    return;
  }
  echoOffPending_ = true;
  echoOffReadsUim_ = readUim;
  // Every answer parser relies on echo being off, the UIM status read among them.
  context_.cardQueue.Submit<UimAnswer>(
      [readUim](const CardLibrary& card) {
        card.AtEx(0);
        return readUim ? ReadUim(card) : UimAnswer{};
      },
      [this, readUim](UimAnswer answer) {
        echoOffPending_ = false;
        if (readUim) ApplyUimStatus(answer.result, answer.status, true);
      });
}

bool EventDispatch::CheckCardPresent() {
  if (cardRemoved_) return false;
  if (!isCardPresent_ || isCardPresent_()) return true;
  EndForRemovedCard();
  return false;
}

void EventDispatch::EndForRemovedCard() {
  if (cardRemoved_) return;
  cardRemoved_ = true;
  host_.EndConnectionForExit();
  // No tick may ask the vanished card while the message is up.
  Stop();
  context_.prompter.ShowMessage(context_.Text("The wireless modem is pull out!", "无线上网卡被拔出!"),
                                QStringLiteral("K2760"), Prompter::Icon::Stop);
  context_.state.exitRequested = true;
  ShutdownCard(context_);
  host_.CloseMainWindow();
}

void EventDispatch::PollSignalAndClock() {
  AppState& state = context_.state;
  // A card pulled out since the last presence check would hold every command for the whole
  // answer timeout: end at once instead of asking it.
  if (!CheckCardPresent()) return;
  PollResult request;
  request.askedSignal = CardCanBeAsked(state.modemState);
  request.askedClock = !state.cardClock.Known();
  if (!request.askedSignal) host_.SetSignalLevel(SignalLevelPercent(kAssumedSignal));
  if ((!request.askedSignal && !request.askedClock) || pollPending_) return;
  pollPending_ = true;
  context_.cardQueue.Submit<PollResult>(
      [request](const CardLibrary& card) {
        PollResult result = request;
        if (result.askedSignal) result.signalResult = card.At_RSSI(&result.rssi);
        if (result.askedClock) {
          char text[kCardTimeTextSize] = {};
          result.cardTime = card.At_TIME(text);
        }
        return result;
      },
      [this](PollResult result) {
        pollPending_ = false;
        if (running_) ApplyPoll(result);
      });
}

void EventDispatch::ApplyPoll(const PollResult& result) {
  AppState& state = context_.state;
  if (result.askedSignal) {
    if (result.signalResult == K2760_OK) state.lastSignal = result.rssi;
    host_.SetSignalLevel(SignalLevelPercent(state.lastSignal));
  }
  if (!result.askedClock || result.cardTime <= 0 || state.cardClock.Known()) return;
  state.cardClock.Set(result.cardTime, context_.clock.ElapsedMs());
  host_.ShowCardClock(result.cardTime);
  TrimWorkingSet();
  host_.OnCardClockKnown();
}

}  // namespace k2760
