// The byte counters of a network interface, from /sys/class/net/<interface>/statistics (under
// $K2760_SYSROOT when set): 64-bit, unlike the link statistics getifaddrs reports, which wrap
// at 4 GB.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace k2760 {

struct InterfaceCounters {
  std::uint64_t receivedBytes = 0;
  std::uint64_t sentBytes = 0;
};

// Nothing when the interface is not there (any more) or its counters cannot be read.
std::optional<InterfaceCounters> ReadInterfaceCounters(const QString& interface,
                                                       const QString& systemRoot);

}  // namespace k2760
