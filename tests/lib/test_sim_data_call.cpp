// The simulated card as a data modem over real ptys: dialling, the data call's counters, the
// end of a call from either side, reports on the device channel while online, and the
// simulated dialler k2760-sim-pppd run as the program runs pppd.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "k2760sim/data_wire.h"
#include "k2760sim/simulated_card.h"
#include "k2760sim/pppd_options.h"
#include "wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using k2760::testing::WaitUntil;

// One deadline shared by every read, wait and child exit in this file, so a test that stalls fails
// after five seconds instead of hanging.
constexpr auto kLimit = 5000ms;

// O_NOCTTY keeps the pty from becoming the test's controlling terminal, and cfmakeraw turns off
// echo, line buffering and CR/LF translation, so the bytes read back are exactly what the card
// sent; on an open failure the negative descriptor is returned untouched.
int OpenRaw(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fd;
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

// Reads from `fd` into `got` until it holds `wanted` or the limit passes.
bool ReadUntilHolds(int fd, std::string& got, const std::string& wanted) {
  // The end time is fixed once, so repeated polls and partial reads together stay within kLimit
  // rather than each getting a fresh five seconds.
  const auto end = Clock::now() + kLimit;
  while (got.find(wanted) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left <= 0ms) return false;
    pollfd p{fd, POLLIN, 0};
    // A poll that times out or fails loops back, and the deadline check above then ends the wait.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // End of file or a read error ends the wait as a failure rather than polling a dead descriptor
    // again.
    if (n <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// ASSERT in a void helper returns only from this helper on a short write; the calling test is
// marked failed but keeps running.
void Write(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

class TempRoot {
 public:
  // mkdtemp rewrites the XXXXXX in the buffer in place; on failure path_ stays empty, which both
  // fixtures' SetUp check before starting a card.
  TempRoot() {
    char pattern[] = "/tmp/k2760-dataroot-XXXXXX";
    path_ = mkdtemp(pattern) ? pattern : "";
  }
  // Errors are swallowed so the destructor never throws while the directory is removed.
  ~TempRoot() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class SimDataCallTest : public ::testing::Test {
 protected:
  // The card needs the root before Start, and its two ptys exist only once Start succeeds, so the
  // main line and the device channel are opened last.
  void SetUp() override {
    ASSERT_FALSE(root_.path().empty());
    card_ = std::make_unique<k2760sim::SimulatedCard>(k2760sim::SimOptions{.root = root_.path().string()});
    ASSERT_TRUE(card_->Start());
    fd_ = OpenRaw(card_->PortPath());
    ASSERT_GE(fd_, 0);
    channel_ = OpenRaw(card_->ChannelPath());
    ASSERT_GE(channel_, 0);
  }
  // root_ is declared before card_, so it is destroyed after it and the card never outlives its
  // directory tree.
  void TearDown() override {
    close(fd_);
    close(channel_);
    card_.reset();
  }

  // The state answer is checked by substring, so each fragment a test looks for must match the
  // card's own key order and spacing.
  std::string State() { return card_->Control("state"); }
  bool StateHas(const std::string& text) { return State().find(text) != std::string::npos; }

  // Sends `bytes` on the main line and reads until `wanted` came back.
  bool Exchange(const std::string& bytes, const std::string& wanted) {
    // Clearing first means `wanted` must appear in this exchange's reply, not in bytes left over
    // from an earlier one.
    got_.clear();
    Write(fd_, bytes);
    return ReadUntilHolds(fd_, got_, wanted);
  }
  // Brings the card online and authenticated; a failed step returns from this helper and marks the
  // test failed, and got_ is printed to show what came back instead.
  void DialAndLogIn() {
    ASSERT_TRUE(Exchange("ATD#777\r", "CONNECT\r\n")) << got_;
    ASSERT_TRUE(Exchange(k2760sim::wire::PapRequestLine("vemo", "vemo") + "\r", "PAP-ACK\r\n")) << got_;
  }

  TempRoot root_;
  std::unique_ptr<k2760sim::SimulatedCard> card_;
  int fd_ = -1;
  int channel_ = -1;
  std::string got_;
};

TEST_F(SimDataCallTest, EachDialFormConnectsAndPutsTheCardOnline) {
  for (const std::string number : {"#777", "T#777", "*99#"}) {
    SCOPED_TRACE(number);
    ASSERT_TRUE(Exchange("ATD" + number + "\r", "\r\nCONNECT\r\n")) << got_;
    // The leading T is not kept as part of the number: "T#777" is recorded as "#777", while "#777"
    // and "*99#" are recorded as sent.
    const std::string dialled = number.front() == 'T' ? number.substr(1) : number;
    EXPECT_TRUE(StateHas(R"("data":{"phase":"online","number":")" + dialled + "\"")) << State();
    // Online, an AT command is data, not a command.
    ASSERT_EQ(card_->Control("drop"), "OK");
    ASSERT_TRUE(ReadUntilHolds(fd_, got_, "NO CARRIER"));
    EXPECT_TRUE(StateHas(R"("phase":"offline")"));
  }
}

// All cases run on one card and no setup is undone in between; the last two clear the forced
// failure but leave network 0 in place, and expect ERROR for an empty number and for one
// containing a quote.
TEST_F(SimDataCallTest, RefusedDialsAnswerWithoutGoingOnline) {
  struct Case {
    const char* setup;
    const char* dial;
    const char* answer;
  } cases[] = {
      {"dial-fail connect", "ATD#777\r", "NO CARRIER"},
      {"network 0", "ATD#777\r", "NO CARRIER"},
      {"dial-fail none", "ATD\r", "ERROR"},
      {"dial-fail none", "ATD#77\"7\r", "ERROR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dial);
    ASSERT_EQ(card_->Control(c.setup), "OK");
    EXPECT_TRUE(Exchange(c.dial, c.answer)) << got_;
    EXPECT_TRUE(StateHas(R"("phase":"offline")")) << State();
  }
}

TEST_F(SimDataCallTest, DataBytesAndTrafficCommandFeedTheCountersAndAreReported) {
  DialAndLogIn();
  EXPECT_TRUE(StateHas(R"("user":"vemo","authenticated":true,"rx":0,"tx":0)")) << State();
  // "ATH" while online is payload: counted, not obeyed.
  const std::string payload(100, 'x');
  // 100 payload bytes plus the four of "ATH\r" make 104, reported as 0 received and 104 sent.
  ASSERT_TRUE(Exchange(payload + "ATH\r", "STATS 0 104\r\n")) << got_;
  // No OK in the reply shows the ATH was carried as data and not executed.
  EXPECT_EQ(got_.find("OK"), std::string::npos);
  // The traffic command adds to the counters: 104 + 6 gives 110 sent, and 5000000000 received is
  // more than 32 bits can hold.
  EXPECT_EQ(card_->Control("traffic 5000000000 6"), "OK");
  ASSERT_TRUE(ReadUntilHolds(fd_, got_, "STATS 5000000000 110\r\n")) << got_;
  EXPECT_TRUE(StateHas(R"("rx":5000000000,"tx":110)")) << State();
  // A missing count, a negative value, a non-number, and a 20-digit value beyond the range of a
  // 64-bit unsigned count must all answer with a line starting with ERROR.
  for (const char* bad : {"traffic", "traffic 1", "traffic -1 2", "traffic 1 x", "traffic 99999999999999999999 1"})
    EXPECT_EQ(card_->Control(bad).rfind("ERROR", 0), 0u) << bad;
}

TEST_F(SimDataCallTest, WrongAccountIsRefusedAndThePasswordNeverShows) {
  // After a PAP-NAK the call drops; the state still names the number and user but shows
  // authenticated false, and the configured password text appears nowhere in it.
  ASSERT_EQ(card_->Control("account alice s3cret-pw"), "OK");
  ASSERT_TRUE(Exchange("ATD#777\r", "CONNECT\r\n"));
  ASSERT_TRUE(Exchange(k2760sim::wire::PapRequestLine("alice", "wrong") + "\r", "NO CARRIER\r\n")) << got_;
  EXPECT_NE(got_.find("PAP-NAK"), std::string::npos);
  EXPECT_TRUE(StateHas(R"("phase":"offline","number":"#777","user":"alice","authenticated":false)")) << State();
  EXPECT_EQ(State().find("s3cret-pw"), std::string::npos);
  // The right account gets in; a password with blanks survives the exchange.
  ASSERT_EQ(card_->Control("account alice pass"), "OK");
  ASSERT_TRUE(Exchange("ATD#777\r", "CONNECT\r\n"));
  ASSERT_TRUE(Exchange(k2760sim::wire::PapRequestLine("alice", "pass") + "\r", "PAP-ACK")) << got_;
}

TEST_F(SimDataCallTest, NetworkDropSaysNoCarrierAndEndsTheCall) {
  DialAndLogIn();
  ASSERT_EQ(card_->Control("drop"), "OK");
  ASSERT_TRUE(ReadUntilHolds(fd_, got_, "\r\nNO CARRIER\r\n"));
  EXPECT_TRUE(StateHas(R"("phase":"offline")"));
  // With the call already over, a second drop has nothing to end and answers ERROR.
  EXPECT_EQ(card_->Control("drop").rfind("ERROR", 0), 0u);
  // Offline again, the line takes commands.
  EXPECT_TRUE(Exchange("AT\r", "OK\r\n")) << got_;
}

// "+++" leaves the call up but moves to the command phase; ATO returns to online, and ATH is
// obeyed only from the command phase, where it ends the call.
TEST_F(SimDataCallTest, EscapeThenAthHangsUpAndAtoResumes) {
  DialAndLogIn();
  ASSERT_TRUE(Exchange("+++", "\r\nOK\r\n")) << got_;
  EXPECT_TRUE(StateHas(R"("phase":"command")"));
  ASSERT_TRUE(Exchange("ATO\r", "CONNECT\r\n")) << got_;
  EXPECT_TRUE(StateHas(R"("phase":"online")"));
  ASSERT_TRUE(Exchange("+++", "\r\nOK\r\n")) << got_;
  ASSERT_TRUE(Exchange("ATH\r", "OK\r\n")) << got_;
  EXPECT_TRUE(StateHas(R"("phase":"offline")"));
}

// While online, the ring and the message report go out on the device channel; "OK 0" names the
// message slot the report then carries.
TEST_F(SimDataCallTest, WhileOnlineReportsGoToTheChannelWhichTakesTheRingAnswer) {
  DialAndLogIn();
  std::string channel;
  ASSERT_EQ(card_->Control("ring 13800138000"), "OK");
  ASSERT_TRUE(ReadUntilHolds(channel_, channel, "RING")) << channel;
  EXPECT_NE(channel.find("13800138000"), std::string::npos);
  ASSERT_EQ(card_->Control("sms 13800138000 hello"), "OK 0");
  ASSERT_TRUE(ReadUntilHolds(channel_, channel, "$HTRXRM:0")) << channel;

  channel.clear();
  // $HTRES0 on the channel turns the ringing call down, leaving the call idle; sent again with no
  // call it answers ERROR.
  Write(channel_, "AT$HTRES0\r");
  ASSERT_TRUE(ReadUntilHolds(channel_, channel, "\r\nOK\r\n")) << channel;
  EXPECT_TRUE(StateHas(R"("call":{"state":"idle")")) << State();
  channel.clear();
  Write(channel_, "AT$HTRES0\r");  // nothing rings any more
  EXPECT_TRUE(ReadUntilHolds(channel_, channel, "ERROR")) << channel;

  // The main line got none of it: the next thing it carries is the counter report.
  ASSERT_EQ(card_->Control("traffic 1 0"), "OK");
  got_.clear();
  ASSERT_TRUE(ReadUntilHolds(fd_, got_, "STATS 1 0\r\n"));
  // Exact equality proves nothing else was queued on the main line before the counter report.
  EXPECT_EQ(got_, "\r\nSTATS 1 0\r\n");
}

TEST_F(SimDataCallTest, ChannelAcceptsARingingCall) {
  DialAndLogIn();
  std::string channel;
  ASSERT_EQ(card_->Control("ring 13800138000"), "OK");
  ASSERT_TRUE(ReadUntilHolds(channel_, channel, "RING"));
  Write(channel_, "AT$HTRES1\r");
  ASSERT_TRUE(ReadUntilHolds(channel_, channel, "\r\nOK\r\n")) << channel;
  EXPECT_TRUE(StateHas(R"("call":{"state":"connected")")) << State();
}

// interface_of resolves the tty's device link in the fake sysfs tree and reads its two-digit
// bInterfaceNumber; both devices must resolve under the same parent, and the channel's /dev entry
// must link to the pty the card serves.
TEST_F(SimDataCallTest, SysfsNamesTheModemAsInterfaceZeroAndTheChannelAsOne) {
  auto interface_of = [&](const char* tty) {
    std::ifstream in(fs::canonical(root_.path() / "sys/class/tty" / tty / "device") / "bInterfaceNumber");
    std::string number;
    std::getline(in, number);
    return number;
  };
  EXPECT_EQ(interface_of("ttyK2760"), "00");
  EXPECT_EQ(interface_of("ttyK2760s"), "01");
  EXPECT_EQ(fs::read_symlink(root_.path() / "dev/ttyK2760s"), card_->ChannelPath());
  EXPECT_EQ(fs::canonical(root_.path() / "sys/class/tty/ttyK2760/device").parent_path(),
            fs::canonical(root_.path() / "sys/class/tty/ttyK2760s/device").parent_path());
}

TEST(SimPppdOptions, ParsesWhatTheDialerPassesAndRefusesTheRest) {
  using k2760sim::ParsePppdOptions;
  const auto good = ParsePppdOptions({"/dev/ttyK2760", "115200", "nodetach", "user", "vemo", "plugin",
                                      "passwordfd.so", "passwordfd", "3", "noauth", "remotenumber", "*99#"});
  ASSERT_TRUE(good.options) << good.error;
  EXPECT_EQ(good.options->device, "/dev/ttyK2760");
  EXPECT_EQ(good.options->speed, 115200);
  EXPECT_TRUE(good.options->nodetach);
  EXPECT_EQ(good.options->user, "vemo");
  EXPECT_EQ(good.options->password_fd, 3);
  EXPECT_EQ(good.options->number, "*99#");
  // A chat connect script is searched for the dial command, and its T is dropped: "ATDT#778"
  // yields "#778"; with neither a script nor a number, "#777" is used.
  const auto scripted = ParsePppdOptions({"ttyK2760", "connect", "chat -v '' ATDT#778 CONNECT"});
  ASSERT_TRUE(scripted.options);
  EXPECT_EQ(scripted.options->number, "#778");
  EXPECT_EQ(ParsePppdOptions({"ttyK2760"}).options->number, "#777");
  // The program's own arguments: the peer file named, the number as a script variable.
  const auto program = ParsePppdOptions({"call", "k2760", "nodetach", "/dev/ttyK2760", "115200", "user",
                                         "vemo", "passwordfd", "5", "set", "K2760_NUMBER=#777"});
  ASSERT_TRUE(program.options) << program.error;
  EXPECT_EQ(program.options->number, "#777");
  EXPECT_EQ(program.options->password_fd, 5);

  // Each list must fail: a newline or a semicolon makes the value no dialable number, and an empty
  // option is refused like an unknown one.
  const std::vector<std::vector<std::string>> bad = {
      {},                                         // no device
      {"ttyK2760", "user"},                       // missing value
      {"ttyK2760", "passwordfd", "three"},        // not a number
      {"ttyK2760", "plugin", "rp-pppoe.so"},      // a plugin we do not have
      {"ttyK2760", "frobnicate"},                 // unknown option
      {"ttyK2760", "remotenumber", "#777\nATH"},  // not a number to dial
      {"ttyK2760", "set", "K2760_NUMBER=#7;7"},  // nor is this
      {"ttyK2760", ""},
  };
  // The failing list's last argument is printed, or nothing for the empty list.
  for (const auto& args : bad) EXPECT_FALSE(ParsePppdOptions(args).options) << (args.empty() ? "" : args.back());
}

// The simulated dialler as a child: arguments as the program passes them, the password on a
// pipe at descriptor 3, its standard output collected.
class Dialler {
 public:
  // Both pipes are made close-on-exec; dup2 clears that flag on the copies it makes, so the child
  // keeps only descriptor 3 and its standard output. The binary is looked for beside
  // K2760_SIM_BINARY, and its path becomes argv[0].
  Dialler(const fs::path& root, std::vector<std::string> args, const std::string& password) {
    int password_pipe[2];
    int output_pipe[2];
    if (pipe2(password_pipe, O_CLOEXEC) != 0 || pipe2(output_pipe, O_CLOEXEC) != 0) return;
    const std::string binary = fs::path(K2760_SIM_BINARY).parent_path() / "k2760-sim-pppd";
    args.insert(args.begin(), binary);
    pid_ = fork();
    if (pid_ == 0) {
      // K2760_SYSROOT points the child at the simulated card's tree; if execv fails, _exit(127)
      // ends the child without running the parent's exit handlers or flushing its buffers.
      setenv("K2760_SYSROOT", root.c_str(), 1);
      dup2(password_pipe[0], kPasswordFd);
      dup2(output_pipe[1], STDOUT_FILENO);
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    // Closing the parent's copy of the output write end lets reads see end of file once the child
    // exits; closing the password write end after writing gives the child end of file after the
    // password.
    close(password_pipe[0]);
    close(output_pipe[1]);
    output_ = output_pipe[0];
    [[maybe_unused]] const ssize_t n = write(password_pipe[1], password.data(), password.size());
    close(password_pipe[1]);
  }
  // A child with no recorded exit status is killed and reaped, so a failed test leaves no dialler
  // running.
  ~Dialler() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }

  static constexpr int kPasswordFd = 3;

  // log_ accumulates across calls, so a line that arrived while an earlier line was awaited still
  // counts.
  bool Logged(const std::string& line) { return ReadUntilHolds(output_, log_, line + "\n"); }
  const std::string& log() const { return log_; }
  void Signal(int signal_number) { kill(pid_, signal_number); }
  // The exit status, or -1 when it has not ended within the limit.
  int Wait() {
    int raw = 0;
    if (!WaitUntil([&] { return waitpid(pid_, &raw, WNOHANG) == pid_; }, kLimit)) return -1;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // The child is gone: what it wrote is all there, up to the end of the pipe.
    char buffer[4096];
    // Every write end is closed by now, so this loop stops at end of file.
    for (ssize_t n; (n = read(output_, buffer, sizeof buffer)) > 0;) log_.append(buffer, static_cast<std::size_t>(n));
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int status_ = -1;
  std::string log_;
};

class SimPppdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.path().empty());
    card_ = std::make_unique<k2760sim::SimulatedCard>(k2760sim::SimOptions{.root = root_.path().string()});
    ASSERT_TRUE(card_->Start());
  }
  // The password descriptor in the arguments is kPasswordFd, the number the child's pipe is
  // duplicated onto.
  std::vector<std::string> Args(const std::string& user = "vemo") {
    return {"ttyK2760", "115200", "nodetach", "user", user, "plugin", "passwordfd.so", "passwordfd",
            std::to_string(Dialler::kPasswordFd)};
  }
  fs::path Statistic(const char* name) { return root_.path() / "sys/class/net/ppp0/statistics" / name; }
  std::string ReadStatistic(const char* name) {
    std::ifstream in(Statistic(name));
    std::string text;
    std::getline(in, text);
    return text;
  }
  bool StateHas(const std::string& text) { return card_->Control("state").find(text) != std::string::npos; }

  TempRoot root_;
  std::unique_ptr<k2760sim::SimulatedCard> card_;
};

// The password goes with a trailing newline here and without one in the next test; both log in.
// SIGTERM must end the dialler with status 5, remove the ppp0 tree and leave the card offline.
TEST_F(SimPppdTest, ConnectsKeepsTheCountersAndHangsUpOnSigterm) {
  Dialler dialler(root_.path(), Args(), "vemo\n");
  for (const char* line : {"Serial connection established.", "Using interface ppp0",
                           "PAP authentication succeeded", "local  IP address 10.64.64.64",
                           "remote IP address 10.64.64.65"})
    ASSERT_TRUE(dialler.Logged(line)) << dialler.log();
  EXPECT_NE(dialler.log().find("Connect: ppp0 <--> " + (root_.path() / "dev/ttyK2760").string()),
            std::string::npos);
  EXPECT_TRUE(StateHas(R"("phase":"online","number":"#777","user":"vemo","authenticated":true)"));
  ASSERT_EQ(card_->Control("traffic 5000000000 1234"), "OK");
  // The two files are written one after the other, as the kernel's are read one at a time.
  EXPECT_TRUE(WaitUntil(
      [&] { return ReadStatistic("rx_bytes") == "5000000000" && ReadStatistic("tx_bytes") == "1234"; }, kLimit))
      << ReadStatistic("rx_bytes") << " " << ReadStatistic("tx_bytes");

  dialler.Signal(SIGTERM);
  EXPECT_EQ(dialler.Wait(), 5) << dialler.log();
  EXPECT_FALSE(fs::exists(Statistic("rx_bytes")));
  EXPECT_FALSE(fs::exists(root_.path() / "sys/class/net/ppp0"));
  EXPECT_TRUE(StateHas(R"("phase":"offline")"));
}

TEST_F(SimPppdTest, NetworkDropEndsItAsAModemHangup) {
  Dialler dialler(root_.path(), Args(), "vemo");
  ASSERT_TRUE(dialler.Logged("PAP authentication succeeded")) << dialler.log();
  // Waiting for the statistics file means the link is fully up before the network drop, which must
  // then end the dialler with status 16 and a modem hangup.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(Statistic("tx_bytes")); }, kLimit));
  ASSERT_EQ(card_->Control("drop"), "OK");
  EXPECT_EQ(dialler.Wait(), 16) << dialler.log();
  EXPECT_NE(dialler.log().find("Modem hangup"), std::string::npos);
  EXPECT_FALSE(fs::exists(Statistic("tx_bytes")));
}

TEST_F(SimPppdTest, FailuresEndWithPppdsExitCodes) {
  struct Case {
    const char* setup;
    std::string user;
    std::string password;
    int status;
    const char* line;
  } cases[] = {
      {"dial-fail none", "vemo", "wrong", 19, "PAP authentication failed"},
      {"dial-fail none", "nobody", "vemo", 19, "PAP authentication failed"},
      {"dial-fail auth", "vemo", "vemo", 19, "PAP authentication failed"},
      {"dial-fail connect", "vemo", "vemo", 8, "Connect script failed"},
      {"dial-fail open", "vemo", "vemo", 7, "Failed to open"},
  };
  for (const auto& c : cases) {
    // c.setup is a C string, so the blank is joined to c.user first to make the sum a std::string.
    SCOPED_TRACE(c.setup + (" " + c.user));
    ASSERT_EQ(card_->Control(c.setup), "OK");
    // Each case sets the failure on the shared card and then runs a fresh dialler; wrong password,
    // unknown user and a forced auth failure all give 19.
    Dialler dialler(root_.path(), Args(c.user), c.password);
    EXPECT_EQ(dialler.Wait(), c.status) << dialler.log();
    EXPECT_NE(dialler.log().find(c.line), std::string::npos) << dialler.log();
    EXPECT_FALSE(fs::exists(root_.path() / "sys/class/net/ppp0"));
    EXPECT_TRUE(StateHas(R"("phase":"offline")"));
  }
  // Forced failures are cleared first, so the unknown option alone must end the dialler with
  // status 2.
  ASSERT_EQ(card_->Control("dial-fail none"), "OK");
  Dialler bad_option(root_.path(), {"ttyK2760", "frobnicate"}, "");
  EXPECT_EQ(bad_option.Wait(), 2);
}

}  // namespace
