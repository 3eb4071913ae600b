/*
 * Reads an interface's received and sent byte counters as decimal text from its sysfs statistics
 * files, under the given root.
 */
#include "platform/interface_counters.h"

#include <QDir>
#include <QFile>

namespace k2760 {
namespace {

std::optional<std::uint64_t> ReadCounter(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  bool ok = false;
  // Only the first line is parsed, trimmed of its newline; text that is not a number gives
  // nothing.
  const std::uint64_t value = file.readLine(32).trimmed().toULongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

std::optional<InterfaceCounters> ReadInterfaceCounters(const QString& interface,
                                                       const QString& systemRoot) {
  // A name with a path in it would read some other file.
  if (interface.isEmpty() || interface.contains(QLatin1Char('/')) || interface.startsWith('.')) {
    return std::nullopt;
  }
  const QDir statistics(systemRoot + QStringLiteral("/sys/class/net/") + interface +
                        QStringLiteral("/statistics"));
  const std::optional<std::uint64_t> received = ReadCounter(statistics.filePath("rx_bytes"));
  const std::optional<std::uint64_t> sent = ReadCounter(statistics.filePath("tx_bytes"));
  // Both counters or none.
  if (!received || !sent) return std::nullopt;
  return InterfaceCounters{*received, *sent};
}

}  // namespace k2760
