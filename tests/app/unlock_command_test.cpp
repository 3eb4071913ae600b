// `k2760 unlock` end to end: the simulated card on a pty asks for its PIN, a client hands the
// PIN over the command socket on its standard input, the card takes it and the program is
// ready, so a message that arrives is read in and stored. Then the card's PIN attempts run out
// and the PUK with a new PIN unlocks it. And the requests refused before anything is sent.
#include "core/app_context.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/command_registry.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/manual_clock.h"
#include "messages/startup_sweep.h"
#include "platform/command_client.h"
#include "platform/command_server.h"
#include "settings/pin_controller.h"
#include "settings/unlock_command.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

namespace k2760 {
namespace {

using testing::SpinUntil;

// SetUp gives the simulator this PIN; the PUK is the one the simulator accepts for the unlock with
// a new PIN.
constexpr const char* kSimPin = "4321";
constexpr const char* kSimPuk = "12345678";

// Flushes before rewinding, so the stream's buffered writes are in the file before it is read back
// whole.
std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char chunk[4096];
  for (std::size_t count; (count = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) text.append(chunk, count);
  return text;
}

// status is RunCommandClient's result; out and err are what it wrote to standard output and
// standard error.
struct ClientRun {
  int status = -1;
  std::string out, err;
};

// `k2760 unlock` as a client process runs it, on a thread of its own (it blocks), while the
// test's event loop serves it.
ClientRun RunClient(const QString& socket, const QStringList& command, const std::string& input) {
  // Temporary files serve as the client's standard input, output and error.
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  // Rewinds so the client reads its input from the start.
  std::rewind(in);
  std::atomic<bool> done{false};
  int status = -1;
  std::thread client([&] {
    status = RunCommandClient(socket, command, in, out, err);
    done = true;
  });
  // Joining at once would block this thread, whose event loop the command server needs in order to
  // answer. SpinUntil keeps the loop running until the client thread is done.
  SpinUntil([&] { return done.load(); });
  client.join();
  // Reads the outputs only after the join, when the client thread has finished writing.
  ClientRun run{status, Contents(out), Contents(err)};
  for (std::FILE* file : {in, out, err}) std::fclose(file);
  return run;
}

class UnlockCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start());
    // The PIN is set before the port opens, so the card is locked with it from the first status
    // read.
    Control(std::string("pin ") + kSimPin);
    ASSERT_TRUE(sim_.OpenPort(library_, 5000));
    ASSERT_TRUE(app_.OpenDatabase());
    app_.settings.language = 1;
    // Register returns 1 here on success. Card events then arrive on the bridge as cardEvent
    // signals.
    ASSERT_EQ(bridge_.Register(library_), 1);
    // Keeps the parameter of the last message-stored event; the first test waits on it before
    // sweeping.
    QObject::connect(&bridge_, &CardEventBridge::cardEvent, [this](int code, qintptr parameter) {
      if (code == K2760_EV_MESSAGE_STORED) arrived_ = static_cast<int>(parameter);
    });
    dispatch_.Attach(bridge_);
    // Start-up has read the UIM status: the card waits for its PIN.
    dispatch_.RefreshUimStatus();
    ASSERT_TRUE(SpinUntil([&] { return app_.state.modemState == kModemPinNeeded; }));
    // pins_ refreshes the UIM status after each attempt, so app_.state follows the card when the
    // command returns.
    RegisterUnlockCommand(commands_, pins_);
    socket_ = app_.dir.filePath(QStringLiteral("command.sock"));
    ASSERT_TRUE(server_.Listen(socket_)) << server_.ErrorText().toStdString();
  }
  // Roughly the reverse of SetUp: the server stops taking commands and the queue stops before the
  // bridge and the port go.
  void TearDown() override {
    server_.Close();
    app_.queue.Stop();
    bridge_.Unregister();
    library_.ClosePort();
  }

  // rfind("OK", 0) == 0 tests that the reply starts with "OK".
  void Control(const std::string& line) { ASSERT_EQ(sim_.Control(line).rfind("OK", 0), 0u) << line; }
  std::string SimState() { return sim_.Control("state"); }
  ClientRun Unlock(const std::string& input, QStringList arguments = {}) {
    return RunClient(socket_, QStringList{QStringLiteral("unlock")} + arguments, input);
  }

  testing::ScopedTimeZone zone_{"UTC"};
  testing::SimulatedCardRoot sim_;
  const CardLibrary& library_ = ProgramCardLibrary();
  testing::BasicLogicContext<ThreadCardQueue> app_{
      library_, testing::ScriptedPrompter::Unscripted::kFail};
  testing::RecordingDispatchHost host_;
  EventDispatch dispatch_{app_.context, host_};
  CardEventBridge bridge_;
  PinController pins_{app_.context, [this] { dispatch_.RefreshUimStatus(); }};
  CommandRegistry commands_;
  CommandServer server_{commands_, app_.clock};
  QString socket_;
  std::optional<int> arrived_;
};

