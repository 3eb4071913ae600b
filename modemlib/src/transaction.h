// The one operation every At export is built on: write a command, wait for its answer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace k2760 {

inline constexpr std::size_t kAnswerSize = 2048;

// Writes `command` (with its line end) to the card and waits up to the answer timeout.
// On completion copies the answer text into `answer` (NUL-terminated, at most kAnswerSize - 1
// bytes) and returns the answer's result (K2760_OK or K2760_CARD_ERROR). Returns K2760_PORT_CLOSED
// when the port is not open, K2760_TIMEOUT on timeout (answer untouched). One caller at a time: a
// second thread waits until the first one's command is answered or given up.
int Transact(const char* command, char* answer);

// Keeps the card to the calling thread for the object's life, so that the commands of one
// export (a code and then the setting it unlocks, a scan of the book) are not interleaved with
// another thread's. Commands go through Transact as usual.
class CommandSequence {
 public:
  CommandSequence();
  ~CommandSequence();
  CommandSequence(const CommandSequence&) = delete;
  CommandSequence& operator=(const CommandSequence&) = delete;
};

// Posts an event to the registered window; false when none is registered.
bool PostEvent(uint32_t code, intptr_t param);

// Tests replace the port with a scripted card: `fn` receives each command and fills the answer.
using TransactHook = int (*)(void* context, const char* command, char* answer);
void SetTransactHookForTesting(TransactHook fn, void* context);

}  // namespace k2760
