// The simulated card on its pseudo-terminal, talked to with plain termios as the library does:
// the bytes of its answers and lines, the wire pace, the hand-over of the port, unplugging.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "k2760sim/simulated_card.h"
#include "wait_until.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using k2760::testing::WaitUntil;

// Drives a simulated card over its pseudo-terminal the way the library would. It opens the port
// raw at 115200 and checks the exact bytes of answers, echo, unsolicited lines, pacing, reopening
// and unplugging. OpenRaw and ReadUntil are the raw port helpers. The SimLineTest fixture starts a
// card in SetUp, keeps one open descriptor in fd_ and builds Exchange and ReadLines on ReadUntil.
// Exchange stops at a final OK or ERROR line, while ReadLines counts CR LF pairs for unsolicited
// text. A test that restarts the card closes fd_ first, because StartCard overwrites it.
int OpenRaw(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // A failed open hands back the negative descriptor unchanged, so callers test for a value below
  // zero.
  if (fd < 0) return fd;
  termios tio{};
  tcgetattr(fd, &tio);
  // Raw mode turns off local echo and line editing, so the card's own echo and every CR LF reach
  // read exactly as sent.
  cfmakeraw(&tio);
  cfsetspeed(&tio, B115200);
  tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

// Reads until `done` holds for what arrived, or `limit` passes.
template <typename Done>
std::string ReadUntil(int fd, Done done, std::chrono::milliseconds limit) {
  std::string got;
  // The deadline is fixed once at entry, so `limit` bounds the whole read, not each poll.
  const auto end = Clock::now() + limit;
  while (!done(got)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    // When time runs out, the partial text gathered so far is returned, and a test then fails on
    // its comparison instead of hanging.
    if (left <= 0ms) break;
    pollfd p{fd, POLLIN, 0};
    // A poll timeout or interruption goes back to the deadline check instead of reading; with no
    // data left to wait for, the next turn finds no time and breaks.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // End of file or a read error, as after a hang-up, ends reading early with what arrived.
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size check keeps compare from being given an underflowed start position.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class SimLineTest : public ::testing::Test {
 protected:
  // Every test starts with a card on default options and an open port; a test needing other
  // options calls StartCard again.
  void SetUp() override { StartCard({}); }
  void TearDown() override {
    // Only the descriptor is closed here; the card goes with the fixture's unique_ptr.
    if (fd_ >= 0) close(fd_);
  }
  void StartCard(k2760sim::SimOptions options) {
    card_ = std::make_unique<k2760sim::SimulatedCard>(std::move(options));
    // A fatal assertion in a void helper returns only from the helper, so a failed start leaves
    // fd_ unset and the calling test goes on.
    ASSERT_TRUE(card_->Start());
    fd_ = OpenRaw(card_->PortPath());
    ASSERT_GE(fd_, 0);
  }
  // Writes a command and reads its whole answer.
  std::string Exchange(const std::string& command) {
    // A short write is recorded as a failure, but the read still runs for up to two seconds.
    EXPECT_EQ(write(fd_, command.data(), command.size()), static_cast<ssize_t>(command.size()));
    return ReadUntil(
        fd_, [](const std::string& got) { return EndsWith(got, "OK\r\n") || EndsWith(got, "ERROR\r\n"); },
        2000ms);
  }
  std::string ReadLines(int count, std::chrono::milliseconds limit = 2000ms) {
    return ReadUntil(
        fd_,
        [count](const std::string& got) {
          int lines = 0;
          // Counting restarts from the first byte whenever text arrives; stepping two past each
          // pair counts none twice, so "\r\nOK\r\n" counts 2.
          for (std::size_t at = 0; (at = got.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
          return lines >= count;
        },
        limit);
  }

  std::unique_ptr<k2760sim::SimulatedCard> card_;
  // Stays -1 until a port is open, so TearDown knows whether to close it.
  int fd_ = -1;
};

TEST_F(SimLineTest, EchoIsOnAtPowerOnUntilAte0) {
  EXPECT_EQ(Exchange("AT\r"), "AT\r\r\nOK\r\n");
  // ATE0 is itself echoed because echo is still on when it arrives; its answer is the first one
  // without echo.
  EXPECT_EQ(Exchange("ATE0\r"), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(Exchange("AT$HTUSTS\r"), "\r\n$HTUSTS:2\r\n\r\nOK\r\n");
  EXPECT_EQ(card_->Control("echo"), "OK 0");
  // The answer to ATE1 is still unechoed; echo applies from the next command on.
  EXPECT_EQ(Exchange("ATE1\r"), "\r\nOK\r\n");
  EXPECT_EQ(Exchange("AT$HTPING\r"), "AT$HTPING\r\r\n$HTPING:2\r\n\r\nOK\r\n");
}

TEST_F(SimLineTest, AnswersHaveTheShapesTheLibraryReads) {
  ASSERT_EQ(Exchange("ATE0\r"), "ATE0\r\r\nOK\r\n");
  const struct {
    const char* command;
    const char* answer;
  } cases[] = {
      {"AT\r", "\r\nOK\r\n"},
      {"AT$NOSUCH\r", "\r\nERROR\r\n"},
      {"AT$HTRSSI\r", "\r\n$HTRSSI:25\r\n\r\nOK\r\n"},
      {"AT+CSQ?\r", "\r\n+CSQ: 25,99\r\n\r\nOK\r\n"},
      {"AT+CAD?\r", "\r\n+CAD: 1\r\n\r\nOK\r\n"},                    // the digit is the answer's ninth byte
      {"AT$HTMAXUIMNUM\n", "\r\n$HTMAXUIMNUM:250,0\r\n\r\nOK\r\n"},  // a line feed ends it
      {"AT$HTRDUIMPB=3\r", "\r\n$HTRDUIMPB:3,EMPTY,\r\n\r\nOK\r\n"},
      {"AT$HTRDUIMPB=250\r", "\r\nERROR\r\n"},
      {"AT$HTSRPB=1,Li\r", "\r\n$HTSRPB:0\r\n\r\nOK\r\n"},
      {"AT$HTRDRM=0\r", "\r\n$HTRDRM:0,NO MESSAGE\r\n\r\nOK\r\n"},
      {"AT$HTGSRM\r", "\r\n$HTGSRM:1\r\n\r\nOK\r\n"},
      {"AT$HTRDVM\r", "\r\n$FXRDVM:0\r\n\r\nOK\r\n"},
      {"AT$HTGTNO\r", "\r\n$HTGTNO:13012345678\r\n\r\nOK\r\n"},
      {"AT+GMM\r", "\r\n+GMM: K2760 CDMA1X\r\n\r\nOK\r\n"},
      {"AT+CHV\r", "\r\n0 s\r\n\r\nOK\r\n"},
      {"AT+MICG?\r", "\r\n+MICG:0,2,1,2\r\n\r\nOK\r\n"},
      {"AT$HTRDCL=0\r", "\r\n$HTRDCL:NO RECORD\r\n\r\nOK\r\n"},
      {"AT$HTPIN=0000\r", "\r\n$HTPIN: INCORRECT:2\r\n\r\nOK\r\n"},
      {"at$htpin=1234\r", "\r\nOK\r\n"},
  };
  // All cases share one card and run in order; the command text labels a failing comparison.
  for (const auto& c : cases) EXPECT_EQ(Exchange(c.command), c.answer) << c.command;
  const std::string time = Exchange("AT$HTTIME\r");
  // The digits of the time vary, so only its shape is checked: 33 bytes are the 11-byte prefix, 14
  // digits and the 8 bytes of "\r\n\r\nOK\r\n".
  ASSERT_EQ(time.size(), 33u) << time;
  EXPECT_EQ(time.substr(0, 11), "\r\n$HTTIME: ");
  // The search over the 14 bytes after the prefix gives npos only when every one is a digit.
  EXPECT_EQ(time.substr(11, 14).find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(SimLineTest, MessageNotificationCountsTheBodyInGbkBytes) {
  ASSERT_EQ(Exchange("ATE0\r"), "ATE0\r\r\nOK\r\n");
  // The control text is UTF-8 with 5 characters, and the count in the notification is the 9 bytes
  // of the body as the card sends it.
  ASSERT_EQ(card_->Control("sms 13800138000 你好,世界"), "OK 0");
  // No command is sent: the notification arrives unsolicited, and ReadLines(1) stops at its CR LF.
  const std::string line = ReadLines(1);
  const std::string body = "\xC4\xE3\xBA\xC3,\xCA\xC0\xBD\xE7";  // GBK
  const std::string head = "$HTRXRM:0,9,13800138000,";
  ASSERT_EQ(line.substr(0, head.size()), head);
  EXPECT_EQ(line.substr(head.size() + 12), body + "\r\n");  // after "MM/DD,hh:mm,"
  EXPECT_EQ(Exchange("AT$HTRDRM=0\r"),
            "\r\n$HTRDRM:0,13800138000," + line.substr(head.size(), 12) + body + "\r\n\r\nOK\r\n");
}

// Just enough of a JSON reader to tell whether a text is one well-formed value.
class JsonChecker {
 public:
  // Keeps a reference, so the text must outlive the checker; a temporary passed in lives to the
  // end of the full expression that calls Valid.
  explicit JsonChecker(const std::string& text) : s_(text) {}
  // The comma operator skips trailing white space before requiring the end, so "1 " passes but "1
  // x" fails.
  bool Valid() { return Value() && (Space(), at_ == s_.size()); }

 private:
  void Space() {
    while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
  }
  bool Eat(char c) {
    Space();
    // Eat skips white space first, so every token matched through it may have white space before
    // it.
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  bool Word(const char* word) {
    const std::size_t n = std::strlen(word);
    // Word skips no space itself because Value already has; a word cut short at the end of the
    // text just fails to match.
    if (s_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }
  bool String() {
    if (!Eat('"')) return false;
    while (at_ < s_.size() && s_[at_] != '"') {
      if (static_cast<unsigned char>(s_[at_]) < 0x20) return false;
      // A backslash steps over the next byte whatever it is, so escapes are accepted unchecked; a
      // raw control byte below 0x20 fails the string.
      at_ += s_[at_] == '\\' ? 2 : 1;
    }
    // True only when the loop stopped on a closing quote, which the post-increment then steps
    // past.
    return at_++ < s_.size();
  }
  template <typename Item>
  bool Sequence(char close, Item item) {
    // An immediate close gives an empty object or array; otherwise items are separated by commas,
    // so in {"a":1,} the item after the comma cannot start at the brace and the text fails.
    if (Eat(close)) return true;
    do {
      if (!item()) return false;
    } while (Eat(','));
    return Eat(close);
  }
  bool Value() {
    Space();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    // The opening bracket is consumed before Sequence, which expects to start at the first item or
    // the close.
    if (c == '{') return ++at_, Sequence('}', [this] { return String() && Eat(':') && Value(); });
    if (c == '[') return ++at_, Sequence(']', [this] { return Value(); });
    if (c == '"') return String();
    if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      // A number is read as a leading minus or digit followed only by digits.
      ++at_;
      while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
      return true;
    }
    return Word("true") || Word("false") || Word("null");
  }
  const std::string& s_;
  std::size_t at_ = 0;
};

TEST_F(SimLineTest, StateIsOneLineOfJsonHoldingTheMessage) {
  // The message carries an escaped line end and double quotes; the state must show them
  // JSON-escaped and still be one line, as checked below.
  ASSERT_EQ(card_->Control("sms 13800138000 第一行\\n\"引号\""), "OK 0");
  const std::string state = card_->Control("state");
  // Only the text after the three-byte "OK " prefix is handed to the checker.
  ASSERT_EQ(state.substr(0, 3), "OK ");
  EXPECT_TRUE(JsonChecker(state.substr(3)).Valid()) << state;
  EXPECT_EQ(state.find('\n'), std::string::npos);
  EXPECT_NE(state.find(R"("number":"13800138000")"), std::string::npos);
  EXPECT_NE(state.find(R"("text":"第一行\n\"引号\"")"), std::string::npos) << state;
  EXPECT_FALSE(JsonChecker("{\"a\":1,}").Valid());  // the checker itself refuses a bad text
}

TEST_F(SimLineTest, MessageTextMayHoldLineEndsAndQuotes) {
  ASSERT_EQ(Exchange("ATE0\r"), "ATE0\r\r\nOK\r\n");
  // The text field holds a CR LF and quotes, and the CR inside it must not end the command; it
  // reads back as a, CR LF, "b".
  EXPECT_EQ(Exchange("AT$HTTXSM=\"\",\"555\",\"a\r\n\"b\"\"\r"), "\r\nOK\r\n");
  const std::string read = Exchange("AT$HTRDSM=0\r");
  EXPECT_TRUE(EndsWith(read, ",a\r\n\"b\"\r\n\r\nOK\r\n")) << read;
  EXPECT_EQ(Exchange("AT\r"), "\r\nOK\r\n");  // the line after it is a command of its own
}

TEST_F(SimLineTest, UnsolicitedLinesWaitUntilTheAnswerInProgressIsSent) {
  ASSERT_EQ(Exchange("ATE0\r"), "ATE0\r\r\nOK\r\n");
  // With a 300 ms delay, the OK to AT is held back, leaving a window to raise a ring while an
  // answer is pending.
  ASSERT_EQ(card_->Control("delay 300"), "OK");
  const auto start = Clock::now();
  ASSERT_EQ(write(fd_, "AT\r", 3), 3);
  // The ring starts only once the command is in and its answer is held back.
  ASSERT_TRUE(WaitUntil([&] { return card_->Control("last") == "OK AT"; }, 2000ms));
  ASSERT_EQ(card_->Control("ring 555"), "OK");
  // The ring line comes only after the whole OK answer, never inside it; three CR LF pairs cover
  // both.
  EXPECT_EQ(ReadLines(3), "\r\nOK\r\n$HTCALL:RING,555\r\n");
  // The elapsed time shows the answer really was held for the delay.
  EXPECT_GE(Clock::now() - start, 300ms);
}

TEST_F(SimLineTest, SilentCardSaysNothingAndSendWritesRawBytes) {
  // In silent mode the card still takes in commands, as "last" shows, but answers none.
  ASSERT_EQ(card_->Control("silent on"), "OK");
  ASSERT_EQ(write(fd_, "AT\r", 3), 3);
  ASSERT_TRUE(WaitUntil([&] { return card_->Control("last") == "OK AT"; }, 2000ms));
  // An answer to it would have gone out at once, ahead of the bytes sent next: they come first.
  ASSERT_EQ(card_->Control("send $HTCALL:RING,1\\x32\\r\\n"), "OK");
  // Escapes in the send text are turned into bytes, and exactly those bytes arrive with nothing
  // before them.
  EXPECT_EQ(ReadLines(1), "$HTCALL:RING,12\r\n");
  ASSERT_EQ(card_->Control("silent off"), "OK");
  // Echo was never turned off in this test, so the answer starts with the echoed command.
  EXPECT_EQ(Exchange("AT\r"), "AT\r\r\nOK\r\n");
}

TEST_F(SimLineTest, ClosingAndReopeningThePortKeepsTheLineUp) {
  ASSERT_EQ(Exchange("ATE0\r"), "ATE0\r\r\nOK\r\n");
  // Closing the only open descriptor must not end the card's session: the echo setting made before
  // still holds after reopening.
  close(fd_);
  fd_ = OpenRaw(card_->PortPath());
  ASSERT_GE(fd_, 0);
  EXPECT_EQ(Exchange("AT\r"), "\r\nOK\r\n");
}

TEST_F(SimLineTest, StoppingTheCardHangsUpTheLine) {
  // Stopping must hang up the line, so a waiting reader wakes within a second with POLLHUP or
  // POLLERR instead of blocking.
  card_->Stop();
  pollfd p{fd_, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  EXPECT_TRUE(p.revents & (POLLHUP | POLLERR)) << p.revents;
}

TEST_F(SimLineTest, PacedLineTakesTenBitTimesPerByteBothWays) {
  // The SetUp port is closed first because StartCard replaces the card and overwrites fd_.
  close(fd_);
  // Restarting with baud 115200 applies pacing to both directions.
  StartCard({.root = {}, .baud = 115200});
  // 1,000 bytes at 115,200 bit/s take 86.8 ms on the wire.
  const std::string payload(1000, 'x');
  auto start = Clock::now();
  ASSERT_EQ(card_->Control("send " + payload), "OK");
  EXPECT_EQ(ReadUntil(
                fd_, [](const std::string& got) { return got.size() >= 1000; }, 2000ms),
            payload);
  // The lower bound is 86.8 ms rounded down.
  EXPECT_GE(Clock::now() - start, 86ms);

  // A 1,000-byte command counts as received only once its last byte has crossed the wire.
  const std::string command = "AT" + std::string(997, 'Z') + "\r";
  start = Clock::now();
  ASSERT_EQ(write(fd_, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  EXPECT_EQ(ReadUntil(
                fd_, [](const std::string& got) { return EndsWith(got, "ERROR\r\n"); }, 2000ms),
            command + "\r\nERROR\r\n");
  EXPECT_GE(Clock::now() - start, 86ms);
}

TEST(SimRoot, MakesTheCardVisibleUnderItsRootAndUnplugRemovesIt) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/k2760-simroot-XXXXXX";
  // mkdtemp rewrites the six X's in place, so pattern then holds the created directory's path.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  {
    k2760sim::SimulatedCard card({.root = root.string(), .baud = 0});
    ASSERT_TRUE(card.Start());
    const fs::path tty = root / "sys/class/tty/ttyK2760";
    // The dev entry is a symlink whose target is the pseudo-terminal path the card reports.
    EXPECT_EQ(fs::read_symlink(root / "dev/ttyK2760"), card.PortPath());
    // Discovery resolves tty/device and walks up to the USB device holding the ids.
    const fs::path device = fs::canonical(tty / "device");
    auto read = [&](const char* name) {
      // A missing file leaves the text empty, so a wrong tree fails on the comparison.
      std::ifstream in(device.parent_path() / name);
      std::string text;
      std::getline(in, text);
      return text;
    };
    EXPECT_EQ(read("idVendor"), "067b");
    EXPECT_EQ(read("idProduct"), "2760");
    EXPECT_EQ(read("product"), "Tarvo-K2760 Wireless Modem");
    EXPECT_EQ(read("manufacturer"), "Tarvo");

    const int fd = OpenRaw(card.PortPath());
    ASSERT_GE(fd, 0);
    // Unplug stops the card and removes its entries, and the port opened just before must see a
    // hang-up.
    EXPECT_EQ(card.Control("unplug"), "OK");
    EXPECT_FALSE(card.Running());
    EXPECT_FALSE(fs::exists(tty));
    // symlink_status checks the link itself, not what it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "dev/ttyK2760")));
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 1000), 1);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
    close(fd);
  }
  // Once the card goes out of scope, the root must hold nothing it created.
  EXPECT_TRUE(fs::is_empty(root));
  fs::remove_all(root);
}

}  // namespace
