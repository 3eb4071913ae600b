/*
 * Tests OnlineListener, which takes ring, call-end and message reports from a report channel and
 * asks the user about each call through ringAsked. It sends the card an accept or refuse command
 * and writes each call to TelLog and each message to SmsLog. ScriptedChannel lets a test play the
 * card by emitting reports, and records the commands sent back. ManualClock moves time by hand, so
 * the 20-second answer limit can be crossed exactly. The end-to-end test instead dials the
 * simulated card into its online state over a real port, so the real DeviceChannel carries the
 * ring and the hangup.
 */
#include "net/online_listener.h"

#include "core/database.h"
#include "core/manual_clock.h"
#include "platform/device_channel.h"
#include "platform/serial_discovery.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace k2760 {
namespace {

using testing::SimulatedCardRoot;
using testing::SpinUntil;

// A channel the test plays the card on: reports go in by hand, commands are kept.
class ScriptedChannel final : public ReportChannel {
 public:
  // Start only marks the channel running; Send records every command, even after Stop, and reports
  // success only while running.
  bool Start(const QString&) override { return running = true; }
  bool Send(const QByteArray& command) override {
    sent.push_back(command.toStdString());
    return running;
  }
  void Stop() override { running = false; }
  // Emits reportArrived as if the card had sent the report, so the listener handles it before Card
  // returns.
  void Card(const DeviceReport& report) { emit reportArrived(report); }

  bool running = false;
  std::vector<std::string> sent;
};

// One TelLog row as "tel action code seconds".
std::vector<std::string> CallRows(Database& db) {
  std::vector<std::string> rows;
  std::unique_ptr<Recordset> set = db.Query("SELECT cTel, iAction, iErrCode, iTime FROM TelLog ORDER BY id");
  for (; set && !set->IsEof(); set->MoveNext()) rows.push_back(set->GetRow(4).join(' ').toStdString());
  return rows;
}

class OnlineListenerTest : public ::testing::Test {
 public:  // the table's steps drive the fixture from outside the test body
  // Each call opens a new database file named by the incremented runs_, so SetUp can run again
  // between cases without earlier rows; the listener gets a predicate returning true and starts on
  // a path the scripted channel ignores.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_EQ(db_.Open(dir_.filePath(QStringLiteral("k2760-%1.db").arg(++runs_))), 0);
    listener_ = std::make_unique<OnlineListener>(channel_, db_, clock_, [] { return true; });
    QObject::connect(listener_.get(), &OnlineListener::ringAsked, [this](const QString& caller) { asked_ << caller; });
    QObject::connect(listener_.get(), &OnlineListener::askClosed, [this] { ++closed_; });
    ASSERT_TRUE(listener_->Start(QStringLiteral("/dev/ttyK2760s")));
  }

  QTemporaryDir dir_;
  Database db_;
  ManualClock clock_;
  ScriptedChannel channel_;
  std::unique_ptr<OnlineListener> listener_;
  QStringList asked_;
  int closed_ = 0;
  int runs_ = 0;
};

