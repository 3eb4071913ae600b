// The five usage warnings: this connection's time and flow, the month's time and flow, and the
// flow of all records. Each fires once when its value reaches or passes its threshold (a jump
// past the threshold between two samples warns too, and so does a month already over it when the
// connection comes up); every warning due on one sample is reported. Thresholds of 0 are off.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace k2760 {

struct AppSettings;

// What the warnings measure on one sample. Bytes are decimal (1 MB = 1,000,000 bytes).
struct UsageFigures {
  std::uint64_t connectionBytes = 0;   // received + sent on this connection
  std::int64_t connectionSeconds = 0;  // this connection's time
  std::uint64_t monthBytes = 0;        // this month's records, this connection not included
  std::int64_t monthSeconds = 0;
  std::uint64_t totalBytes = 0;        // every shown record, this connection not included
};

enum class UsageWarning {
  ConnectionFlow,
  ConnectionTime,
  TotalFlow,
  MonthFlow,
  MonthTime,
};
inline constexpr int kUsageWarnings = 5;

// The notifier a warning shows in: one for the time warnings, one for the connection's and the
// month's flow, one for the total.
enum class WarningPopup { Time, Flow, Total };

struct FiredWarning {
  UsageWarning warning;
  WarningPopup popup;
  QString text;  // "Current NetFlow Notify:5 M", in the language in force
};

class UsageWarnings {
 public:
  // Arms every warning (ResetWarnings(0) of a new connection) or disarms them (1).
  void Reset(bool fired);
  // Counts the connection's warnings from these figures on (after new thresholds are saved).
  void SetBase(std::uint64_t connectionBytes, std::int64_t connectionSeconds);

  // The warnings that fire on this sample, in the order they are checked.
  std::vector<FiredWarning> Check(const UsageFigures& figures, const AppSettings& settings);

 private:
  std::array<bool, kUsageWarnings> fired_{};
  std::uint64_t baseBytes_ = 0;
  std::int64_t baseSeconds_ = 0;
};

}  // namespace k2760
