// The command socket end to end in one process: the server on the test thread's event loop,
// each client on a thread of its own (the client blocks, as `k2760 COMMAND` does), or a raw
// socket when a test needs a client that misbehaves. Time the server waits on is a ManualClock.
#include "platform/command_client.h"
#include "platform/command_server.h"

#include "core/command_registry.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace k2760 {
namespace {

// Longest real time SpinUntil waits for a condition before the test gives up.
constexpr int kDeadlineMs = 20000;
// Wakes the event loop now and then, so a condition another thread sets is seen.
constexpr int kWakeUpMs = 5;
constexpr int kLaterMs = 2000;       // the `later` command answers after this
// The server's request timeout in these tests; the clock is a ManualClock, so this time only
// passes through Advance.
constexpr int kRequestTimeoutMs = 3000;
constexpr int kBigOutputBytes = 1024 * 1024;  // more than a socket buffer holds

// Runs the event loop until done() holds; false at the deadline.
bool SpinUntil(const std::function<bool()>& done) {
  // Real elapsed time, unlike the server's ManualClock, so the deadline still passes when nothing
  // advances the fake clock.
  QElapsedTimer elapsed;
  elapsed.start();
  // Without this repeating timer, a WaitForMoreEvents call could sleep indefinitely: a flag set on
  // a client thread posts no event to this loop.
  QTimer wakeUp;
  wakeUp.start(kWakeUpMs);
  while (!done()) {
    // The deadline is checked only between waits, so a failing spin can overrun it by about one
    // wake-up interval.
    if (elapsed.hasExpired(kDeadlineMs)) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

std::string Contents(std::FILE* file) {
  // Flushing makes data still buffered by the writer visible, and rewinding reads the file from
  // its start wherever the writer left it.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char chunk[4096];
  // Reads in 4 KiB chunks until fread returns 0 at end of file.
  for (std::size_t count; (count = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) {
    text.append(chunk, count);
  }
  return text;
}

// Everything one client run produced; status stays -1 if the run never set it.
struct ClientRun {
  int status = -1;
  std::string out, err;
  // Taken from the input file's position after the run, which works because the input was rewound
  // to 0 before the client started.
  long inputConsumed = 0;  // bytes of standard input the client read
};

// `k2760 COMMAND...` on a thread of its own, with its standard streams in temporary files.
class ClientThread {
 public:
  ClientThread(const QString& path, const QStringList& command, const std::string& input = {})
      : in_(std::tmpfile()), out_(std::tmpfile()), err_(std::tmpfile()) {
    // The input is written and rewound before the thread starts, so the client reads it from the
    // beginning.
    std::fwrite(input.data(), 1, input.size(), in_);
    std::rewind(in_);
    // path and command are captured by value, because the constructor's references need not
    // outlive the thread.
    thread_ = std::thread([this, path, command] {
      status_ = RunCommandClient(path, command, in_, out_, err_);
      // Set after status_ is written; Result still joins before reading status_, so the join, not
      // this flag, orders the reads.
      done_ = true;
    });
  }
  // Joins first, so the client thread has finished with the files before they are closed.
  ~ClientThread() {
    if (thread_.joinable()) thread_.join();
    for (std::FILE* file : {in_, out_, err_}) std::fclose(file);
  }

  bool Done() const { return done_; }
  // Result may be called only once: a second join on a thread that is no longer joinable throws
  // std::system_error.
  ClientRun Result() {
    thread_.join();
    return {status_, Contents(out_), Contents(err_), std::ftell(in_)};
  }

 private:
  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  int status_ = -1;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A socket the test drives by hand: to send half a line, nothing at all, or to leave early.
class RawClient {
 public:
  // The socket is non-blocking, so recv in ReadToEnd returns at once when nothing has arrived, and
  // the event loop can run between attempts.
  explicit RawClient(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The path is copied without its NUL; the zeroed address supplies the terminator, provided the
    // path is shorter than sun_path.
    std::memcpy(address.sun_path, native.constData(), native.size());
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~RawClient() { Close(); }

  bool Connected() const { return connected_; }
  void Send(const QByteArray& bytes) {
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in the
    // test process.
    ASSERT_EQ(::send(fd_, bytes.constData(), bytes.size(), MSG_NOSIGNAL), bytes.size());
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    // Setting fd_ to -1 keeps the destructor from closing the descriptor a second time after an
    // explicit Close.
    fd_ = -1;
  }
  // What the server sends until it closes the connection (running the event loop meanwhile).
  bool ReadToEnd(QByteArray* received) {
    return SpinUntil([&] {
      char chunk[4096];
      for (;;) {
        // Drains everything available now; a positive count appends and reads again.
        const ssize_t count = ::recv(fd_, chunk, sizeof(chunk), 0);
        if (count > 0) {
          received->append(chunk, count);
          continue;
        }
        // A count of 0 means the server closed the connection, which finishes the spin. A count of
        // -1, with nothing available yet, returns false so SpinUntil processes events and tries
        // again.
        return count == 0;
      }
    });
  }

 private:
  int fd_;
  bool connected_ = false;
};

// A socket file with nobody listening, as a crashed run leaves it.
void MakeStaleSocket(const QString& path) {
  // Binding creates the socket file, and closing without listen or unlink leaves a file that
  // refuses connections.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(path);
  std::memcpy(address.sun_path, native.constData(), native.size());
  // A failed ASSERT here only returns from this helper, so the calling test goes on.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
}

class CommandServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("command.sock"));
    // The second field of each registration decides from the arguments whether the command wants
    // standard input. Only cat gives one, and it asks only when its single argument is "-".
    registry_.Register({{"echo", "echo WORDS...", "print the words"}, {},
                        [this](const CommandRequest& request, CommandResponder reply) {
                          ++handled_;
                          // The arguments are joined with '|' so that tests can see that word
                          // boundaries survive the trip.
                          reply({kCommandDone, request.arguments.join(u'|'), {}});
                        }});
    // exit STATUS OUTPUT ERROR...: answers with what it is told.
    registry_.Register({{"exit", "exit STATUS OUTPUT ERROR...", "answer as told"}, {},
                        [](const CommandRequest& request, CommandResponder reply) {
                          // value() gives an empty string for missing positions, so "exit" with no
                          // words answers status 0 with empty output and no errors.
                          reply({request.arguments.value(0).toInt(), request.arguments.value(1),
                                 request.arguments.mid(2)});
                        }});
    registry_.Register({{"cat", "cat [-]", "print standard input"},
                        [](const QStringList& arguments) { return arguments == QStringList{"-"}; },
                        [this](const CommandRequest& request, CommandResponder reply) {
                          ++handled_;
                          lastInput_ = request.input;
                          reply({kCommandDone, QString::number(request.input.size()), {}});
                        }});
    registry_.Register({{"later", "later", "answer after a while"}, {},
                        [this](const CommandRequest&, CommandResponder reply) {
                          ++laterAsked_;
                          // Each timer is kept in timers_ so it outlives the handler; the reply
                          // fires only when the ManualClock passes kLaterMs.
                          timers_.push_back(clock_.CreateTimer());
                          // The responder is captured by value, so it can be called long after the
                          // handler has returned.
                          timers_.back()->StartSingleShot(kLaterMs, [this, reply] {
                            reply({kCommandDone, QStringLiteral("late"), {}});
                            // Counted only after reply returns, so a count of 1 shows that a late
                            // reply to a vanished client came back normally.
                            ++laterAnswered_;
                          });
                        }});
    registry_.Register({{"where", "where", "print the caller's directory"}, {},
                        [](const CommandRequest& request, CommandResponder reply) {
                          reply({kCommandDone, request.directory, {}});
                        }});
    registry_.Register({{"big", "big", "print a long line"}, {},
                        [](const CommandRequest&, CommandResponder reply) {
                          // One mebi of 'x' characters, so the server cannot hand the reply to the
                          // socket in a single write.
                          reply({kCommandDone, QString(kBigOutputBytes, u'x'), {}});
                        }});
  }

  void Listen(CommandServer::Options options = {}) {
    // Always overwritten, so tests that pass their own options still get kRequestTimeoutMs.
    options.requestTimeoutMs = kRequestTimeoutMs;
    server_ = std::make_unique<CommandServer>(registry_, clock_, options);
    ASSERT_TRUE(server_->Listen(path_)) << server_->ErrorText().toStdString();
  }

  // The server lives on this thread, so the client runs on its own thread while this one spins the
  // event loop; waiting without spinning would leave the request unserved.
  ClientRun Ask(const QStringList& command, const std::string& input = {}) {
    ClientThread client(path_, command, input);
    EXPECT_TRUE(SpinUntil([&] { return client.Done(); })) << command.join(' ').toStdString();
    return client.Result();
  }

  // Holds the socket file and is removed together with the fixture.
  QTemporaryDir dir_;
  QString path_;
  // Shared by the server and the timers of the later command, so one Advance moves both the
  // request timeout and late answers.
  ManualClock clock_;
  CommandRegistry registry_;
  // Declared after registry_ and clock_, so the server is destroyed before the objects it was
  // built from.
  std::unique_ptr<CommandServer> server_;
  std::vector<std::unique_ptr<Timer>> timers_;
  int handled_ = 0;
  QByteArray lastInput_;
  int laterAsked_ = 0;
  int laterAnswered_ = 0;
};

TEST_F(CommandServerTest, PassesWordsAndAnswersThrough) {
  Listen();
  struct Case {
    QStringList command;
    int status;
    std::string out, err;
  };
  // The client prints the output followed by a newline unless it is empty, prints each error on
  // its own line to the error stream, and returns the status as given.
  const Case cases[] = {
      // Words starting with "-", blanks, quotes, line breaks and non-ASCII arrive untouched.
      {{"echo", "a b", "-x", "--help", "\"q\"", "line\nbreak", "短信"}, 0,
       "a b|-x|--help|\"q\"|line\nbreak|短信\n", ""},
      {{"echo"}, 0, "", ""},
      {{"exit", "0", "done"}, 0, "done\n", ""},
      {{"exit", "1", "2 of 3 sent", "5551234: no answer"}, 1, "2 of 3 sent\n",
       "5551234: no answer\n"},
      {{"exit", "2", "", "refused", "second line"}, 2, "", "refused\nsecond line\n"},
  };
  for (const Case& c : cases) {
    const ClientRun run = Ask(c.command);
    EXPECT_EQ(run.status, c.status) << c.command.join(' ').toStdString();
    EXPECT_EQ(run.out, c.out) << c.command.join(' ').toStdString();
    EXPECT_EQ(run.err, c.err) << c.command.join(' ').toStdString();
  }
}

TEST_F(CommandServerTest, CommandsKnowTheCallersDirectoryWhenItIsAbsolute) {
  Listen();
  // The client sends its own current directory, which the where command echoes back.
  EXPECT_EQ(Ask({"where"}).out, QDir::currentPath().toStdString() + "\n");
  for (const auto& [told, seen] : {std::pair{"/home/me/../you", "/home/you\n"},
                                  std::pair{"relative/dir", "\n"},
                                  std::pair{"", "\n"}}) {
    // Builds and parses request lines directly. A ".." in an absolute path is resolved, while a
    // relative or empty directory arrives empty.
    const command_wire::Request request =
        command_wire::ParseRequestLine(command_wire::RequestLine({"where"}, QString::fromUtf8(told)));
    EXPECT_EQ(request.directory.toStdString() + "\n", seen) << told;
  }
}

TEST_F(CommandServerTest, ReadsStandardInputOnlyWhenTheCommandAsks) {
  Listen();
  // Any bytes at all, not only text, arrive as they were.
  const std::string text("h\xc3\xa9llo\nw\x00rld\r\n\x01 \xff\xfe end", 22);
  const ClientRun reading = Ask({"cat", "-"}, text);
  EXPECT_EQ(reading.status, kCommandDone);
  EXPECT_EQ(lastInput_.toStdString(), text);
  // The client read all of its standard input, because the command asked for it.
  EXPECT_EQ(reading.inputConsumed, static_cast<long>(text.size()));

  const ClientRun notReading = Ask({"cat"}, text);
  EXPECT_EQ(notReading.status, kCommandDone);
  EXPECT_EQ(notReading.out, "0\n");
  // Without "-" the command wants no input, so the client reads none of it.
  EXPECT_EQ(notReading.inputConsumed, 0);

  // The largest input goes through; one byte more is refused before the command runs.
  const std::string largest(command_wire::kMaxInputBytes, 'a');
  EXPECT_EQ(Ask({"cat", "-"}, largest).out, std::to_string(largest.size()) + "\n");
  const int handledBefore = handled_;
  const ClientRun tooLong = Ask({"cat", "-"}, largest + "a");
  EXPECT_EQ(tooLong.status, kCommandRefused);
  EXPECT_NE(tooLong.err.find("standard input"), std::string::npos) << tooLong.err;
  // The refused connection must be closed before the handler count is compared.
  EXPECT_TRUE(SpinUntil([&] { return server_->ConnectionCount() == 0; }));
  // An unchanged count shows the handler never ran for the oversized input.
  EXPECT_EQ(handled_, handledBefore);
}

TEST_F(CommandServerTest, InputTypedAtATerminalIsNotShownAndEchoComesBack) {
  Listen();
  // A pseudo-terminal: the test types into the master end, and the client reads the slave end as
  // its standard input.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  std::FILE* typed = std::fopen(::ptsname(terminal), "r");
  ASSERT_NE(typed, nullptr);
  // Reads the slave's ECHO flag, which the client turns off while it reads.
  const auto echoing = [&] {
    termios attributes{};
    ::tcgetattr(::fileno(typed), &attributes);
    return (attributes.c_lflag & ECHO) != 0;
  };
  ASSERT_TRUE(echoing());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::atomic<int> status{-1};
  std::thread client([&] { status = RunCommandClient(path_, {"cat", "-"}, typed, out, err); });

  // Typing only after echo is off keeps the keys from being echoed.
  EXPECT_TRUE(SpinUntil([&] { return !echoing(); }));
  // In the terminal's line mode, Ctrl-D at the start of a line gives end of file, so the client
  // receives exactly "1234\n".
  const char keys[] = "1234\n\x04";  // the PIN, Enter, Ctrl-D
  // sizeof keys - 1 leaves out the literal's terminating NUL.
  ASSERT_EQ(::write(terminal, keys, sizeof keys - 1), static_cast<ssize_t>(sizeof keys - 1));
  EXPECT_TRUE(SpinUntil([&] { return status != -1; }));
  client.join();

  EXPECT_EQ(status, kCommandDone);
  EXPECT_EQ(lastInput_, QByteArray("1234\n"));
  // Echo is back on once the client has finished.
  EXPECT_TRUE(echoing());
  ::fcntl(terminal, F_SETFL, O_NONBLOCK);
  char shown[64];
  // Anything readable on the master would be the typed keys echoed back.
  EXPECT_LE(::read(terminal, shown, sizeof shown), 0) << "the typed code came back to the screen";
  for (std::FILE* file : {typed, out, err}) std::fclose(file);
  ::close(terminal);
}

TEST_F(CommandServerTest, WaitsForAnAnswerThatComesLater) {
  Listen();
  ClientThread client(path_, {"later"});
  ASSERT_TRUE(SpinUntil([&] { return laterAsked_ == 1; }));
  // One millisecond short of the reply timer, so the answer must not be sent yet.
  clock_.Advance(kLaterMs - 1);
  // Not answered yet: the client is still waiting, and the event loop runs on meanwhile.
  QCoreApplication::processEvents();
  EXPECT_EQ(server_->ConnectionCount(), 1);
  EXPECT_FALSE(client.Done());
  // The last millisecond fires the timer, and the reply reaches the waiting client.
  clock_.Advance(1);
  ASSERT_TRUE(SpinUntil([&] { return client.Done(); }));
  const ClientRun run = client.Result();
  EXPECT_EQ(run.status, kCommandDone);
  EXPECT_EQ(run.out, "late\n");
}

TEST_F(CommandServerTest, SendsAReplyLargerThanTheSocketHolds) {
  Listen();
  const ClientRun run = Ask({"big"});
  EXPECT_EQ(run.status, kCommandDone);
  // The extra byte is the newline the client adds after the output.
  ASSERT_EQ(run.out.size(), static_cast<std::size_t>(kBigOutputBytes) + 1);
  // The first non-'x' byte is exactly at kBigOutputBytes, so no part of the reply was lost.
  EXPECT_EQ(run.out.find_first_not_of('x'), static_cast<std::size_t>(kBigOutputBytes));
}

TEST_F(CommandServerTest, NoProgramMeansStatusThreeAtOnce) {
  // With an absolute runtime directory the not-running message carries no note, so the error file
  // holds exactly two lines.
  const testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/1000");
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // No socket file at all, then one a crashed run left behind.
  EXPECT_EQ(RunCommandClient(path_, {"status"}, in, out, err), kCommandNotRunning);
  MakeStaleSocket(path_);
  EXPECT_EQ(RunCommandClient(path_, {"status"}, in, out, err), kCommandNotRunning);
  // Both attempts write the same one-line message to the shared error file.
  EXPECT_EQ(Contents(err), "k2760 is not running\nk2760 is not running\n");
  EXPECT_EQ(Contents(out), "");
  for (std::FILE* file : {in, out, err}) std::fclose(file);
}

TEST_F(CommandServerTest, NotRunningNamesThePrivateFolderWithoutRuntimeDirectory) {
  const testing::ScopedEnvironment runtime("XDG_RUNTIME_DIR", QByteArray());
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunCommandClient(path_, {"status"}, stdin, stdout, err), kCommandNotRunning);
  const std::string text = Contents(err);
  // rfind with position 0 checks that the text starts with the message; the path and the note
  // follow it.
  EXPECT_EQ(text.rfind("k2760 is not running\n", 0), 0u) << text;
  EXPECT_NE(text.find(path_.toStdString()), std::string::npos) << text;
  EXPECT_NE(text.find("XDG_RUNTIME_DIR is not set"), std::string::npos) << text;
  std::fclose(err);
}

TEST_F(CommandServerTest, UnknownCommandIsRefusedWithTheList) {
  Listen();
  const ClientRun run = Ask({"bogus", "x"});
  EXPECT_EQ(run.status, kCommandRefused);
  EXPECT_EQ(run.out, "");
  // The refusal starts with the unknown name and then lists the registered synopses.
  EXPECT_EQ(run.err.rfind("unknown command: bogus\n", 0), 0u) << run.err;
  for (const char* synopsis : {"echo WORDS...", "cat [-]", "later"}) {
    EXPECT_NE(run.err.find(synopsis), std::string::npos) << synopsis;
  }
}

TEST_F(CommandServerTest, RequestTooLongIsRefusedAndTheServerCarriesOn) {
  Listen();
  // One character more than kMaxRequestBytes; the encoded request line adds its framing on top, so
  // it exceeds the limit.
  const QString huge(command_wire::kMaxRequestBytes + 1, u'a');
  const ClientRun run = Ask({"echo", huge});
  EXPECT_EQ(run.status, kCommandRefused);
  EXPECT_EQ(run.err, "request too long\n");
  // Refused before dispatch: the echo handler never ran.
  EXPECT_EQ(handled_, 0);
  // The server keeps serving after the refusal.
  EXPECT_EQ(Ask({"echo", "next"}).out, "next\n");
}

TEST_F(CommandServerTest, MalformedRequestsGetAnErrorLine) {
  Listen();
  struct Case {
    QByteArray line;
    const char* error;
  };
  // Each line is broken in a different way. There is a line that is not JSON, one that is not an
  // object, a missing or unsupported version, a missing command and arguments that are not a list
  // of strings. The last case sends standard input the server cannot decode for a command that
  // asked for it.
  const Case cases[] = {
      {"not json\n", "malformed request"},
      {"[\"echo\"]\n", "malformed request"},
      {"{\"command\":\"echo\"}\n", "no protocol version"},
      {"{\"version\":2,\"command\":\"echo\",\"arguments\":[]}\n", "unsupported protocol version 2"},
      {"{\"version\":1,\"arguments\":[]}\n", "no command name"},
      {"{\"version\":1,\"command\":\"echo\",\"arguments\":\"a\"}\n", "list of strings"},
      {"{\"version\":1,\"command\":\"echo\",\"arguments\":[1]}\n", "list of strings"},
      {"{\"version\":1,\"command\":\"cat\",\"arguments\":[\"-\"]}\n{\"input\":\"%%%\"}\n",
       "malformed standard input"},
  };
  for (const Case& c : cases) {
    RawClient client(path_);
    ASSERT_TRUE(client.Connected());
    client.Send(c.line);
    QByteArray received;
    ASSERT_TRUE(client.ReadToEnd(&received)) << c.line.toStdString();
    // Whatever came before it, the last line is the reply.
    const QByteArray reply = received.trimmed().split('\n').last() + '\n';
    const command_wire::ServerMessage message = command_wire::ParseServerLine(reply);
    ASSERT_EQ(message.kind, command_wire::ServerMessage::Kind::Reply) << received.toStdString();
    EXPECT_EQ(message.reply.status, kCommandRefused);
    ASSERT_EQ(message.reply.errors.size(), 1);
    EXPECT_TRUE(message.reply.errors[0].contains(QLatin1String(c.error)))
        << message.reply.errors[0].toStdString();
  }
  // None of the malformed requests reached a handler.
  EXPECT_EQ(handled_, 0);
  EXPECT_EQ(Ask({"echo", "still here"}).out, "still here\n");
}

TEST_F(CommandServerTest, SilentClientIsDroppedAfterTheRequestTimeout) {
  Listen();
  RawClient silent(path_);
  ASSERT_TRUE(silent.Connected());
  // Waits until the server has accepted the connection, so that its timeout is running before the
  // clock is advanced.
  ASSERT_TRUE(SpinUntil([&] { return server_->ConnectionCount() == 1; }));
  // One millisecond short of the timeout: the connection stays open.
  clock_.Advance(kRequestTimeoutMs - 1);
  EXPECT_EQ(server_->ConnectionCount(), 1);
  // The final millisecond ends the wait, and the server sends a refusal and closes.
  clock_.Advance(1);
  QByteArray received;
  ASSERT_TRUE(silent.ReadToEnd(&received));
  // Everything received parses as a single reply line.
  const command_wire::ServerMessage message = command_wire::ParseServerLine(received);
  ASSERT_EQ(message.kind, command_wire::ServerMessage::Kind::Reply) << received.toStdString();
  EXPECT_EQ(message.reply.status, kCommandRefused);
  EXPECT_EQ(server_->ConnectionCount(), 0);
}

TEST_F(CommandServerTest, ClientLeavingMidLineIsForgotten) {
  Listen();
  {
    RawClient leaving(path_);
    ASSERT_TRUE(leaving.Connected());
    // Half a request line with no newline; leaving the scope closes the socket mid-line.
    leaving.Send("{\"version\":1,\"comm");
    ASSERT_TRUE(SpinUntil([&] { return server_->ConnectionCount() == 1; }));
  }
  // The server drops the connection on its own, and the partial line never reaches a handler.
  EXPECT_TRUE(SpinUntil([&] { return server_->ConnectionCount() == 0; }));
  EXPECT_EQ(handled_, 0);
  EXPECT_EQ(Ask({"echo", "next"}).out, "next\n");
}

TEST_F(CommandServerTest, LateAnswerToAClientGoneIsIgnored) {
  Listen();
  {
    RawClient leaving(path_);
    // The client leaves as soon as the handler has started its timer, before any answer.
    leaving.Send(command_wire::RequestLine({"later"}));
    ASSERT_TRUE(SpinUntil([&] { return laterAsked_ == 1; }));
  }
  ASSERT_TRUE(SpinUntil([&] { return server_->ConnectionCount() == 0; }));
  // Fires the late reply for a connection that no longer exists; the counter shows the reply call
  // returned.
  clock_.Advance(kLaterMs);
  EXPECT_EQ(laterAnswered_, 1);
  EXPECT_EQ(Ask({"echo", "next"}).out, "next\n");
}

TEST_F(CommandServerTest, CloseEndsWaitingClientsAndLateAnswersAreIgnored) {
  Listen();
  ClientThread client(path_, {"later"});
  ASSERT_TRUE(SpinUntil([&] { return laterAsked_ == 1; }));
  // Destroying the server while the later command is still waiting for its timer.
  server_.reset();
  ASSERT_TRUE(SpinUntil([&] { return client.Done(); }));
  const ClientRun run = client.Result();
  // The client reports failure, not refusal, when the connection ends with no reply.
  EXPECT_EQ(run.status, kCommandFailed);
  EXPECT_NE(run.err.find("without an answer"), std::string::npos) << run.err;
  // The timer belongs to the fixture, so it still fires after the server is gone; the counter
  // shows the reply call returned.
  clock_.Advance(kLaterMs);
  EXPECT_EQ(laterAnswered_, 1);
}

TEST_F(CommandServerTest, HundredClientsAtOnceEachGetTheirAnswer) {
  Listen();
  constexpr int kClients = 100;
  std::vector<std::unique_ptr<ClientThread>> clients;
  // A hundred clients, each on its own thread, all served by the one server on this thread's event
  // loop.
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<ClientThread>(
        path_, QStringList{"echo", QString::number(i)}));
  }
  ASSERT_TRUE(SpinUntil([&] {
    for (const auto& client : clients) {
      if (!client->Done()) return false;
    }
    return true;
  }));
  for (int i = 0; i < kClients; ++i) {
    const ClientRun run = clients[i]->Result();
    EXPECT_EQ(run.status, kCommandDone) << i << run.err;
    // Each client gets back its own number, so replies are not mixed up between connections.
    EXPECT_EQ(run.out, std::to_string(i) + "\n");
  }
  // The handler ran exactly once per client.
  EXPECT_EQ(handled_, kClients);
}