TEST_F(OnlineListenerTest, AcceptedCallIsOneRowWithTheCardsSeconds) {
  channel_.Card(ReportRing{"13800138000"});
  channel_.Card(ReportRing{"13800138000"});  // the card repeats the ring
  EXPECT_EQ(asked_, QStringList{"13800138000"});
  clock_.Advance(5'000);
  // Answering 5 s after the ring sends the accept command at once.
  listener_->Answer(true);
  EXPECT_EQ(channel_.sent, std::vector<std::string>{"AT$HTRES1"});
  clock_.Advance(60'000);  // past the question's limit: the accepted call is not refused
  channel_.Card(ReportRing{"13800138000"});
  // The row takes 42 s from the card's report, not the 65 s the clock moved, and 0 as its code for
  // an accepted call.
  channel_.Card(ReportCallEnded{42});
  EXPECT_EQ(CallRows(db_), std::vector<std::string>{"13800138000 2 0 42"});
  EXPECT_EQ(asked_.size(), 1);
  EXPECT_EQ(channel_.sent.size(), 1u);
}

TEST_F(OnlineListenerTest, EachWayACallGoesUnansweredIsOneRefusedRow) {
  // Each case acts after the ring has been asked and names the commands it expects. All four must
  // end in one refused row with code 103 and no duration, the empty caller written as Unknown
  // Call, and one askClosed.
  struct Case {
    const char* name;
    std::function<void(OnlineListenerTest&)> after;  // what happens once the ring was asked
    std::vector<std::string> sent;
  };
  const std::vector<Case> cases = {
      {"refused", [](OnlineListenerTest& t) { t.listener_->Answer(false); }, {"AT$HTRES0"}},
      {"unanswered for 20 s",
       [](OnlineListenerTest& t) {
         t.clock_.Advance(16'999);  // 20 s from the first ring, 3 s ago
         EXPECT_TRUE(t.channel_.sent.empty());
         // The last millisecond brings the time since the first ring to 20 000 ms, and the refusal
         // goes out then.
         t.clock_.Advance(1);
       },
       {"AT$HTRES0"}},
      {"the caller gave up while asking", [](OnlineListenerTest& t) { t.channel_.Card(ReportCallEnded{0}); }, {}},
      {"the connection ended while asking", [](OnlineListenerTest& t) { t.listener_->Stop(); }, {}},
  };
  for (const Case& c : cases) {
    // An empty caller number.
    channel_.Card(ReportRing{""});
    clock_.Advance(3'000);
    channel_.Card(ReportRing{""});  // a repeat while asking
    c.after(*this);
    if (!c.sent.empty()) {
      // The card's repeat sent before it took the refusal, and its own end of the call.
      channel_.Card(ReportRing{""});
      channel_.Card(ReportCallEnded{0});
    }
    // Long after the question closed, a late Answer(true) must send nothing more.
    clock_.Advance(60'000);
    listener_->Answer(true);  // too late: nothing is asked any more
    EXPECT_EQ(CallRows(db_), std::vector<std::string>{"Unknown Call 2 103 0"}) << c.name;
    EXPECT_EQ(channel_.sent, c.sent) << c.name;
    EXPECT_EQ(asked_.size(), 1) << c.name;
    EXPECT_EQ(closed_, 1) << c.name;
    // The listener is destroyed before its database closes, then SetUp rebuilds both with a new
    // file for the next case.
    listener_.reset();
    db_.Close();
    channel_.sent.clear();
    asked_.clear();
    closed_ = 0;
    SetUp();
  }
}

// Stopping after the accept ends the call with the clock's 30 s; the card's later end report of 31
// s is not written, since the listener has stopped.
TEST_F(OnlineListenerTest, CallEndedByTheConnectionIsRecordedWithItsTime) {
  channel_.Card(ReportRing{"10086"});
  listener_->Answer(true);
  clock_.Advance(30'000);
  listener_->Stop();
  channel_.Card(ReportCallEnded{31});  // after Stop: not this listener's any more
  EXPECT_EQ(CallRows(db_), std::vector<std::string>{"10086 2 0 30"});
}

// The card's end report closes the refused call, so the same number ringing next is a new call,
// asked again and written as a second row.
TEST_F(OnlineListenerTest, TwoCallsInARowAreTwoRows) {
  channel_.Card(ReportRing{"1"});
  listener_->Answer(false);
  channel_.Card(ReportCallEnded{0});
  channel_.Card(ReportRing{"1"});  // after the card's end: a new call
  listener_->Answer(true);
  channel_.Card(ReportCallEnded{5});
  EXPECT_EQ(CallRows(db_), (std::vector<std::string>{"1 2 103 0", "1 2 0 5"}));
  EXPECT_EQ(asked_.size(), 2);
}

TEST_F(OnlineListenerTest, NewMessageIsStoredUnreadAndReported) {
  // A message report is passed on through messageArrived with its index, number, decoded text and
  // a stored flag, and written to SmsLog with the values the query checks.
  std::vector<std::string> arrived;
  QObject::connect(listener_.get(), &OnlineListener::messageArrived,
                   [&](int index, const QString& number, const QString& text, bool stored) {
                     arrived.push_back(std::to_string(index) + " " + number.toStdString() + " " +
                                       text.toStdString() + (stored ? " stored" : ""));
                   });
  channel_.Card(ReportMessage{4, "10086", "03/15", "09:30", "\xc4\xe3\xba\xc3"});
  EXPECT_EQ(arrived, std::vector<std::string>{"4 10086 你好 stored"});
  std::unique_ptr<Recordset> rows = db_.Query("SELECT cTel, cContent, iOperateType, iAction FROM SmsLog");
  ASSERT_TRUE(rows && !rows->IsEof());
  EXPECT_EQ(rows->GetRow(4), (QStringList{"10086", "你好", "2", "0"}));
}

// Reads from `fd` until `wanted` came, or the deadline passed.
bool ReadUntil(int fd, const std::string& wanted) {
  // Text from earlier reads is kept, so a word split across reads is still found; on the
  // non-blocking port a read with nothing waiting returns -1 and is skipped.
  std::string got;
  return SpinUntil([&] {
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    return got.find(wanted) != std::string::npos;
  }, 5000);
}

// Dialling on the simulated card's modem port until CONNECT puts it online; the channel port is
// then found from the card's port, and the real DeviceChannel and Qt clock carry the test.
TEST(OnlineListenerEndToEnd, RingWhileOnlineIsAskedAndAcceptedOnTheCard) {
  SimulatedCardRoot card;
  ASSERT_TRUE(card.Start());
  const int modem = open(card.PortPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(modem, 0);
  termios tio{};
  tcgetattr(modem, &tio);
  // Raw mode, so the carriage return and the replies pass without line editing or echo.
  cfmakeraw(&tio);
  tcsetattr(modem, TCSANOW, &tio);
  ASSERT_EQ(write(modem, "ATD#777\r", 8), 8);
  ASSERT_TRUE(ReadUntil(modem, "CONNECT"));

  const std::optional<DiscoveredCard> found = DiscoverCardPort(card.Root());
  ASSERT_TRUE(found);
  const std::optional<QString> channelPath = DiscoverChannelPort(found->port, card.Root());
  ASSERT_TRUE(channelPath);
  QTemporaryDir dir;
  Database db;
  ASSERT_EQ(db.Open(dir.filePath(QStringLiteral("k2760.db"))), 0);
  QtClock clock;
  DeviceChannel channel;
  OnlineListener listener(channel, db, clock, [] { return true; });
  QStringList asked;
  QObject::connect(&listener, &OnlineListener::ringAsked, [&](const QString& caller) { asked << caller; });
  ASSERT_TRUE(listener.Start(*channelPath));

  ASSERT_EQ(card.Control("ring 13800138000"), "OK");
  ASSERT_TRUE(SpinUntil([&] { return !asked.isEmpty(); }, 5000));
  EXPECT_EQ(asked, QStringList{"13800138000"});
  listener.Answer(true);
  // After Answer(true) the simulated card must report its call as connected; its state is printed
  // if it never does.
  EXPECT_TRUE(SpinUntil([&] { return card.Control("state").find(R"("call":{"state":"connected")") != std::string::npos; }, 5000))
      << card.Control("state");

  ASSERT_EQ(card.Control("hangup"), "OK");
  ASSERT_TRUE(SpinUntil([&] { return CallRows(db).size() == 1; }, 5000));
  // The duration depends on real time, so only the number, action and code before it are checked.
  EXPECT_EQ(CallRows(db).front().rfind("13800138000 2 0 ", 0), 0u) << CallRows(db).front();
  listener.Stop();
  close(modem);
}

}  // namespace
}  // namespace k2760
