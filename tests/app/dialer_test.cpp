/*
 * Exercises the pppd log reader, the end texts in both languages, and a Dialer run against
 * fake_pppd.sh. The fixture points K2760_PPPD at that script and FAKE_PPPD_RECORD at a file in a
 * temporary directory, from which the tests read what the child received. Each test sets further
 * FAKE_PPPD_ variables for log lines, holding on, the exit code or ignoring SIGTERM. The
 * stateChanged and finished signals are collected in order. The ManualClock lets the connect limit
 * and the terminate grace pass only when a test advances it, while SpinUntil waits in real time
 * for child output.
 */
#include "platform/dialer.h"

#include "app_test_support.h"
#include "core/manual_clock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <vector>

namespace k2760 {
namespace {

using testing::ScopedEnvironment;
using testing::SpinUntil;

// Real pppd lines of a successful dial (logged with `nodetach`).
const char* const kSuccessLog =
    "Serial connection established.\n"
    "pause 0.02\n"
    "Using interface ppp3\n"
    "Connect: ppp3 <--> /dev/ttyUSB0\n"
    "PAP authentication succeeded\n"
    "local  IP address 10.64.64.64\n"
    "remote IP address 10.112.112.112\n"
    "primary   DNS address 10.11.12.13\n";

// state is empty for a line that only names the interface.
struct LogCase {
  const char* line;
  std::optional<DialState> state;
  const char* interfaceName;
};

// A "pppd[812]: " prefix still matches. "Using interface" with no name, the remote and DNS address
// lines, start and script lines, and an empty line give no event at all.
TEST(PppdLogLine, MapsRealLinesOntoDialStates) {
  const std::vector<LogCase> cases = {
      {"Serial connection established.", DialState::kDeviceConnected, ""},
      {"Using interface ppp0", std::nullopt, "ppp0"},
      {"Connect: ppp12 <--> /dev/ttyUSB0", DialState::kAuthenticate, "ppp12"},
      {"PAP authentication succeeded", DialState::kAuthenticated, ""},
      {"CHAP authentication succeeded", DialState::kAuthenticated, ""},
      {"PAP authentication failed", DialState::kAuthNotify, ""},
      {"CHAP authentication failed", DialState::kAuthNotify, ""},
      {"local  IP address 10.64.64.64", DialState::kConnected, ""},
      {"pppd[812]: local  IP address 10.0.0.1", DialState::kConnected, ""},
  };
  for (const LogCase& c : cases) {
    const auto event = ReadPppdLogLine(QString::fromLatin1(c.line));
    ASSERT_TRUE(event.has_value()) << c.line;
    EXPECT_EQ(event->state, c.state) << c.line;
    EXPECT_EQ(event->interfaceName, QString::fromLatin1(c.interfaceName)) << c.line;
  }
  for (const char* ignored : {"remote IP address 10.112.112.112", "primary   DNS address 1.2.3.4",
                              "pppd 2.4.9 started by user, uid 1000", "Script /etc/ppp/ip-up started",
                              "", "Using interface"}) {
    EXPECT_FALSE(ReadPppdLogLine(QString::fromLatin1(ignored)).has_value()) << ignored;
  }
}

TEST(DialEndText, NamesEachEndInBothLanguages) {
  struct Row {
    int code;
    const char* english;
    const char* chinese;
  };
  const std::vector<Row> rows = {
      {19, "Check password false!", "密码校验失败!"},
      {8, "Connect equipment false!", "连接设备失败!"},
      {7, "Open COM port false!", "打开串口失败!"},
      {16, "Disconnected: the modem hung up.", "已断开:调制解调器已挂断。"},
      {5, "Disconnected", "已断开"},
      {kDialTimedOut, "Dial-up failed: no connection within 60 seconds.", "拨号失败:60 秒内未能连接。"},
      {kDialHungUp, "Disconnecting successful!", "断开连接成功!"},
      {42, "Dial-up failed (pppd code 42).", "拨号失败(pppd 代码 42)。"},
  };
  // Codes without a text of their own fall to a catch-all that names the code, as 42 does.
  for (const Row& row : rows) {
    EXPECT_EQ(DialEndText(row.code, true), QString::fromUtf8(row.english)) << row.code;
    EXPECT_EQ(DialEndText(row.code, false), QString::fromUtf8(row.chinese)) << row.code;
  }
  // Every pppd code from 1 to 19 has a text of its own, not the catch-all.
  for (int code = 1; code <= 19; ++code) {
    if (code == 9 || code == 14) continue;  // pty and callback: options this dial never gives
    EXPECT_FALSE(DialEndText(code, true).contains("pppd code")) << code;
  }
}

// Signal 0 checks for the process without sending anything, and kill fails once the pid no longer
// exists.
bool ProcessGone(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0; }

class DialerRun : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir_ exists before record_ takes a path inside it,
  // and clock_ exists before dialer_ receives it.
  DialerRun()
      : pppd_("K2760_PPPD", QFile::encodeName(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath("fake_pppd.sh"))),
        record_("FAKE_PPPD_RECORD", QFile::encodeName(dir_.filePath("record"))) {
    QObject::connect(&dialer_, &Dialer::stateChanged, [this](DialState state, const QString& name) {
      states_.push_back(state);
      interfaces_ << name;
    });
    QObject::connect(&dialer_, &Dialer::finished, [this](int code, const QString& text) {
      codes_.push_back(code);
      texts_ << text;
    });
  }

