/*
 * Sets cardReleased before closing, so late replies see it; an unbound ClosePort is skipped.
 */
#include "core/card_shutdown.h"

#include "core/app_context.h"
#include "core/card_library.h"

namespace k2760 {

void ShutdownCard(AppContext& context) {
  context.state.cardReleased = true;
  if (context.card.ClosePort != nullptr) context.card.ClosePort();
}

}  // namespace k2760
