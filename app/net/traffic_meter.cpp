/*
 * Measures one connection's traffic by polling cumulative interface counters through the injected
 * reader. Start resets the totals, takes the first counters, reads the stored month and total
 * sums, opens the connection record and starts the repeating timer. Each Sample adds the growth
 * since the previous counters, feeds the graphs, writes the record periodically, rereads the sums
 * when the month changes and checks the warnings. Stop writes the final figures, closes the record
 * and silences the warnings.
 */
#include "net/traffic_meter.h"

#include "core/app_context.h"
#include "core/clock.h"

namespace k2760 {
namespace {

// Counts months as one running number, so a year change still compares unequal: month 12 of year 5
// gives 72 and month 1 of year 6 gives 73.
int MonthIndex(const QDate& day) { return day.year() * 12 + day.month(); }

// What counters that only grow added since `before`; a counter that went back (the interface
// was made anew) counts from 0.
std::uint64_t Added(std::uint64_t now, std::uint64_t before) { return now >= before ? now - before : now; }

// Newest first. The 61st push drops the oldest, so each graph holds at most 60 amounts.
void Push(std::deque<std::uint64_t>& graph, std::uint64_t amount) {
  graph.push_front(amount);
  if (graph.size() > TrafficMeter::kGraphSamples) graph.pop_back();
}

}  // namespace

TrafficMeter::TrafficMeter(AppContext& context, CounterReader readCounters, QObject* parent)
    : QObject(parent),
      context_(context),
      readCounters_(std::move(readCounters)),
      record_(context.database),
      timer_(context.clock.CreateTimer()) {}

TrafficMeter::~TrafficMeter() = default;

// An active timer is what marks a connection as running.
bool TrafficMeter::Running() const { return timer_->IsActive(); }

std::int64_t TrafficMeter::ConnectedSeconds() const {
  if (!Running()) return 0;
  return (context_.clock.ElapsedMs() - startedAtMs_) / 1000;
}

void TrafficMeter::Start(const QString& interface) {
  interface_ = interface;
  received_ = 0;
  sent_ = 0;
  samples_ = 0;
  receivedGraph_.clear();
  sentGraph_.clear();
  // This may be empty if the interface cannot be read yet; Sample then takes its first readable
  // counters as the start.
  first_ = readCounters_(interface_);
  previous_ = first_;
  startedAtMs_ = context_.clock.ElapsedMs();
  const QDate today = context_.clock.Now().toLocalTime().date();
  sums_ = ReadUsageSums(context_.database, today);
  sumsMonth_ = MonthIndex(today);
  warnings_.Reset(false);
  warnings_.SetBase(0, 0);
  // The record's start time comes from the card's clock when that is known, otherwise from the
  // system clock.
  const std::int64_t start = context_.state.cardClock.Known()
                                 ? context_.state.cardClock.SecondsAt(context_.clock.ElapsedMs())
                                 : context_.clock.NowSeconds();
  record_.Open(start);
  timer_->StartRepeating(kSampleMs, [this] { Sample(); });
  emit figuresChanged();
}

void TrafficMeter::Stop() {
  // A second Stop, or a Stop without Start, does nothing, so the record is closed only once.
  if (!Running()) return;
  // The last figures, however the connection ended.
  record_.Update(ConnectedSeconds(), received_, sent_);
  record_.Close();
  timer_->Stop();
  // Marking every warning as fired keeps Check from firing any until Start or RestartWarnings
  // re-arms them.
  warnings_.Reset(true);
  receivedGraph_.clear();
  sentGraph_.clear();
  emit figuresChanged();
}

void TrafficMeter::RestartWarnings() {
  // Only the two connection warnings use the base. The total and month warnings are re-armed too,
  // and they fire again on the next sample if already past their thresholds.
  warnings_.SetBase(Running() ? received_ + sent_ : 0, ConnectedSeconds());
  warnings_.Reset(false);
}

UsageFigures TrafficMeter::Figures() const {
  UsageFigures figures;
  figures.connectionBytes = received_ + sent_;
  figures.connectionSeconds = ConnectedSeconds();
  figures.monthBytes = sums_.monthBytes;
  figures.monthSeconds = sums_.monthSeconds;
  figures.totalBytes = sums_.totalBytes;
  return figures;
}

void TrafficMeter::Sample() {
  std::uint64_t receivedNow = 0;
  std::uint64_t sentNow = 0;
  // An interface that cannot be read this time: the amounts are 0, the totals stay.
  if (const std::optional<InterfaceCounters> counters = readCounters_(interface_)) {
    // Example: a previous received count of 5,000 and a current one of 7,500 adds 2,500; a current
    // count of 300 after the counter went back adds 300.
    if (!first_) first_ = previous_ = counters;
    receivedNow = Added(counters->receivedBytes, previous_->receivedBytes);
    sentNow = Added(counters->sentBytes, previous_->sentBytes);
    previous_ = counters;
  }
  received_ += receivedNow;
  sent_ += sentNow;
  Push(receivedGraph_, receivedNow);
  Push(sentGraph_, sentNow);

  // With 2,000 ms samples, the record is written every 31 × 2 = 62 seconds of sampling.
  if (++samples_ % kRecordEverySamples == 0) record_.Update(ConnectedSeconds(), received_, sent_);
  // A new month starts its sums afresh.
  const QDate today = context_.clock.Now().toLocalTime().date();
  // The record is updated first, so the sums are read after this connection's latest figures are
  // written.
  if (MonthIndex(today) != sumsMonth_) {
    record_.Update(ConnectedSeconds(), received_, sent_);
    sums_ = ReadUsageSums(context_.database, today);
    sumsMonth_ = MonthIndex(today);
  }
  emit figuresChanged();
  // Figures is taken after this sample's totals are added, so a threshold crossed by this sample
  // fires on this same sample.
  for (const FiredWarning& fired : warnings_.Check(Figures(), context_.settings)) {
    emit warningFired(fired);
  }
}

}  // namespace k2760
