/*
 * Binds each call event id to the matching controller method; every route but the ring ignores the
 * event's data.
 */
#include "calls/call_events.h"

#include "calls/call_controller.h"
#include "core/card_text.h"
#include "core/event_dispatch.h"

#include <k2760.h>

namespace k2760 {

void RouteCallEvents(EventDispatch& events, CallController& controller) {
  events.Route(K2760_EV_CALL_CONNECTED, [&controller](qintptr) { controller.OnCallConnected(); });
  events.Route(K2760_EV_REMOTE_ALERTING, [&controller](qintptr) { controller.OnRemoteAlerting(); });
  events.Route(K2760_EV_CALL_CANCELLED, [&controller](qintptr) { controller.OnCallEnded(); });
  events.Route(K2760_EV_CALL_ENDED, [&controller](qintptr) { controller.OnCallEnded(); });
  events.Route(K2760_EV_EARPHONE, [&controller](qintptr) { controller.OnEarphoneKey(); });
  // The dispatch frees the block once this returns: the caller's text is copied, never kept.
  events.Route(K2760_EV_RINGING, [&controller](qintptr block) {
    // The ring's data is a pointer to the caller's text, read at most kCallerTextBytes long; a
    // null block becomes an empty caller.
    const auto* text = reinterpret_cast<const char*>(block);
    controller.OnRing(text != nullptr ? FromCardText(text, kCallerTextBytes) : QString());
  });
}

}  // namespace k2760
