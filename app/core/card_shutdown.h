// The end of every exit path (close, suspend, unplugged card): mark the card released, stop
// card events, close the port and release the settings.
#pragma once

namespace k2760 {

struct AppContext;

void ShutdownCard(AppContext& context);

}  // namespace k2760
