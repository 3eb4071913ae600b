#include "core/event_dispatch.h"

#include "core/app_context.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_shutdown.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "platform/serial_discovery.h"
#include "platform/working_set.h"

namespace k2760 {
namespace {

// The signal shown while the card cannot be asked (online, or not usable): a full bar.
constexpr int kAssumedSignal = 60;

}  // namespace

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
    isCardPresent_ = PortPresenceCheck(context_.settings.port, SystemRootFromEnvironment());
  }
  context_.state.presenceTicks = 0;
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
  for (std::unique_ptr<Timer>* timer : {&housekeeping_, &signalPoll_, &trim_}) {
    if (*timer) (*timer)->Stop();
  }
}

void EventDispatch::OnCardEvent(int eventCode, qintptr parameter) {
  AppState& state = context_.state;
  switch (eventCode) {
    case K2760_EV_CARD_READY:
      state.modemState = kModemReady;
      context_.card.AtEx(0);
      break;
    case K2760_EV_STATUS_TOKEN:
      state.messageHoldOff = 1;
      state.holdOffTicks = 0;
      break;
    case K2760_EV_CODE_REQUEST:
      state.modemState = kModemPukNeeded;
      context_.card.AtEx(0);
      break;
    case K2760_EV_PORT_LOST:
      break;  // the presence check ends the program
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

void EventDispatch::HousekeepingTick() {
  AppState& state = context_.state;
  if (state.messageHoldOff == 1 && ++state.holdOffTicks >= kMessageHoldOffSeconds) {
    state.messageHoldOff = 0;
    state.holdOffTicks = 0;
  }
  if (state.cardClock > 0) {
    ++state.cardClock;
    host_.ShowCardClock(state.cardClock);
  }
  if (state.unreadCount <= 0) host_.RemoveStatusIcon(kNewMessageIcon);
  ++state.presenceTicks;
  if (state.presenceTicks == kPresenceCheckEveryTicks - 1) {
    CheckCardPresent();
  } else if (state.presenceTicks >= kPresenceCheckEveryTicks) {
    state.presenceTicks = 0;
  }
}

bool EventDispatch::CheckCardPresent() {
  if (!isCardPresent_ || isCardPresent_()) return true;
  host_.EndConnectionForExit();
  // No tick may ask the vanished card while the message is up.
  Stop();
  context_.prompter.ShowMessage(context_.Text("The wireless modem is pull out!", "无线上网卡被拔出!"),
                                QStringLiteral("K2760"), Prompter::Icon::Stop);
  context_.state.exitRequested = true;
  ShutdownCard(context_);
  host_.CloseMainWindow();
  return false;
}

void EventDispatch::PollSignalAndClock() {
  AppState& state = context_.state;
  // A card pulled out since the last presence check would hold every command for the whole
  // answer timeout: end at once instead of asking it.
  if (!CheckCardPresent()) return;
  if (state.modemState >= 0 && state.modemState != kModemOnline) {
    int32_t rssi = 0;
    if (context_.card.At_RSSI(&rssi) == K2760_OK) state.lastSignal = rssi;
    host_.SetSignalLevel(SignalLevelPercent(state.lastSignal));
  } else {
    host_.SetSignalLevel(SignalLevelPercent(kAssumedSignal));
  }

  if (state.cardClock > 0) return;
  char text[20] = {};
  const int32_t cardTime = context_.card.At_TIME(text);
  if (cardTime <= 0) {
    state.cardClock = 0;
    return;
  }
  state.cardClock = cardTime;
  host_.ShowCardClock(state.cardClock);
  TrimWorkingSet();
  host_.OnCardClockKnown();
}

}  // namespace k2760
