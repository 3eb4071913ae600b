// The traffic meter of a connection: every 2 s it samples the connection's interface counters,
// keeps the received and sent totals (64-bit) and the per-sample amounts for the graphs, counts
// the connection's time from a monotonic start (a late tick loses nothing), writes the
// connection's record every 31 samples and at its end, and checks the usage warnings.
#pragma once

#include "core/feature_links.h"
#include "net/connection_records.h"
#include "net/usage_warnings.h"
#include "platform/interface_counters.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace k2760 {

class Timer;
struct AppContext;

class TrafficMeter : public QObject, public UsageWarningControl {
  Q_OBJECT

 public:
  using CounterReader = std::function<std::optional<InterfaceCounters>(const QString& interface)>;

  static constexpr int kSampleMs = 2000;
  static constexpr int kRecordEverySamples = 31;
  static constexpr int kGraphSamples = 60;

  TrafficMeter(AppContext& context, CounterReader readCounters, QObject* parent = nullptr);
  ~TrafficMeter() override;

  // The connection is up on `interface`: its record is written, the warnings are armed with a
  // base of 0, the month and total sums are read afresh, sampling starts.
  void Start(const QString& interface);
  // The connection ended, whichever way: its final figures are written, sampling stops, no more
  // warnings.
  void Stop();
  bool Running() const;

  // New thresholds were saved: the connection's warnings count from now.
  void RestartWarnings() override;

  // One sample (the timer's step; public for tests).
  void Sample();

  std::uint64_t ReceivedBytes() const { return received_; }
  std::uint64_t SentBytes() const { return sent_; }
  std::int64_t ConnectedSeconds() const;
  // Bytes per sample, newest first, at most kGraphSamples.
  const std::deque<std::uint64_t>& ReceivedGraph() const { return receivedGraph_; }
  const std::deque<std::uint64_t>& SentGraph() const { return sentGraph_; }

 signals:
  void figuresChanged();
  void warningFired(const k2760::FiredWarning& warning);

 private:
  UsageFigures Figures() const;

  AppContext& context_;
  CounterReader readCounters_;
  ConnectionRecord record_;
  UsageWarnings warnings_;
  UsageSums sums_;
  int sumsMonth_ = 0;  // the month the sums are of (year * 12 + month)
  std::unique_ptr<Timer> timer_;
  QString interface_;
  std::optional<InterfaceCounters> first_;     // the counters when the connection came up
  std::optional<InterfaceCounters> previous_;  // the counters of the previous sample
  std::uint64_t received_ = 0;
  std::uint64_t sent_ = 0;
  std::int64_t startedAtMs_ = 0;
  int samples_ = 0;
  std::deque<std::uint64_t> receivedGraph_;
  std::deque<std::uint64_t> sentGraph_;
};

}  // namespace k2760