TEST_F(CommandServerTest, OtherUsersAreTurnedAway) {
  CommandServer::Options options;
  // An owner uid other than the test's effective uid, so the connecting client counts as another
  // user.
  options.ownerUid = ::geteuid() + 1;
  Listen(options);
  const ClientRun run = Ask({"echo", "x"});
  EXPECT_EQ(run.status, kCommandRefused);
  EXPECT_NE(run.err.find("another user"), std::string::npos) << run.err;
  EXPECT_EQ(handled_, 0);
}

TEST_F(CommandServerTest, SocketIsPrivateAndRemovedAtClose) {
  Listen();
  // ModeOf gives the file's permission bits, and -1 once the file is gone.
  EXPECT_EQ(testing::ModeOf(path_), 0600);
  server_->Close();
  EXPECT_EQ(testing::ModeOf(path_), -1);
  EXPECT_FALSE(server_->IsListening());

  // The same server object can listen again after Close.
  ASSERT_TRUE(server_->Listen(path_));
  EXPECT_EQ(testing::ModeOf(path_), 0600);
  server_.reset();
  EXPECT_EQ(testing::ModeOf(path_), -1);
}

TEST_F(CommandServerTest, SecondServerIsRefusedWhileTheFirstListens) {
  Listen();
  {
    CommandServer second(registry_, clock_);
    // A live listener already holds the path, so the second server refuses instead of replacing
    // the socket.
    EXPECT_FALSE(second.Listen(path_));
    EXPECT_TRUE(second.ErrorText().contains(QLatin1String("already listening")))
        << second.ErrorText().toStdString();
  }
  // The refused server left the first one's socket alone.
  EXPECT_EQ(testing::ModeOf(path_), 0600);
  EXPECT_EQ(Ask({"echo", "first"}).out, "first\n");
}

