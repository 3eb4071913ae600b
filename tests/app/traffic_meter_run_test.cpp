/*
 * Tests the traffic meter, driven by a manual clock and a faked counter source, and the reader of
 * per-interface byte counters from a sysfs-style tree. The fixture gives the meter a lambda that
 * answers with the fake interface's counters and collects each fired warning's text. It reads
 * NetLog rows back as "cTime|cRecv|cSend". Each test starts the meter on "ppp3" and advances the
 * clock to fire its samples. The checks cover figures taken relative to the counters seen at
 * Start, a record written at start, at every 31st sample and at Stop, and month and connection
 * warnings.
 */
#include "core/app_context.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/database.h"
#include "core/manual_clock.h"
#include "core/record_log.h"
#include "net/traffic_meter.h"
#include "platform/interface_counters.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace k2760 {
namespace {

// A connection's interface whose counters the test moves.
struct FakeInterface {
  // When false, the source lambda returns nullopt, as it would for an interface that has gone
  // away.
  bool present = true;
  InterfaceCounters counters;
};

class TrafficMeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.OpenDatabase());
    // Language 1 selects the English warning texts that the assertions compare against.
    app_.settings.language = 1;
    // Fired warnings are appended in the order they fire, so the tests can check both order and
    // count.
    QObject::connect(&meter_, &TrafficMeter::warningFired,
                     [this](const FiredWarning& fired) { warnings_ << fired.text; });
  }

  QStringList Records() {
    QStringList rows;
    std::unique_ptr<Recordset> all =
        app_.database.Query(QStringLiteral("SELECT cTime,cRecv,cSend FROM NetLog ORDER BY id"));
    // GetRow(3) takes the three selected columns, so a row reads like "7|3000000010|2000000000".
    for (; all && !all->IsEof(); all->MoveNext()) rows << all->GetRow(3).join(QLatin1Char('|'));
    return rows;
  }

  CardLibrary card_;
  testing::LogicContext app_{card_};
  FakeInterface ppp_;
  // The source answers only for "ppp3" while it is present; any other name, or an absent
  // interface, gives nullopt.
  TrafficMeter meter_{app_.context,
                      [this](const QString& name) -> std::optional<InterfaceCounters> {
                        if (name != "ppp3" || !ppp_.present) return std::nullopt;
                        return ppp_.counters;
                      }};
  QStringList warnings_;
};

