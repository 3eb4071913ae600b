// The card's call events, routed to the call controller: connected (20), remote alerting (21),
// ended before an answer (22), ended (23), ringing (24) and the headset key (28). A call waiting
// during a conversation (25) and the card's origination and termination notices (26, 27) change
// nothing: the call on the line stays as it is, and its own events tell how it goes.
#pragma once

namespace k2760 {

class CallController;
class EventDispatch;

// The caller block of a ring: 20 bytes of GBK text and its NUL.
inline constexpr int kCallerTextBytes = 21;

// The routes hold `controller` by reference: it must outlive the dispatch's use of them.
void RouteCallEvents(EventDispatch& events, CallController& controller);

}  // namespace k2760
