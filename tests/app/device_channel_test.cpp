/*
 * Checks the card's report stream at two levels. ReportSplitter turns raw bytes, however the reads
 * cut them, into ring, call-ended and message reports, which Describe prints one line each for the
 * table to compare. DeviceChannel then runs against a pseudo-terminal whose master side plays the
 * card. Reports arrive through reportArrived, Send writes a command ended by a carriage return,
 * the tty is held exclusively, and a hang-up raises channelLost. The fixture opens the pty in
 * SetUp, and TearDown stops the channel before closing both ends.
 */
#include "platform/device_channel.h"
#include "platform/device_reports.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace k2760 {
namespace {

using testing::SpinUntil;

// One line per report, so a table can state what a stream must give.
std::string Describe(const DeviceReport& report) {
  // Any report that is neither a ring nor an ended call is read as a message by the std::get
  // below.
  if (const auto* ring = std::get_if<ReportRing>(&report)) return "ring " + ring->caller.toStdString();
  if (const auto* ended = std::get_if<ReportCallEnded>(&report)) return "ended " + std::to_string(ended->seconds);
  const auto& m = std::get<ReportMessage>(report);
  return "message " + std::to_string(m.index) + " " + m.number.toStdString() + " " + m.date.toStdString() + " " +
         m.time.toStdString() + " [" + m.text.toStdString() + "]";
}

// One splitter takes all reads in turn, so a report cut across reads is rebuilt from the bytes
// kept between Feed calls.
std::vector<std::string> Split(const std::vector<std::string>& reads) {
  ReportSplitter splitter;
  std::vector<std::string> got;
  for (const std::string& read : reads)
    for (const DeviceReport& report : splitter.Feed(QByteArray::fromStdString(read))) got.push_back(Describe(report));
  return got;
}

// A message's text is taken by the length its header declares, not up to a line end. Line ends and
// report look-alikes inside it stay text, and its bytes are kept raw, leaving GBK undecoded. A
// 20-digit caller and a 160-byte text are accepted, while OK, ERROR and other $HTCALL lines give
// nothing.
TEST(DeviceChannelReports, SplitsTheCardsReports) {
  const std::string text160(160, 'a');
  const std::string number20(20, '1');
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> reports;
  };
  // A bad header drops its message and lets the next line parse. A declared 161 bytes is too long
  // but is still consumed whole: the 18 bytes "\r\n$HTCALL:RING,9\r\n" plus 143 x's, so ring 9 is
  // never reported. Declaring 9 for "hi" swallows "hi\r\n$HTCAL", and the leftover line is
  // dropped, leaving only ring 3. An overlong line is discarded up to its line end, taking ring 1
  // with it.
  const std::vector<Case> cases = {
      {"ring", {"\r\n$HTCALL:RING,13800138000\r\n"}, {"ring 13800138000"}},
      {"hidden caller", {"$HTCALL:RING,\r\n"}, {"ring "}},
      {"ring repeats", {"$HTCALL:RING,1\r\n$HTCALL:RING,1\r\n"}, {"ring 1", "ring 1"}},
      {"call ended", {"$HTCALL:CALL,END,DURATION:35s\r\n"}, {"ended 35"}},
      {"caller gave up", {"$HTCALL:CALL,CANCELED\r\n"}, {"ended 0"}},
      {"message", {"$HTRXRM:3,5,13800138000,03/15,10:00,hello\r\n"},
       {"message 3 13800138000 03/15 10:00 [hello]"}},
      {"message text holds line ends and look-alikes", {"$HTRXRM:0,20,1,03/15,10:00,a\r\n$HTCALL:RING,9\r\nb\r\n"},
       {"message 0 1 03/15 10:00 [a\r\n$HTCALL:RING,9\r\nb]"}},
      {"message with GBK text", {"$HTRXRM:1,4,10086,03/15,10:00,\xc4\xe3\xba\xc3\r\n"},
       {"message 1 10086 03/15 10:00 [\xc4\xe3\xba\xc3]"}},
      {"limits reached", {"$HTCALL:RING," + number20 + "\r\n$HTRXRM:2,160," + number20 + ",03/15,10:00," + text160 + "\r\n"},
       {"ring " + number20, "message 2 " + number20 + " 03/15 10:00 [" + text160 + "]"}},
      {"split in every place",
       {"$HT", "CALL:RI", "NG,138", "\r", "\n$HTRX", "RM:3,5,13", "8,03/1", "5,10:00,he", "llo\r", "\n$HTCALL:CALL,END,DUR", "ATION:7s\r\n"},
       {"ring 138", "message 3 138 03/15 10:00 [hello]", "ended 7"}},
      {"answers and other lines are not reports", {"\r\nOK\r\nERROR\r\n$HTCALL:WAITING,5\r\n$HTCALL:RING,6\r\n"}, {"ring 6"}},
      {"caller too long", {"$HTCALL:RING," + number20 + "1\r\n$HTCALL:RING,2\r\n"}, {"ring 2"}},
      {"number too long", {"$HTRXRM:1,2,1" + number20 + ",03/15,10:00,hi\r\n$HTCALL:RING,2\r\n"}, {"ring 2"}},
      {"text too long is skipped whole",
       {"$HTRXRM:1,161,1,03/15,10:00,\r\n$HTCALL:RING,9\r\n" + std::string(161 - 18, 'x') + "\r\n$HTCALL:RING,2\r\n"},
       {"ring 2"}},
      {"length not a number", {"$HTRXRM:1,x,1,03/15,10:00,hi\r\n$HTCALL:RING,2\r\n"}, {"ring 2"}},
      {"header cut by a line end", {"$HTRXRM:1,2,1\r\n$HTCALL:RING,2\r\n"}, {"ring 2"}},
      {"bad date", {"$HTRXRM:1,2,1,3/15,10:00,hi\r\n$HTCALL:RING,2\r\n"}, {"ring 2"}},
      {"text shorter than declared", {"$HTRXRM:1,9,1,03/15,10:00,hi\r\n$HTCALL:RING,2\r\n$HTCALL:RING,3\r\n"}, {"ring 3"}},
      {"duration not a number", {"$HTCALL:CALL,END,DURATION:xs\r\n$HTCALL:CALL,END,DURATION:9\r\n"}, {}},
      {"endless line is dropped", {std::string(300, 'z'), std::string(300, 'z'), "$HTCALL:RING,1\r\n$HTCALL:RING,2\r\n"}, {"ring 2"}},
      {"endless message header is dropped", {"$HTRXRM:1,2," + std::string(100, '1'), "\r\n$HTCALL:RING,2\r\n"}, {"ring 2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.reads), c.reports) << c.name;
}

// The channel against a pty: the test plays the card on the master side.
class DeviceChannelTest : public ::testing::Test {
 protected:
  // cfmakeraw puts the master in raw mode, so bytes pass unaltered both ways, with no echo and no
  // line-end translation.
  void SetUp() override {
    char name[256] = {};
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = QString::fromLocal8Bit(name);
    termios tio{};
    tcgetattr(master_, &tio);
    cfmakeraw(&tio);
    tcsetattr(master_, TCSANOW, &tio);
  }
  // Descriptors a test has already closed are -1 and are skipped.
  void TearDown() override {
    channel_.Stop();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  void CardWrites(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Polls until the wanted bytes have come or 5000 ms pass, and returns whatever arrived. The
  // master must be made non-blocking first, or read would stall the spin.
  std::string CardReads(std::size_t wanted) {
    std::string got;
    SpinUntil([&] {
      char buffer[64];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      return got.size() >= wanted;
    }, 5000);
    return got;
  }

  int master_ = -1;
  int slave_ = -1;
  QString path_;
  DeviceChannel channel_;
};

TEST_F(DeviceChannelTest, HandsReportsToTheGuiThreadAndSendsCommands) {
  std::vector<std::string> got;
  QObject::connect(&channel_, &ReportChannel::reportArrived,
                   [&](const DeviceReport& report) { got.push_back(Describe(report)); });
  ASSERT_TRUE(channel_.Start(path_));
  EXPECT_FALSE(channel_.Start(path_));  // one owner, one run
  // The ring is split mid-word across two writes, and the message shares the second write, so the
  // channel must both rejoin and separate them.
  CardWrites("$HTCALL:RI");
  CardWrites("NG,13800138000\r\n$HTRXRM:0,2,1,03/15,10:00,hi\r\n");
  ASSERT_TRUE(SpinUntil([&] { return got.size() == 2; }, 5000));
  EXPECT_EQ(got, (std::vector<std::string>{"ring 13800138000", "message 0 1 03/15 10:00 [hi]"}));

  const int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  ASSERT_TRUE(channel_.Send("AT$HTRES1"));
  // Nine command characters plus the carriage return Send appends make the ten bytes awaited.
  EXPECT_EQ(CardReads(10), "AT$HTRES1\r");
}

// A second channel cannot open the tty while the first holds it, except as root. Stop must return
// within a second, after which Send fails and a third channel can open the same path at once.
TEST_F(DeviceChannelTest, TheTtyIsExclusiveAndStopReleasesItAtOnce) {
  ASSERT_TRUE(channel_.Start(path_));
  DeviceChannel second;
  if (geteuid() != 0) EXPECT_FALSE(second.Start(path_));  // root may open an exclusive tty
  second.Stop();
  QElapsedTimer stopping;
  stopping.start();
  channel_.Stop();
  EXPECT_LT(stopping.elapsed(), 1000);
  EXPECT_FALSE(channel_.Send("AT"));
  DeviceChannel third;
  EXPECT_TRUE(third.Start(path_));
}

TEST_F(DeviceChannelTest, HangUpOfTheTtyIsReported) {
  int lost = 0;
  QObject::connect(&channel_, &ReportChannel::channelLost, [&] { ++lost; });
  ASSERT_TRUE(channel_.Start(path_));
  // Closing the master hangs up the slave. Setting -1 keeps TearDown from closing it twice.
  close(master_);
  master_ = -1;
  ASSERT_TRUE(SpinUntil([&] { return lost == 1; }, 5000));
  EXPECT_FALSE(channel_.IsRunning());
}

}  // namespace
}  // namespace k2760