TEST_F(TrafficMeterTest, CountsFromTheConnectionsStartAndWritesItsRecordAtEveryEnd) {
  // Start takes these counters as its base, so the record written at start shows 0 bytes.
  ppp_.counters = {1000, 500};  // the interface had counted before this connection's meter began
  meter_.Start(QStringLiteral("ppp3"));
  EXPECT_EQ(Records(), QStringList{"0|0|0"}) << "the record is written when the connection comes up";
  // The meter reports the growth since Start, here 3,000,000,000 received and 2,000,000,000 sent,
  // not the raw counters.
  ppp_.counters = {1000 + 3'000'000'000ULL, 500 + 2'000'000'000ULL};
  app_.clock.Advance(TrafficMeter::kSampleMs);
  EXPECT_EQ(meter_.ReceivedBytes(), 3'000'000'000ULL);
  EXPECT_EQ(meter_.SentBytes(), 2'000'000'000ULL);
  // The graph's front holds the newest sample's bytes; this first sample carries the whole
  // 3,000,000,000.
  EXPECT_EQ(meter_.ReceivedGraph().front(), 3'000'000'000ULL);

  // A sample the interface could not give: nothing is added, nothing is lost.
  ppp_.present = false;
  app_.clock.Advance(TrafficMeter::kSampleMs);
  // A sample with no counters puts 0 at the graph's front.
  EXPECT_EQ(meter_.ReceivedGraph().front(), 0u);
  ppp_.present = true;
  ppp_.counters.receivedBytes += 10;
  app_.clock.Advance(TrafficMeter::kSampleMs);
  // The base survives the gap, so only the 10 new bytes are added once the interface is back.
  EXPECT_EQ(meter_.ReceivedBytes(), 3'000'000'010ULL);

  // Hung up after 7 s: shorter than the record's cadence, the figures are written all the same.
  app_.clock.Advance(1000);
  meter_.Stop();
  EXPECT_EQ(Records(), QStringList{"7|3000000010|2000000000"});
  EXPECT_FALSE(meter_.Running());
}

TEST_F(TrafficMeterTest, RecordEveryThirtyOneSamplesAndTimeFromTheMonotonicStart) {
  meter_.Start(QStringLiteral("ppp3"));
  // The timer's ticks come late: the time is the clock's, not two seconds a tick.
  meter_.Sample();
  app_.clock.Advance(TrafficMeter::kRecordEverySamples * TrafficMeter::kSampleMs);
  EXPECT_EQ(meter_.ConnectedSeconds(), 62);
  EXPECT_EQ(Records(), QStringList{"60|0|0"}) << "written at the 31st sample";
}

TEST_F(TrafficMeterTest, WarningsOfAMonthAlreadyOverAndOfThisConnection) {
  // Seeds a row dated now with 90,000,000 received bytes, so this month is over its threshold
  // before the connection starts.
  ASSERT_EQ(
      app_.database.Execute(QStringLiteral("INSERT INTO NetLog (dtDate,cTime,cRecv,cSend,bDel) "
                                           "VALUES (?,600,90000000,0,0)"),
                            {DateTimeText(app_.clock.NowSeconds())}),
      0);
  // Thresholds are in megabytes: 50 M for the month and 1 M for one connection.
  app_.settings.warningFlowerMonthly = 50;
  app_.settings.warningFlower = 1;
  meter_.Start(QStringLiteral("ppp3"));
  app_.clock.Advance(TrafficMeter::kSampleMs);
  // The month warning fires at the first sample and shows the total reached, 90, not the 50
  // threshold.
  EXPECT_EQ(warnings_, QStringList{"This Month NetFlow Notify:90 M"});
  ppp_.counters = {1'500'000, 0};
  app_.clock.Advance(TrafficMeter::kSampleMs);
  // 1,500,000 bytes is shown as whole megabytes, "1 M".
  EXPECT_EQ(warnings_.back(), "Current NetFlow Notify:1 M");
  // The month warning does not fire a second time, so only two texts exist.
  EXPECT_EQ(warnings_.size(), 2);
}

}  // namespace
}  // namespace k2760

namespace k2760 {
namespace {

// Builds <root>/sys/class/net/ppp1/statistics/{rx_bytes,tx_bytes} under a temporary root passed to
// the reader.
TEST(InterfaceCounters, ReadsSixtyFourBitCountersOfTheNamedInterfaceOnly) {
  QTemporaryDir root;
  const QString statistics = root.filePath(QStringLiteral("sys/class/net/ppp1/statistics"));
  ASSERT_TRUE(QDir().mkpath(statistics));
  // 6,000,000,000 does not fit in 32 bits, so the reader must parse a full 64-bit value.
  for (const auto& [name, value] : {std::pair{"rx_bytes", "6000000000\n"}, {"tx_bytes", "42\n"}}) {
    QFile file(QDir(statistics).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(value);
  }
  const std::optional<InterfaceCounters> ppp1 = ReadInterfaceCounters("ppp1", root.path());
  ASSERT_TRUE(ppp1.has_value());
  EXPECT_EQ(ppp1->receivedBytes, 6'000'000'000ULL);
  EXPECT_EQ(ppp1->sentBytes, 42u);
  EXPECT_FALSE(ReadInterfaceCounters("ppp0", root.path()).has_value()) << "another interface";
  // A name holding path parts is refused, even though it would lead to ppp1's folder.
  EXPECT_FALSE(ReadInterfaceCounters("../net/ppp1", root.path()).has_value());
  EXPECT_FALSE(ReadInterfaceCounters("", root.path()).has_value());
}

}  // namespace
}  // namespace k2760
