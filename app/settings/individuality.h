// The Individuality page: the five usage-warning thresholds, whether the card keeps received
// and sent messages (held on the card, read and written with At_RECMSTS / At_SNDMSTS), and the
// command run when the computer is about to sleep.
#pragma once

#include "core/app_settings.h"
#include "core/twin_text.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace k2760 {

struct AppContext;
struct CardLibrary;
class UsageWarningControl;

// Minutes or MB; six digits keep a threshold far from any overflow into a tiny one.
inline constexpr int kMaxThreshold = 999999;

struct ThresholdField {
  const char* key;
  int AppSettings::*member;
  TwinText label;
};

// In the page's order.
inline constexpr std::array<ThresholdField, 5> kThresholdFields{{
    {"WARNING_FLOWER", &AppSettings::warningFlower, {"Current Flow Awoke(MB):", "本次上网提醒流量(MB):"}},
    {"WARNING_TIME", &AppSettings::warningTime, {"Online Time Awoke(MIN):", "本次上网提醒时长(分钟):"}},
    {"WARNING_TOTAL_FLOWER", &AppSettings::warningTotalFlower, {"Total Flow Awoke(MB):", "上网提醒总流量(MB):"}},
    {"WARNING_TIME_MONTHLY", &AppSettings::warningTimeMonthly, {"Month Time Awoke(MIN):", "本月上网提醒时长(分钟):"}},
    {"WARNING_FLOWER_MONTHLY", &AppSettings::warningFlowerMonthly, {"Month Flow Awoke(MB):", "本月上网提醒流量(MB):"}},
}};

inline constexpr TwinText kKeepReceivedLabel{"Save Received Messages", "上网卡保留收到短信"};
inline constexpr TwinText kKeepSentLabel{"Save Send Messages", "上网卡保留已发短信"};
inline constexpr TwinText kSuspendCommandLabel{"Run when the computer sleeps:", "电脑休眠时运行:"};

struct IndividualityFields {
  std::array<QString, kThresholdFields.size()> thresholds;
  bool keepReceived = true;
  bool keepSent = true;
  QString suspendCommand;

  bool operator==(const IndividualityFields&) const = default;
};

// The values in use: thresholds as "%d", the keep flags the card was last known to hold.
IndividualityFields LoadIndividuality(const AppSettings& settings, bool keepReceived, bool keepSent);

// The Default button: thresholds 0, both keep boxes ticked; the sleep command stays.
IndividualityFields DefaultIndividuality(const IndividualityFields& shown);

// A threshold as typed: empty is 0 (no warning); otherwise digits up to kMaxThreshold.
std::optional<int> ParseThreshold(const QString& text);

// Why the fields cannot be stored (in the language asked for), or nothing.
std::optional<QString> IndividualityRefusal(const IndividualityFields& fields, bool english);

// What the card holds after the keep flags were written.
struct KeepFlags {
  bool received = true;
  bool sent = true;
  bool receivedRead = false;  // the card answered the read-back
  bool sentRead = false;
  bool failed = false;        // a write or read-back failed, or the card holds another value
};

// On the card thread: writes each flag that differs from what the card holds and reads both back.
KeepFlags WriteKeepFlags(const CardLibrary& card, bool keepReceived, bool keepSent,
                         bool heldReceived, bool heldSent);

// Save, after the user said OK: checks the fields, writes the thresholds and the sleep command
// (all or none), then the keep flags on the card (when it can be asked), then restarts the
// connection's warnings. `done` gets the messages for the user, in order, on the GUI thread.
void SaveIndividuality(AppContext& context, UsageWarningControl* warnings,
                       const IndividualityFields& fields,
                       std::function<void(std::vector<QString> messages)> done);

}  // namespace k2760
