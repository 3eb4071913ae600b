// The ordinal of every export: the program binds the library through this table, so the
// numbers are part of the interface and never change.
#include <array>

#include "k2760.h"

namespace {

struct OrdinalEntry {
  int32_t ordinal;
  void* address;
};

template <typename F>
void* Address(F* function) {
  return reinterpret_cast<void*>(function);
}

const OrdinalEntry kExports[] = {
    {1, Address(InitPort)},
    {2, Address(ClosePort)},
    {14, Address(Str2Hex)},
    {29, Address(AtEx)},
    {51, Address(ModemEventNotify)},
    {52, Address(DelMemory)},
    {58, Address(InitComParam)},
    {59, Address(deleteLog)},
    {62, Address(At)},
};

}  // namespace

void* k2760_export(int32_t ordinal) {
  for (const OrdinalEntry& e : kExports)
    if (e.ordinal == ordinal) return e.address;
  return nullptr;
}