TEST_F(CommandServerTest, CloseLeavesASocketThatIsNoLongerOurs) {
  Listen();
  // Someone removed our file and another server took the name meanwhile.
  ASSERT_TRUE(QFile::remove(path_));
  CommandServer newer(registry_, clock_);
  ASSERT_TRUE(newer.Listen(path_)) << newer.ErrorText().toStdString();
  // Destroying the first server leaves alone the newer server's socket file, which still exists
  // and answers.
  server_.reset();
  EXPECT_EQ(testing::ModeOf(path_), 0600);
  EXPECT_EQ(Ask({"echo", "newer"}).out, "newer\n");
}

TEST_F(CommandServerTest, StaleSocketIsReplacedButNoOtherFile) {
  MakeStaleSocket(path_);
  // Nothing answers at the stale socket, so Listen replaces it.
  Listen();
  EXPECT_EQ(Ask({"echo", "new"}).out, "new\n");
  server_.reset();

  QFile other(path_);
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("keep");
  other.close();
  // A regular file now sits at the path.
  CommandServer server(registry_, clock_);
  EXPECT_FALSE(server.Listen(path_));
  EXPECT_TRUE(server.ErrorText().contains(QLatin1String("not a socket")))
      << server.ErrorText().toStdString();
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  // The refused Listen left the file's content untouched.
  EXPECT_EQ(other.readAll(), QByteArray("keep"));
}

