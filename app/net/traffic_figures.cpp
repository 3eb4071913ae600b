/*
 * Formats one direction's byte count as a labelled kilobyte or megabyte figure, in English or
 * Chinese.
 */
#include "net/traffic_figures.h"

namespace k2760 {
namespace {

constexpr std::uint64_t kBytesPerKilobyte = 1000;
constexpr std::uint64_t kKilobytesPerMegabyte = 1000;
constexpr std::uint64_t kBytesPerTenthKilobyte = 100;

}  // namespace

QString TrafficLabel(TrafficDirection direction, std::uint64_t bytes, bool english) {
  const bool sent = direction == TrafficDirection::Sent;
  const QString prefix = english ? (sent ? QStringLiteral("Send:") : QStringLiteral("Recv:"))
                                 : (sent ? QStringLiteral("发送:") : QStringLiteral("接收:"));
  const std::uint64_t kilobytes = bytes / kBytesPerKilobyte;
  const std::uint64_t megabytes = kilobytes / kKilobytesPerMegabyte;
  // Example: 999 bytes is 0 KB, and (999 % 1000) / 100 = 9, giving "0.9K". 1,234,567 bytes is 1234
  // KB and 1 MB, giving "1.234M", with the remainder padded to three digits so 1,005,000 gives
  // "1.005M". Both decimals truncate and never round.
  if (megabytes < 1) {
    return prefix + QStringLiteral("%1.%2K")
                        .arg(kilobytes)
                        .arg((bytes % kBytesPerKilobyte) / kBytesPerTenthKilobyte);
  }
  return prefix + QStringLiteral("%1.%2M")
                      .arg(megabytes)
                      .arg(kilobytes % kKilobytesPerMegabyte, 3, 10, QLatin1Char('0'));
}

}  // namespace k2760
