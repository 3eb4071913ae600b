// Service mode: the card opens it for its service code; PIN settings change only while it is
// open.
#include "command_text.h"
#include "k2760.h"

// ---> AT$HTSSP=315372     <--- OK
// K2760_OK when the card accepted the code and opened its service mode.
int32_t At_SVROPEN(const char* code) {
  return k2760::SendTextCommand("AT$HTSSP=%s\r", code);
}

// ---> AT$HTFSP     <--- OK
int32_t At_SVRCLOSE(void) { return k2760::SendCommand("AT$HTFSP\r"); }
