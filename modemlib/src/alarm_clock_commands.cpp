// The card's alarm clock.
#include "command_text.h"
#include "k2760.h"

// The last four values go right-aligned in two characters:
// ---> AT$HTARM=1, 7, 5,30, 0     <--- OK
int32_t At_SetClock(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return k2760::SendCommand("AT$HTARM=%d,%2d,%2d,%2d,%2d\r", a, b, c, d, e);
}

// ---> AT$HTARMR     <--- OK
int32_t At_DelClock(void) { return k2760::SendCommand("AT$HTARMR\r"); }
