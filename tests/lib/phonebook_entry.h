// Building the phonebook records tests write to the card.
#pragma once

#include <cstring>

#include "k2760.h"

namespace k2760::testing {

inline PbEntry Entry(int32_t index, const char* number, const char* name) {
  PbEntry entry{};
  entry.index = index;
  std::strncpy(entry.number, number, sizeof entry.number - 1);
  std::strncpy(entry.name, name, sizeof entry.name - 1);
  return entry;
}

}  // namespace k2760::testing