  // Reads the record file as lines, and a missing file gives an empty list.
  QStringList Record() const {
    QFile file(dir_.filePath("record"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  bool Recorded() const { return QFile::exists(dir_.filePath("record")); }
  bool Finished() const { return !codes_.empty(); }

  const DialAccount account_{"#777", "ctnet@mycdma.cn", "s3cret pass"};
  QTemporaryDir dir_;
  ScopedEnvironment pppd_;
  ScopedEnvironment record_;
  ManualClock clock_;
  Dialer dialer_{clock_, true};
  std::vector<DialState> states_;
  QStringList interfaces_;
  std::vector<int> codes_;
  QStringList texts_;
};

// The password must appear only on the record's PASSWORD line, never among the arguments or the
// environment. Advancing the clock to twice the connect limit must not end a dial that has
// connected. HangUp reports kDialHungUp, ends on kDisconnected and leaves no process.
TEST_F(DialerRun, ConnectsWithThePasswordFromThePipeOnly) {
  ScopedEnvironment lines("FAKE_PPPD_LINES", kSuccessLog);
  ScopedEnvironment hold("FAKE_PPPD_HOLD", "1");
  ASSERT_TRUE(dialer_.Start(account_, "/dev/ttyUSB0"));
  ASSERT_TRUE(SpinUntil([&] { return dialer_.IsConnected(); }));

  EXPECT_EQ(states_, (std::vector<DialState>{DialState::kOpenPort, DialState::kPortOpened,
                                             DialState::kConnectDevice, DialState::kDeviceConnected,
                                             DialState::kAuthenticate, DialState::kAuthenticated,
                                             DialState::kConnected}));
  EXPECT_EQ(interfaces_.last(), "ppp3");
  EXPECT_EQ(dialer_.InterfaceName(), "ppp3");

  const QStringList record = Record();
  EXPECT_TRUE(record.contains("PASSWORD s3cret pass"));
  const QStringList leaks = record.filter("s3cret");
  EXPECT_EQ(leaks, QStringList{"PASSWORD s3cret pass"}) << "password in argv or environment";
  EXPECT_TRUE(record.contains("ARG ctnet@mycdma.cn"));
  EXPECT_TRUE(record.contains("ARG K2760_NUMBER=#777"));

  // A connection goes on past the connect limit.
  clock_.Advance(Dialer::kConnectLimitMs * 2);
  EXPECT_TRUE(dialer_.IsConnected());

  const qint64 pid = dialer_.ProcessId();
  dialer_.HangUp();
  ASSERT_TRUE(SpinUntil([&] { return Finished(); }));
  EXPECT_EQ(codes_, std::vector<int>{kDialHungUp});
  EXPECT_EQ(texts_, QStringList{"Disconnecting successful!"});
  EXPECT_EQ(states_.back(), DialState::kDisconnected);
  EXPECT_TRUE(ProcessGone(pid));
}

// The exit code 19 picks the text, while the last state comes from the "PAP authentication failed"
// line.
TEST_F(DialerRun, AuthenticationFailureEndsWithItsText) {
  ScopedEnvironment lines("FAKE_PPPD_LINES",
                          "Serial connection established.\nUsing interface ppp0\n"
                          "Connect: ppp0 <--> /dev/ttyUSB0\nPAP authentication failed\n"
                          "Connection terminated.\n");
  ScopedEnvironment exit("FAKE_PPPD_EXIT", "19");
  ASSERT_TRUE(dialer_.Start(account_, "/dev/ttyUSB0"));
  ASSERT_TRUE(SpinUntil([&] { return Finished(); }));
  EXPECT_EQ(codes_, std::vector<int>{19});
  EXPECT_EQ(texts_, QStringList{"Check password false!"});
  EXPECT_EQ(states_.back(), DialState::kAuthNotify);
  EXPECT_FALSE(dialer_.IsConnected());
  EXPECT_FALSE(dialer_.IsRunning());
}

TEST_F(DialerRun, CancelDuringTheDialLeavesNoChild) {
  ScopedEnvironment lines("FAKE_PPPD_LINES", "pause 30\n");
  ASSERT_TRUE(dialer_.Start(account_, "/dev/ttyUSB0"));
  // Waiting for the record and a pid makes sure the child is running when Cancel comes, and "pause
  // 30" keeps it from ending by itself.
  ASSERT_TRUE(SpinUntil([&] { return Recorded() && dialer_.ProcessId() != 0; }));
  const qint64 pid = dialer_.ProcessId();
  dialer_.Cancel();
  ASSERT_TRUE(SpinUntil([&] { return Finished(); }));
  EXPECT_EQ(codes_, std::vector<int>{kDialCancelled});
  EXPECT_EQ(texts_, QStringList{"Dial-up cancelled."});
  EXPECT_TRUE(ProcessGone(pid));
}

TEST_F(DialerRun, ChildThatIgnoresTerminateIsKilledAfterTheGrace) {
  ScopedEnvironment ignore("FAKE_PPPD_IGNORE_TERM", "1");
  ScopedEnvironment hold("FAKE_PPPD_HOLD", "1");
  ASSERT_TRUE(dialer_.Start(account_, "/dev/ttyUSB0"));
  ASSERT_TRUE(SpinUntil([&] { return Recorded() && dialer_.ProcessId() != 0; }));
  const qint64 pid = dialer_.ProcessId();
  dialer_.Cancel();
  // The grace runs on the manual clock, so 300 ms of real time pass with no finish. Advancing by
  // kTerminateGraceMs ends the child, and the result is still kDialCancelled.
  EXPECT_FALSE(SpinUntil([&] { return Finished(); }, 300)) << "ended before the grace";
  clock_.Advance(Dialer::kTerminateGraceMs);
  ASSERT_TRUE(SpinUntil([&] { return Finished(); }));
  EXPECT_EQ(codes_, std::vector<int>{kDialCancelled});
  EXPECT_TRUE(ProcessGone(pid));
}

TEST_F(DialerRun, NoConnectionWithinTheLimitTimesOut) {
  ScopedEnvironment lines("FAKE_PPPD_LINES", "Serial connection established.\n");
  ScopedEnvironment hold("FAKE_PPPD_HOLD", "1");
  ASSERT_TRUE(dialer_.Start(account_, "/dev/ttyUSB0"));
  ASSERT_TRUE(SpinUntil([&] { return states_.back() == DialState::kDeviceConnected; }));
  const qint64 pid = dialer_.ProcessId();
  // The limit is exact: at one millisecond short nothing happens, and the final millisecond ends
  // the dial with kDialTimedOut and stops the held child.
  clock_.Advance(Dialer::kConnectLimitMs - 1);
  EXPECT_FALSE(SpinUntil([&] { return Finished(); }, 100));
  clock_.Advance(1);
  ASSERT_TRUE(SpinUntil([&] { return Finished(); }));
  EXPECT_EQ(codes_, std::vector<int>{kDialTimedOut});
  EXPECT_EQ(texts_, QStringList{"Dial-up failed: no connection within 60 seconds."});
  EXPECT_TRUE(ProcessGone(pid));
}

TEST_F(DialerRun, RefusedAccountRunsNothing) {
  // The blank in the user is refused before anything runs, so no state is emitted and no record is
  // written.
  EXPECT_FALSE(dialer_.Start({"#777", "a b", "p"}, "/dev/ttyUSB0"));
  EXPECT_FALSE(dialer_.RefusalText().isEmpty());
  EXPECT_FALSE(dialer_.IsRunning());
  EXPECT_TRUE(states_.empty());
  EXPECT_FALSE(Recorded());
}

TEST_F(DialerRun, MissingProgramIsReportedOnce) {
  ScopedEnvironment missing("K2760_PPPD", QFile::encodeName(dir_.filePath("no-such-pppd")));
  ASSERT_TRUE(dialer_.Start(account_, "/dev/ttyUSB0"));
  ASSERT_TRUE(SpinUntil([&] { return Finished(); }));
  // The extra 50 ms lets a second finished signal arrive if one were sent, so the count of one
  // means something.
  SpinUntil([] { return false; }, 50);
  EXPECT_EQ(codes_, std::vector<int>{kDialNotStarted});
}

}  // namespace
}  // namespace k2760