TEST(CommandWire, ClientRejectsAnswersItDoesNotKnow) {
  using command_wire::ParseServerLine;
  using Kind = command_wire::ServerMessage::Kind;
  struct Case {
    QByteArray line;
    Kind kind;
  };
  // First come a valid reply line and an input request built by the wire helpers, then malformed
  // lines. These are an input request with limit 0, statuses of 256, -1 or 1.5, a missing output,
  // a non-string error and plain garbage.
  const Case cases[] = {
      {command_wire::ReplyLine({1, QStringLiteral("out"), {QStringLiteral("e")}}), Kind::Reply},
      {command_wire::InputWantedLine(10), Kind::InputWanted},
      {"{\"read_input\":0}", Kind::Malformed},
      {"{\"status\":256,\"output\":\"\",\"errors\":[]}", Kind::Malformed},
      {"{\"status\":-1,\"output\":\"\",\"errors\":[]}", Kind::Malformed},
      {"{\"status\":1.5,\"output\":\"\",\"errors\":[]}", Kind::Malformed},
      {"{\"status\":0,\"errors\":[]}", Kind::Malformed},
      {"{\"status\":0,\"output\":\"\",\"errors\":[3]}", Kind::Malformed},
      {"garbage", Kind::Malformed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseServerLine(c.line).kind, c.kind) << c.line.toStdString();
  }
  const command_wire::ServerMessage reply = ParseServerLine(cases[0].line);
  EXPECT_EQ(reply.reply.status, 1);
  EXPECT_EQ(reply.reply.output, QStringLiteral("out"));
  EXPECT_EQ(reply.reply.errors, QStringList{QStringLiteral("e")});
  // The input request carries its byte limit.
  EXPECT_EQ(ParseServerLine(cases[1].line).inputLimit, 10);
}

}  // namespace
}  // namespace k2760
