/*
 * Decides which usage warnings fire. Each of the five rows names a warning, its popup kind, the
 * AppSettings threshold it reads and its message. Check walks the rows in order and skips those
 * already fired or with a threshold under 1. It measures each figure in whole megabytes or minutes
 * and fires each warning at most once until Reset clears the flags. SetBase moves the starting
 * point of the two per-connection measures.
 */
#include "net/usage_warnings.h"

#include "core/app_settings.h"

namespace k2760 {
namespace {

constexpr std::uint64_t kBytesPerMegabyte = 1'000'000;
constexpr std::int64_t kSecondsPerMinute = 60;

struct WarningRow {
  UsageWarning warning;
  WarningPopup popup;
  // A pointer to an int member of AppSettings, so one table reaches all five thresholds.
  int AppSettings::*threshold;
  const char* english;
  const char* chinese;
};

// In the order they are checked on a sample.
constexpr WarningRow kRows[kUsageWarnings] = {
    {UsageWarning::ConnectionFlow, WarningPopup::Flow, &AppSettings::warningFlower,
     "Current NetFlow Notify:%1 M", "本次连接流量提示:%1 M"},
    {UsageWarning::ConnectionTime, WarningPopup::Time, &AppSettings::warningTime,
     "Net Connect Notify:%1 Min", "本次连接时长提示:%1 分钟"},
    {UsageWarning::TotalFlow, WarningPopup::Total, &AppSettings::warningTotalFlower,
     "Total NetFlow Notify:%1 M", "总流量提示:%1 M"},
    {UsageWarning::MonthFlow, WarningPopup::Flow, &AppSettings::warningFlowerMonthly,
     "This Month NetFlow Notify:%1 M", "本月流量提示:%1 M"},
    {UsageWarning::MonthTime, WarningPopup::Time, &AppSettings::warningTimeMonthly,
     "This Month Connected Time Notify:%1 Min", "本月连接时长提示:%1 分钟"},
};

// The value a warning compares with its threshold: whole megabytes or whole minutes.
std::int64_t Measured(UsageWarning warning, const UsageFigures& f, std::uint64_t baseBytes,
                      std::int64_t baseSeconds) {
  // Decimal megabytes, truncated: 2,999,999 bytes counts as 2.
  const auto megabytes = [](std::uint64_t bytes) {
    return static_cast<std::int64_t>(bytes / kBytesPerMegabyte);
  };
  const auto minutes = [](std::int64_t seconds) { return seconds / kSecondsPerMinute; };
  switch (warning) {
    case UsageWarning::ConnectionFlow:
      // Bytes at or below the base give 0 instead of wrapping the unsigned subtraction. For
      // example, 5,500,000 bytes with a base of 2,000,000 measures 3 MB.
      return megabytes(f.connectionBytes > baseBytes ? f.connectionBytes - baseBytes : 0);
    case UsageWarning::ConnectionTime:
      return minutes(f.connectionSeconds - baseSeconds);
    case UsageWarning::TotalFlow:
      // The live connection's bytes are added to the stored total before converting.
      return megabytes(f.connectionBytes + f.totalBytes);
    case UsageWarning::MonthFlow:
      return megabytes(f.connectionBytes + f.monthBytes);
    case UsageWarning::MonthTime:
      return minutes(f.connectionSeconds + f.monthSeconds);
  }
  return 0;
}

}  // namespace

// Reset(true) silences all warnings; Reset(false) re-arms them.
void UsageWarnings::Reset(bool fired) { fired_.fill(fired); }

void UsageWarnings::SetBase(std::uint64_t connectionBytes, std::int64_t connectionSeconds) {
  baseBytes_ = connectionBytes;
  baseSeconds_ = connectionSeconds;
}

std::vector<FiredWarning> UsageWarnings::Check(const UsageFigures& figures,
                                               const AppSettings& settings) {
  std::vector<FiredWarning> fired;
  for (int i = 0; i < kUsageWarnings; ++i) {
    const WarningRow& row = kRows[i];
    const int threshold = settings.*row.threshold;
    // A threshold of 0 or less turns that warning off.
    if (fired_[static_cast<std::size_t>(i)] || threshold < 1) continue;
    const std::int64_t value = Measured(row.warning, figures, baseBytes_, baseSeconds_);
    // Reaching the threshold is enough: a threshold of 3 fires at 3 MB.
    if (value < threshold) continue;
    fired_[static_cast<std::size_t>(i)] = true;
    // The message shows the measured value, which can exceed the threshold when one sample jumps
    // past it.
    fired.push_back({row.warning, row.popup,
                     QString::fromUtf8(settings.English() ? row.english : row.chinese).arg(value)});
  }
  return fired;
}

}  // namespace k2760
