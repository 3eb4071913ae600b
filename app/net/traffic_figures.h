// How the connect page writes byte counts, in decimal units (1 KB is 1,000 bytes, 1 MB is
// 1,000,000): under a megabyte as kilobytes with one decimal ("Send:0.9K", "Send:999.9K"), from a
// megabyte on as megabytes with three ("Send:1.234M", "Send:5000.000M"). 64-bit all the way: a
// month of traffic passes 4.29 GB.
#pragma once

#include <QString>

#include <cstdint>

namespace k2760 {

enum class TrafficDirection { Sent, Received };

// "Send:1.234M" / "Recv:0.9K", or the Chinese "发送:" / "接收:".
QString TrafficLabel(TrafficDirection direction, std::uint64_t bytes, bool english);

}  // namespace k2760
