// The end of every exit path (close, suspend, unplugged card): mark the card released and close
// the port (which releases a command still waiting for the card).
#pragma once

namespace k2760 {

struct AppContext;

void ShutdownCard(AppContext& context);

}  // namespace k2760
