// The one operation every At export is built on: write a command, wait for its answer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace k2760 {

inline constexpr std::size_t kAnswerSize = 2048;

// Writes `command` (with its line end) to the card and waits up to the answer timeout.
// On completion copies the answer text into `answer` (NUL-terminated, at most kAnswerSize - 1
// bytes) and returns the answer's result (1 or -2). Returns -12 when the port is not open,
// -11 on timeout (answer untouched).
int Transact(const char* command, char* answer);

// Posts an event to the registered window; false when none is registered.
bool PostEvent(uint32_t code, intptr_t param);

// Tests replace the port with a scripted card: `fn` receives each command and fills the answer.
using TransactHook = int (*)(void* context, const char* command, char* answer);
void SetTransactHookForTesting(TransactHook fn, void* context);

}  // namespace k2760