TEST_F(UnlockCommandTest, PinOnStandardInputMakesTheProgramReadyAndMessagesAreStored) {
  const ClientRun run = Unlock(std::string(kSimPin) + "\n");
  EXPECT_EQ(run.status, kCommandDone) << run.err;
  EXPECT_EQ(run.out, "PIN is Pass\n");
  EXPECT_EQ(app_.state.modemState, kModemReady);
  EXPECT_EQ(app_.state.uimStatus, 2);
  // The PIN must never appear in the output.
  EXPECT_EQ(run.out.find(kSimPin), std::string::npos);

  Control("sms 10086 hello after unlock");
  ASSERT_TRUE(SpinUntil([&] { return arrived_.has_value(); }));
  // The sweep reads the messages waiting on the card and stores them in SmsLog; the single message
  // gives stored == 1.
  StartupSweep sweep(app_.context);
  std::optional<SweepResult> swept;
  sweep.Run(1, [&](SweepResult result) { swept = result; });
  ASSERT_TRUE(SpinUntil([&] { return swept.has_value(); }));
  EXPECT_EQ(swept->stored, 1);
  std::unique_ptr<Recordset> rows =
      app_.database.Query(QStringLiteral("SELECT cTel, cContent FROM SmsLog"));
  ASSERT_FALSE(rows->IsEof());
  EXPECT_EQ(rows->GetValue(0).toString(), "10086");
  EXPECT_EQ(rows->GetValue(1).toString(), "hello after unlock");
}

TEST_F(UnlockCommandTest, ThreeWrongPinsThenThePukAndANewPin) {
  // Each wrong PIN lowers the remaining attempts from 3. After the third, the error speaks of the
  // PUK.
  const char* expectedLeft[] = {"Attempts left: 2", "Attempts left: 1", "PUK"};
  for (const char* left : expectedLeft) {
    const ClientRun run = Unlock("0000\n");
    EXPECT_EQ(run.status, kCommandFailed);
    EXPECT_NE(run.err.find(left), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("0000"), std::string::npos) << "the code is never repeated";
  }
  EXPECT_NE(app_.state.modemState, kModemReady);

  // Refused, not failed: with a PUK needed, a lone PIN is not sent to the card.
  const ClientRun pinOnly = Unlock(std::string(kSimPin) + "\n");
  EXPECT_EQ(pinOnly.status, kCommandRefused) << "the card wants its PUK and a new PIN now";
  EXPECT_NE(pinOnly.err.find("PUK"), std::string::npos) << pinOnly.err;

  // Two lines are the PUK and then the new PIN. A wrong PUK leaves 9 of its 10 attempts.
  const ClientRun wrongPuk = Unlock("87654321\n2468\n");
  EXPECT_EQ(wrongPuk.status, kCommandFailed);
  EXPECT_NE(wrongPuk.err.find("Attempts left: 9"), std::string::npos) << wrongPuk.err;
  EXPECT_NE(wrongPuk.err.find("10 wrong PUKs"), std::string::npos) << wrongPuk.err;

  const ClientRun unlocked = Unlock(std::string(kSimPuk) + "\n2468\n");
  EXPECT_EQ(unlocked.status, kCommandDone) << unlocked.err;
  EXPECT_EQ(app_.state.modemState, kModemReady);
  EXPECT_NE(SimState().find("\"uim_status\":2"), std::string::npos) << SimState();

  // The new PIN is the card's now: after a restart it asks for it.
  Control("reset");
  ASSERT_TRUE(SpinUntil([&] { return app_.state.modemState == kModemPinNeeded; }));
  EXPECT_EQ(Unlock("2468\n").status, kCommandDone);
}

TEST_F(UnlockCommandTest, RefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    std::string input;
    QStringList arguments;
    const char* expectedError;
  };
  // Every case is refused before the card is contacted. The PIN may only come on standard input,
  // as 4 to 8 digits, on one or two lines.
  const Case cases[] = {
      {"PIN as an argument", "", {QString::fromLatin1(kSimPin)}, "standard input"},
      {"nothing on standard input", "", {}, "Please Input PIN"},
      {"letters", "12ab\n", {}, "4 to 8 digits"},
      {"nine digits", "123456789\n", {}, "4 to 8 digits"},
      {"three lines", "1234\n5678\n9012\n", {}, "4 to 8 digits"},
  };
  for (const Case& c : cases) {
    const ClientRun run = Unlock(c.input, c.arguments);
    EXPECT_EQ(run.status, kCommandRefused) << c.name;
    EXPECT_NE(run.err.find(c.expectedError), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find(kSimPin), std::string::npos) << c.name;
  }
  // All three PIN attempts are still left, showing that no refused request reached the card.
  EXPECT_NE(SimState().find("\"attempts\":3"), std::string::npos) << "no attempt was spent: " << SimState();
  EXPECT_EQ(app_.state.modemState, kModemPinNeeded);
}

TEST_F(UnlockCommandTest, ACardThatIsNotLockedIsNotAskedForAPin) {
  // Once unlocked, a further attempt is refused with "not locked". The card's attempts stay at 3,
  // so the wrong code was never sent.
  ASSERT_EQ(Unlock(std::string(kSimPin) + "\n").status, kCommandDone);
  const ClientRun again = Unlock("0000\n");
  EXPECT_EQ(again.status, kCommandRefused);
  EXPECT_NE(again.err.find("not locked"), std::string::npos) << again.err;
  EXPECT_NE(SimState().find("\"attempts\":3"), std::string::npos) << SimState();
}

}  // namespace
}  // namespace k2760
