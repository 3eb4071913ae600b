// The call engine over a scripted card and the manual clock: what each sequence of card events
// and buttons leaves in TelLog, the keypad, the dial's checks, and the socket commands; then the
// same engine against the simulated card through the real library.
#include "calls/call_commands.h"
#include "calls/call_controller.h"
#include "calls/call_events.h"
#include "calls/call_number.h"
#include "core/app_context.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/command_registry.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/manual_clock.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace k2760 {
namespace {

using testing::SpinUntil;

using Phase = CallController::Phase;

// kCaller and kOtherCaller differ so that a row's cTel shows which of two overlapping calls was
// recorded.
constexpr const char* kNumber = "13800138000";
constexpr const char* kCaller = "13912345678";
constexpr const char* kOtherCaller = "13700000000";

// What the scripted card answers, what it was sent, and what it posted meanwhile.
struct ScriptedCard {
  std::deque<int32_t> services;  // At_CDMA in turn: a service state, or (negative) a failure;
                                 // service available once they are used up
  int32_t dialResult = K2760_OK;
  // answerResult is what AtQCCAV returns; the sequence test sets it from Sequence::answerResult.
  int32_t answerResult = K2760_OK;
  int32_t hangUpResult = K2760_OK;
  // Every command in call order, as short strings such as "CDMA", "CDV 13800138000" or "TONE
  // 0,0,1".
  std::vector<std::string> sent;
  std::vector<std::pair<int, qintptr>> posted;  // as the library posts 23 after each hang-up
  // Every pointer DelMemory received; the sequence test compares its size with the number of
  // caller blocks handed over, so each block must be freed exactly once.
  std::vector<void*> freed;
};

// Builds a library whose functions log to `card` and answer from its fields. The lambdas hold a
// reference, so reassigning `card` in place (as `card_ = ScriptedCard{}` does) changes their
// answers without rebuilding the library.
CardLibrary ScriptedLibrary(ScriptedCard& card) {
  CardLibrary library;
  library.At_CDMA = [&card](int32_t* service) -> int32_t {
    card.sent.push_back("CDMA");
    // Once the queue is empty the card reports service 2. E.g. with services {0, 2}, the first
    // query yields 0, the second 2, and any later one 2.
    int32_t next = 2;
    if (!card.services.empty()) {
      next = card.services.front();
      card.services.pop_front();
    }
    // A negative entry is returned as the command's result and leaves *service unwritten.
    if (next < 0) return next;
    *service = next;
    return K2760_OK;
  };
  library.At_CDV = [&card](const char* number) -> int32_t {
    card.sent.push_back(std::string("CDV ") + number);
    return card.dialResult;
  };
  library.AtQCCAV = [&card]() -> int32_t {
    card.sent.push_back("QCCAV");
    return card.answerResult;
  };
  library.At_CHV = [&card]() -> int32_t {
    card.sent.push_back("CHV");
    // Only a successful hang-up posts CALL_ENDED, with parameter 0; ScriptedQueue delivers it next
    // to the command's done.
    if (card.hangUpResult == K2760_OK) card.posted.emplace_back(K2760_EV_CALL_ENDED, 0);
    return card.hangUpResult;
  };
  library.At_DTMF = [&card](const char* digits) -> int32_t {
    card.sent.push_back(std::string("DTMF ") + digits);
    return K2760_OK;
  };
  library.At_TONE = [&card](int32_t a, int32_t b, int32_t key) -> int32_t {
    card.sent.push_back("TONE " + std::to_string(a) + "," + std::to_string(b) + "," +
                        std::to_string(key));
    return K2760_OK;
  };
  // Scribbled over rather than released: a handler that kept the pointer reads "XXX...".
  library.DelMemory = [&card](void* block) {
    card.freed.push_back(block);
    // Only kCallerTextBytes - 1 bytes are overwritten, so the zeroed last byte of a fixture block
    // keeps it a terminated string of X's.
    std::memset(block, 'X', kCallerTextBytes - 1);
  };
  return library;
}

// Runs each request at once. The events the card posted while it ran reach the dispatch before
// its `done` (the program's order: both are queued to the GUI thread, the event first) or after
// it. While `hold` is set, requests wait for Release(): a card that has not answered yet.
class ScriptedQueue final : public CardQueue {
 public:
  // Holds references: the library and the card must outlive the queue, which the fixture's member
  // order provides.
  ScriptedQueue(const CardLibrary& library, ScriptedCard& card) : library_(library), card_(card) {}

  bool eventsFirst = true;
  // While set, every Post is parked in held_ until Release.
  bool hold = false;
  // Receives each posted (code, parameter). It must be set before the first request that posts, as
  // the fixture's SetUp does.
  std::function<void(int, qintptr)> deliver;

  void Release() {
    hold = false;
    // hold is cleared first so the reposted requests run now instead of being parked again.
    // std::exchange empties held_ before the loop, so those runs never modify the list being
    // walked.
    auto held = std::exchange(held_, {});
    for (auto& [work, done] : held) Post(std::move(work), std::move(done));
  }

 protected:
  // Runs the work synchronously on the caller's thread. With eventsFirst, the card's events reach
  // the dispatch before done, the order the program sees; otherwise they arrive after it. done may
  // be empty, as for requests made without a callback.
  void Post(Work work, std::function<void()> done) override {
    if (hold) {
      held_.emplace_back(std::move(work), std::move(done));
      return;
    }
    work(library_);
    if (eventsFirst) DeliverPosted();
    if (done) done();
    if (!eventsFirst) DeliverPosted();
  }

 private:
  void DeliverPosted() {
    // Swapping `posted` out first means each event is delivered once; any event posted during
    // delivery waits for the next Post.
    for (const auto& [code, parameter] : std::exchange(card_.posted, {})) deliver(code, parameter);
  }

  const CardLibrary& library_;
  ScriptedCard& card_;
  std::vector<std::pair<Work, std::function<void()>>> held_;
};

// One TelLog row. In the expectations below, action 1 is a dialled call, 2 an incoming one and 3 a
// rejected one; errCode 201 marks a missed call, and seconds counts whole seconds of conversation.
struct Row {
  QString date;
  QString tel;
  int action;
  int errCode;
  int seconds;
  bool operator==(const Row&) const = default;
};

// Lets gtest print rows in failure messages.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.date.toStdString() << ", " << row.tel.toStdString() << ", "
             << row.action << ", " << row.errCode << ", " << row.seconds << "}";
}

std::vector<Row> TelLogRows(Database& database) {
  std::vector<Row> rows;
  // Ordered by id, so rows come back in the order they were written.
  std::unique_ptr<Recordset> found = database.Query(
      QStringLiteral("SELECT dtDate,cTel,iAction,iErrCode,iTime FROM TelLog ORDER BY id"));
  // A null recordset from a failed query yields no rows.
  for (; found && !found->IsEof(); found->MoveNext()) {
    rows.push_back({found->GetValue(0).toString(), found->GetValue(1).toString(),
                    found->GetValue(2).toInt(), found->GetValue(3).toInt(),
                    found->GetValue(4).toInt()});
  }
  return rows;
}

// 2024-03-15 09:00:00 UTC: the card's clock, an hour behind the PC's (the manual clock's 10:00),
// so a row shows which clock it took.
const std::int64_t kCardClockStart =
    QDateTime(QDate(2024, 3, 15), QTime(9, 0), Qt::UTC).toSecsSinceEpoch();

class CallFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.OpenDatabase());
    // Language 1 gives the English texts and 0 the Chinese ones, as ChineseTextsFollowTheLanguage
    // shows.
    app_.settings.language = 1;
    // dialDeclare 1 makes each typed key send a key tone; KeysAppendWithTheirKeyTones turns it off
    // to check the difference.
    app_.settings.dialDeclare = 1;
    app_.state.modemState = kModemReady;
    // Anchors the card clock at 09:00:00 to the manual clock's current reading, so a call begun
    // after Wait(4000) is dated 09:00:04.
    app_.state.cardClock.Set(kCardClockStart, app_.clock.ElapsedMs());
    // Events the scripted card posts go into the same dispatch that the tests feed by hand.
    app_.queue.deliver = [this](int code, qintptr parameter) {
      dispatch_.OnCardEvent(code, parameter);
    };
    // Connects the dispatch's call events to the controller; without it, rings and ends would
    // never reach the controller.
    RouteCallEvents(dispatch_, controller_);
  }

  void Event(int code) { dispatch_.OnCardEvent(code, 0); }
  // A ring (or call waiting) with its caller block, as the library hands it over.
  void RingEvent(int code, const char* caller) {
    // make_unique<char[]> zero-fills the block and strncpy copies at most kCallerTextBytes - 1
    // bytes, so the block is always terminated. An empty caller gives an empty string, which is
    // recorded as "Unknown Call".
    auto block = std::make_unique<char[]>(kCallerTextBytes);
    std::strncpy(block.get(), caller, kCallerTextBytes - 1);
    dispatch_.OnCardEvent(code, reinterpret_cast<qintptr>(block.get()));
    // The block outlives the event so that tests can inspect it after DelMemory has scribbled over
    // it.
    blocks_.push_back(std::move(block));
  }
  void Ring(const char* caller = kCaller) { RingEvent(K2760_EV_RINGING, caller); }

  // Runs an operation with a `done`; the outcome, or nullopt when none came.
  template <class Operation>
  std::optional<CallOutcome> Outcome(Operation operation) {
    std::optional<CallOutcome> outcome;
    operation([&outcome](const CallOutcome& result) { outcome = result; });
    return outcome;
  }
  // A connected dialled call.
  void Connected() {
    controller_.Dial(QString::fromLatin1(kNumber));
    Event(K2760_EV_CALL_CONNECTED);
    ASSERT_EQ(controller_.CurrentPhase(), Phase::kConversation);
  }

  // Declared first, so TZ is UTC before the other members are built and is restored only after
  // they are destroyed.
  testing::ScopedTimeZone zone_{"UTC"};
  ScriptedCard card_;
  CardLibrary library_ = ScriptedLibrary(card_);
  // card_ goes to the queue as its extra argument, which constructs ScriptedQueue(library_,
  // card_).
  testing::BasicLogicContext<ScriptedQueue> app_{
      library_, testing::ScriptedPrompter::Unscripted::kFail, card_};
  testing::RecordingDispatchHost host_;
  EventDispatch dispatch_{app_.context, host_};
  CallController controller_{app_.context};
  // Caller blocks handed to the dispatch, kept alive until the fixture ends.
  std::vector<std::unique_ptr<char[]>> blocks_;
};

// ---------------------------------------------------------------------------------------------
// Sequences of buttons and card events, and the rows they leave.

struct Step {
  // kWait advances the manual clock by `value` milliseconds. kEvent posts event `value` with
  // parameter 0. kRing and kWaiting hand over `text` as a caller block.
  enum Kind { kDial, kAnswer, kHangUp, kRing, kWaiting, kEvent, kWait } kind;
  int value = 0;         // event code, or milliseconds
  const char* text = "";  // number
  // When set, the modem state is checked right after the step.
  std::optional<ModemStateValue> modemAfter;
};

Step Dial(ModemStateValue after) { return {Step::kDial, 0, kNumber, after}; }
Step Answer(ModemStateValue after) { return {Step::kAnswer, 0, "", after}; }
Step HangUp(ModemStateValue after) { return {Step::kHangUp, 0, "", after}; }
Step Ring(const char* caller, ModemStateValue after) { return {Step::kRing, 0, caller, after}; }
// Call-waiting and wait steps check no modem state.
Step Waiting(const char* caller) { return {Step::kWaiting, 0, caller, std::nullopt}; }
Step Event(int code, ModemStateValue after) { return {Step::kEvent, code, "", after}; }
Step Wait(int milliseconds) { return {Step::kWait, milliseconds, "", std::nullopt}; }

// answerResult is what the card returns to the answer command for the whole sequence;
// FailedAnswerIsMissed sets it to K2760_CARD_ERROR.
struct Sequence {
  const char* name;
  std::vector<Step> steps;
  std::vector<Row> rows;
  int32_t answerResult = K2760_OK;
};

// Names the parameter by its sequence name in gtest's output instead of dumping its bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

// Dates come from the card clock: 09:00:00 plus the waits before the call began. Seconds run from
// connection to end and are truncated: the first sequence connects at 5 s and ends 65.4 s later,
// giving 65. In TwoCallsTwoRows the dial comes after 1 s + 60 s of waits, giving 09:01:01. Calls
// never connected keep 0 seconds, and missed ones get errCode 201.
const Sequence kSequences[] = {
    {"DialledAnsweredThenEndedByTheFarEnd",
     {Dial(kModemInCall), Wait(2000), Event(K2760_EV_REMOTE_ALERTING, kModemInCall), Wait(3000),
      Event(K2760_EV_CALL_CONNECTED, kModemInCall), Wait(65'400),
      Event(K2760_EV_CALL_ENDED, kModemReady)},
     {{"24-03-15 09:00:00", kNumber, 1, 0, 65}}},
    {"DialledNeverAnswered",
     {Wait(4000), Dial(kModemInCall), Wait(1000), Event(K2760_EV_REMOTE_ALERTING, kModemInCall),
      Wait(30'000), Event(K2760_EV_CALL_CANCELLED, kModemReady)},
     {{"24-03-15 09:00:04", kNumber, 1, 0, 0}}},
    {"DialledHungUpWhileAlerting",
     {Dial(kModemInCall), Wait(1000), Event(K2760_EV_REMOTE_ALERTING, kModemInCall), Wait(4000),
      HangUp(kModemReady)},
     {{"24-03-15 09:00:00", kNumber, 1, 0, 0}}},
    {"DialledConnectedHungUpHere",
     {Dial(kModemInCall), Wait(2000), Event(K2760_EV_CALL_CONNECTED, kModemInCall), Wait(10'000),
      HangUp(kModemReady)},
     {{"24-03-15 09:00:00", kNumber, 1, 0, 10}}},
    {"DialledEndReportedTwice",
     {Dial(kModemInCall), Event(K2760_EV_CALL_CONNECTED, kModemInCall), Wait(1000),
      Event(K2760_EV_CALL_ENDED, kModemReady), Event(K2760_EV_CALL_ENDED, kModemReady),
      Event(K2760_EV_CALL_CANCELLED, kModemReady)},
     {{"24-03-15 09:00:00", kNumber, 1, 0, 1}}},
    {"IncomingAnsweredByButtonEndedByTheFarEnd",
     {Wait(7000), Ring(kCaller, kModemReady), Wait(3000), Ring(kCaller, kModemReady), Wait(500),
      Answer(kModemInCall), Wait(42'000), Event(K2760_EV_CALL_ENDED, kModemReady)},
     {{"24-03-15 09:00:07", kCaller, 2, 0, 42}}},
    {"IncomingAnsweredWithTheHeadsetKeyHungUpHere",
     {Ring(kCaller, kModemReady), Wait(2000), Event(K2760_EV_EARPHONE, kModemInCall), Wait(7000),
      HangUp(kModemReady)},
     {{"24-03-15 09:00:00", kCaller, 2, 0, 7}}},
    {"IncomingAnsweredWithTheHeadsetKeyEndedByTheFarEnd",
     {Ring(kCaller, kModemReady), Event(K2760_EV_EARPHONE, kModemInCall), Wait(7000),
      Event(K2760_EV_CALL_ENDED, kModemReady)},
     {{"24-03-15 09:00:00", kCaller, 2, 0, 7}}},
    {"HeadsetKeyWithoutARingDoesNothing",
     {Event(K2760_EV_EARPHONE, kModemReady), Dial(kModemInCall),
      Event(K2760_EV_CALL_CONNECTED, kModemInCall), Event(K2760_EV_EARPHONE, kModemInCall),
      Wait(3000), Event(K2760_EV_CALL_ENDED, kModemReady)},
     {{"24-03-15 09:00:00", kNumber, 1, 0, 3}}},
    {"MissedAfterThreeRings",
     {Ring(kCaller, kModemReady), Wait(3000), Ring(kCaller, kModemReady), Wait(3000),
      Ring(kCaller, kModemReady), Wait(1000), Event(K2760_EV_CALL_CANCELLED, kModemReady)},
     {{"24-03-15 09:00:00", kCaller, 2, 201, 0}}},
    {"MissedFromAHiddenCaller",
     {Ring("", kModemReady), Wait(3000), Event(K2760_EV_CALL_CANCELLED, kModemReady)},
     {{"24-03-15 09:00:00", "Unknown Call", 2, 201, 0}}},
    {"RingEndedByTheCardIsMissed",
     {Ring(kCaller, kModemReady), Event(K2760_EV_CALL_ENDED, kModemReady)},
     {{"24-03-15 09:00:00", kCaller, 2, 201, 0}}},
    {"Rejected",
     {Ring(kCaller, kModemReady), Wait(2000), HangUp(kModemReady),
      Event(K2760_EV_CALL_CANCELLED, kModemReady)},
     {{"24-03-15 09:00:00", kCaller, 3, 0, 0}}},
    {"FailedAnswerIsMissed",
     {Ring(kCaller, kModemReady), Wait(1000), Answer(kModemReady), Wait(2000),
      Event(K2760_EV_CALL_CANCELLED, kModemReady)},
     {{"24-03-15 09:00:00", kCaller, 2, 201, 0}},
     K2760_CARD_ERROR},
    {"AnsweredByTheCardItself",
     {Ring(kCaller, kModemReady), Wait(4000), Event(K2760_EV_CALL_CONNECTED, kModemInCall),
      Wait(3000), Event(K2760_EV_CALL_ENDED, kModemReady)},
     {{"24-03-15 09:00:00", kCaller, 2, 0, 3}}},
    {"LateRingAndCallWaitingDuringAConversation",
     {Ring(kCaller, kModemReady), Answer(kModemInCall), Wait(2000), Ring(kCaller, kModemInCall),
      Waiting(kOtherCaller), Wait(3000), Ring(kOtherCaller, kModemInCall), Waiting(kOtherCaller),
      Event(K2760_EV_CALL_ENDED, kModemReady)},
     {{"24-03-15 09:00:00", kCaller, 2, 0, 5}}},
    {"CallWaitingDuringADialledCall",
     {Dial(kModemInCall), Event(K2760_EV_CALL_CONNECTED, kModemInCall), Wait(1000),
      Waiting(kOtherCaller), Ring(kOtherCaller, kModemInCall), Wait(4000),
      Event(K2760_EV_CALL_ENDED, kModemReady)},
     {{"24-03-15 09:00:00", kNumber, 1, 0, 5}}},
    {"TwoCallsTwoRows",
     {Ring(kCaller, kModemReady), Wait(1000), Event(K2760_EV_CALL_CANCELLED, kModemReady),
      Wait(60'000), Dial(kModemInCall), Event(K2760_EV_CALL_CANCELLED, kModemReady)},
     {{"24-03-15 09:00:00", kCaller, 2, 201, 0}, {"24-03-15 09:01:01", kNumber, 1, 0, 0}}},
};

// Each sequence runs twice: with the card's own events ahead of the command's result (as the
// program sees them) and behind it.
class CallSequenceTest : public CallFixture,
                         public ::testing::WithParamInterface<std::tuple<Sequence, bool>> {};

// Runs the steps in order, then checks that the call left nothing behind: the expected rows, an
// idle controller with no call and not busy, the idle label, one DelMemory per caller block, and
// no prompter messages.
TEST_P(CallSequenceTest, LeavesOneRowPerCall) {
  const auto& [sequence, eventsFirst] = GetParam();
  // Must be set before any step, since the first command may already post events.
  app_.queue.eventsFirst = eventsFirst;
  card_.answerResult = sequence.answerResult;
  // Counts the caller blocks handed over, to compare with DelMemory's count at the end.
  int blocks = 0;
  for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
    const Step& step = sequence.steps[i];
    switch (step.kind) {
      case Step::kDial: controller_.Dial(QString::fromLatin1(step.text)); break;
      case Step::kAnswer: controller_.Answer(); break;
      case Step::kHangUp: controller_.HangUp(); break;
      case Step::kRing: Ring(step.text); ++blocks; break;
      case Step::kWaiting: RingEvent(K2760_EV_CALL_WAITING, step.text); ++blocks; break;
      case Step::kEvent: Event(step.value); break;
      // Only the manual clock moves; no event loop runs between steps.
      case Step::kWait: app_.clock.Advance(step.value); break;
    }
    if (step.modemAfter) {
      EXPECT_EQ(app_.state.modemState, *step.modemAfter) << "after step " << i;
    }
  }
  EXPECT_EQ(TelLogRows(app_.database), sequence.rows);
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kIdle);
  EXPECT_FALSE(controller_.HasCall());
  EXPECT_FALSE(controller_.Busy());
  EXPECT_EQ(controller_.Label(), QStringLiteral("End call"));
  EXPECT_EQ(card_.freed.size(), static_cast<std::size_t>(blocks)) << "each caller block freed once";
  EXPECT_TRUE(app_.prompter.messages.isEmpty()) << app_.prompter.messages.join('|').toStdString();
}

// Combine yields each sequence with eventsFirst true and false. The name lambda appends
// _EventsFirst or _ResultFirst to the sequence name.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallSequenceTest,
    ::testing::Combine(::testing::ValuesIn(kSequences), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Sequence, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_EventsFirst" : "_ResultFirst");
    });

using CallControllerTest = CallFixture;

// ringStarted fires once per call however many ring events arrive, while RingCount counts every
// one; after the cancel, a new caller starts ring handling again.
TEST_F(CallControllerTest, RingRepeatsStartTheRingHandlingOnce) {
  QStringList started;
  QObject::connect(&controller_, &CallController::ringStarted,
                   [&](const QString& caller) { started << caller; });
  Ring();
  Ring();
  Ring();
  EXPECT_EQ(started, QStringList{kCaller});
  EXPECT_EQ(controller_.RingCount(), 3);
  EXPECT_EQ(controller_.Label(), QStringLiteral("Answer Call!"));
  EXPECT_FALSE(controller_.KeypadEnabled());
  Event(K2760_EV_CALL_CANCELLED);
  Ring(kOtherCaller);
  EXPECT_EQ(started, (QStringList{kCaller, kOtherCaller})) << "the next call rings anew";
}

// The single free hit this fixture's own block and left it full of X's, while Caller and the later
// row still read the number.
TEST_F(CallControllerTest, CallerIsCopiedBeforeTheDispatchFreesItsBlock) {
  Ring();
  ASSERT_EQ(card_.freed.size(), 1u);
  EXPECT_EQ(card_.freed[0], blocks_[0].get());
  EXPECT_EQ(std::string(blocks_[0].get()), std::string(kCallerTextBytes - 1, 'X'));
  EXPECT_EQ(controller_.Caller(), QString::fromLatin1(kCaller));
  Event(K2760_EV_CALL_CANCELLED);
  EXPECT_EQ(TelLogRows(app_.database).at(0).tel, QString::fromLatin1(kCaller));
}

// With language 0, the ringing label, the end label and the hidden caller's row name all come out
// in Chinese.
TEST_F(CallControllerTest, ChineseTextsFollowTheLanguage) {
  app_.settings.language = 0;
  Ring("");
  EXPECT_EQ(controller_.Label(), QStringLiteral("请接听来电!"));
  Event(K2760_EV_CALL_CANCELLED);
  EXPECT_EQ(controller_.Label(), QStringLiteral("通话结束"));
  EXPECT_EQ(TelLogRows(app_.database).at(0).tel, QStringLiteral("未知呼叫"));
}

// Records every signal over one dialled call: typing 5 and 5, dialling 55, alerting, connecting,
// 2.5 s of talk, and the end. Two ticks fit in 2500 ms, so the labels run from 00:00:00 to
// 00:00:02 and the seconds are 1 then 2. The 5000 ms after the end change nothing.
TEST_F(CallControllerTest, SignalsTellThePageTheWholeCall) {
  std::vector<Phase> phases;
  QStringList labels, displays;
  std::vector<int> seconds;
  std::vector<CallRecord> recorded;
  QObject::connect(&controller_, &CallController::phaseChanged,
                   [&](Phase phase) { phases.push_back(phase); });
  QObject::connect(&controller_, &CallController::labelChanged,
                   [&](const QString& label) { labels << label; });
  QObject::connect(&controller_, &CallController::numberDisplayChanged,
                   [&](const QString& d) { displays << d; });
  QObject::connect(&controller_, &CallController::callSecondsChanged,
                   [&](int s) { seconds.push_back(s); });
  QObject::connect(&controller_, &CallController::callRecorded,
                   [&](const CallRecord& r) { recorded.push_back(r); });

  controller_.KeyPress(u'5');
  controller_.KeyPress(u'5');
  controller_.Dial(QStringLiteral("55"));
  Event(K2760_EV_REMOTE_ALERTING);
  Event(K2760_EV_CALL_CONNECTED);
  app_.clock.Advance(2500);
  Event(K2760_EV_CALL_ENDED);
  app_.clock.Advance(5000);

  EXPECT_EQ(phases, (std::vector<Phase>{Phase::kEntering, Phase::kConversation, Phase::kIdle}));
  EXPECT_EQ(labels, (QStringList{"Calling...", "00:00:00", "00:00:01", "00:00:02", "End call"}));
  EXPECT_EQ(displays, (QStringList{"5", "55"}));
  EXPECT_EQ(seconds, (std::vector<int>{1, 2}));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].tel, QStringLiteral("55"));
  EXPECT_EQ(recorded[0].seconds, 2);
  EXPECT_EQ(controller_.CallSeconds(), 2);
}

// A single Advance of 12,307,000 ms (3 h 25 min 7 s) must show the whole elapsed time at once, not
// one tick's worth.
TEST_F(CallControllerTest, CallTimerCountsHoursAndSurvivesLateTicks) {
  Connected();
  app_.clock.Advance(3 * 3600'000 + 25 * 60'000 + 7'000);
  EXPECT_EQ(controller_.Label(), QStringLiteral("03:25:07"));
  EXPECT_EQ(controller_.CallSeconds(), 3 * 3600 + 25 * 60 + 7);
}

// ---------------------------------------------------------------------------------------------
// The keypad.

TEST_F(CallControllerTest, KeysAppendWithTheirKeyTones) {
  // The first accepted key moves the controller from idle to entering.
  for (QChar key : QStringLiteral("1*#0")) EXPECT_TRUE(controller_.KeyPress(key));
  EXPECT_EQ(controller_.Digits(), QStringLiteral("1*#0"));
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kEntering);
  // Each key tone is sent as TONE 0,0,code, with code 1 for '1', 10 for '*', 11 for '#' and 0 for
  // '0'.
  EXPECT_EQ(card_.sent,
            (std::vector<std::string>{"TONE 0,0,1", "TONE 0,0,10", "TONE 0,0,11", "TONE 0,0,0"}));

  app_.settings.dialDeclare = 0;
  card_.sent.clear();
  EXPECT_TRUE(controller_.KeyPress(u'9'));
  EXPECT_EQ(controller_.Digits(), QStringLiteral("1*#09"));
  EXPECT_TRUE(card_.sent.empty()) << "no key tone without DIAL_DECLARE";
}

// Twenty-nine digits is the limit. The thirtieth key is refused and sends no tone, and the display
// shows "..." followed by the last twelve digits.
TEST_F(CallControllerTest, TakesTwentyNineDigitsAndNoMore) {
  const QString digits = QStringLiteral("12345678901234567890123456789");
  ASSERT_EQ(digits.size(), 29);
  for (QChar key : digits) ASSERT_TRUE(controller_.KeyPress(key));
  card_.sent.clear();
  EXPECT_FALSE(controller_.KeyPress(u'0'));
  EXPECT_EQ(controller_.Digits(), digits);
  EXPECT_TRUE(card_.sent.empty());
  EXPECT_EQ(controller_.NumberDisplay(), QStringLiteral("...890123456789"));
}

// The keypad refuses letters, '+', space, 'P' and '.', even though a number such as
// "+8613800138000" still counts as diallable.
TEST_F(CallControllerTest, RefusesOtherCharacters) {
  for (QChar key : QStringLiteral("a+ P.")) {
    EXPECT_FALSE(controller_.KeyPress(key)) << key.toLatin1();
  }
  EXPECT_TRUE(controller_.Digits().isEmpty());
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kIdle);
  EXPECT_TRUE(card_.sent.empty());
}

// Each refusal while online goes through the prompter in the language of the moment: English
// first, then Chinese.
TEST_F(CallControllerTest, RefusesKeysWhileOnlineWithItsMessage) {
  for (int language : {1, 0}) {
    app_.settings.language = language;
    app_.state.modemState = kModemOnline;
    EXPECT_FALSE(controller_.KeyPress(u'1'));
  }
  EXPECT_EQ(app_.prompter.messages,
            (QStringList{"Please disconnect to the internet first!", "请先断开网络连接!"}));
  EXPECT_TRUE(controller_.Digits().isEmpty());
  EXPECT_TRUE(card_.sent.empty());
}

// Keys are refused while messages are being sent and while a call rings, and nothing reaches the
// card.
TEST_F(CallControllerTest, RefusesKeysWhileRingingOrSendingMessages) {
  app_.state.modemState = kModemSending;
  EXPECT_FALSE(controller_.KeyPress(u'1'));
  app_.state.modemState = kModemReady;
  Ring();
  EXPECT_FALSE(controller_.KeyPress(u'1'));
  EXPECT_TRUE(controller_.Digits().isEmpty());
  EXPECT_TRUE(card_.sent.empty());
}

// In a conversation, a key goes to the far end as DTMF, and the dialled number on display stays as
// it was.
TEST_F(CallControllerTest, KeysInAConversationGoToTheFarEndAsTones) {
  Connected();
  card_.sent.clear();
  EXPECT_TRUE(controller_.KeyPress(u'5'));
  EXPECT_TRUE(controller_.KeyPress(u'#'));
  EXPECT_EQ(card_.sent, (std::vector<std::string>{"DTMF 5", "DTMF #"}));
  EXPECT_EQ(controller_.Digits(), QString::fromLatin1(kNumber));
  EXPECT_EQ(controller_.NumberDisplay(), QString::fromLatin1(kNumber));
}

// From the dial until the call ends, the number is locked: keys, delete and clear all leave it
// unchanged and send nothing.
TEST_F(CallControllerTest, DialledNumberStaysWhileTheCallIsSetUp) {
  controller_.Dial(QString::fromLatin1(kNumber));
  card_.sent.clear();
  EXPECT_FALSE(controller_.KeyPress(u'1'));
  controller_.DeleteLastDigit();
  controller_.ClearNumber();
  EXPECT_EQ(controller_.Digits(), QString::fromLatin1(kNumber));
  EXPECT_TRUE(card_.sent.empty());
}

// After a call ends, the next key starts a fresh number rather than extending the old one.
TEST_F(CallControllerTest, NextKeyAfterACallStartsANewNumber) {
  Connected();
  Event(K2760_EV_CALL_ENDED);
  EXPECT_TRUE(controller_.KeyPress(u'7'));
  EXPECT_EQ(controller_.Digits(), QStringLiteral("7"));
}

// Deleting the last remaining digit, or clearing the number, returns the controller to idle.
TEST_F(CallControllerTest, DeleteAndClear) {
  for (QChar key : QStringLiteral("123")) controller_.KeyPress(key);
  controller_.DeleteLastDigit();
  EXPECT_EQ(controller_.Digits(), QStringLiteral("12"));
  controller_.DeleteLastDigit();
  controller_.DeleteLastDigit();
  EXPECT_TRUE(controller_.Digits().isEmpty());
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kIdle);
  for (QChar key : QStringLiteral("45")) controller_.KeyPress(key);
  controller_.ClearNumber();
  EXPECT_TRUE(controller_.Digits().isEmpty());
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kIdle);
}

// EnterNumber puts a number in without dialling. It keeps the first 29 digits of a longer one (33
// in, 29 out), returns to idle on an empty one, and is ignored while a call rings.
TEST_F(CallControllerTest, EnteredNumberWaitsForTheCallButton) {
  controller_.EnterNumber(QStringLiteral("10086"));
  EXPECT_EQ(controller_.Digits(), QStringLiteral("10086"));
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kEntering);
  EXPECT_TRUE(card_.sent.empty()) << "nothing dialled";
  EXPECT_TRUE(controller_.KeyPress(u'1'));
  EXPECT_EQ(controller_.Digits(), QStringLiteral("100861")) << "typing goes on from it";

  controller_.EnterNumber(QStringLiteral("123456789012345678901234567890123"));
  EXPECT_EQ(controller_.Digits(), QStringLiteral("12345678901234567890123456789"));
  controller_.EnterNumber({});
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kIdle);

  Ring();
  controller_.EnterNumber(QStringLiteral("10086"));
  EXPECT_TRUE(controller_.Digits().isEmpty()) << "not while a call rings";
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kRinging);
}

// Up to 15 digits are shown whole; from 16 on, "..." plus the last 12, so the display never
// exceeds 15 characters.
TEST(CallNumber, DisplayKeepsTheLastTwelveOfALongNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"123456789012345", "123456789012345"},                 // 15: whole
      {"1234567890123456", "...567890123456"},                // 16: the last 12
      {"12345678901234567890123456789", "...890123456789"},  // 29
  };
  for (const auto& [digits, shown] : cases) {
    EXPECT_EQ(DisplayedNumber(QString::fromLatin1(digits)), QString::fromLatin1(shown)) << digits;
  }
}

// Accepted are strings of digits, '*' and '#', also after a leading '+', up to the 29 digits
// shown. Refused are strings with no digit ('*#', '*', '+'), letters, spaces, dashes, a line
// break, a semicolon, or a 30th digit.
TEST(CallNumber, DiallableNumbers) {
  const std::pair<const char*, bool> cases[] = {
      {"13800138000", true},   {"+8613800138000", true}, {"*72555", true}, {"#31#10086", true},
      {"1", true},             {"12345678901234567890123456789", true},
      {"", false},             {"*#", false},             {"*", false},    {"+", false},
      {"1380013800a", false},  {"138 0013", false},       {"138-0013", false},
      {"123456789012345678901234567890", false},  // 30
      {"1\n2", false},         {"1;2", false},
  };
  for (const auto& [number, diallable] : cases) {
    EXPECT_EQ(IsDiallableNumber(QString::fromLatin1(number)), diallable) << number;
  }
}

// ---------------------------------------------------------------------------------------------
// Dialling.

TEST_F(CallControllerTest, DialIsRefusedInTheWrongStateWithNothingSent) {
  // Only the online refusal is expected with boxed set.
  struct Case {
    const char* name;
    ModemStateValue modemState;
    bool ringing;
    QString message;
    bool boxed;
  };
  const Case cases[] = {
      {"online", kModemOnline, false, "Please disconnect to the internet first!", true},
      {"no card", kModemNoCard, false, "The card is not ready.", false},
      {"PIN needed", kModemPinNeeded, false, "The card is not ready.", false},
      {"sending", kModemSending, false, "The card is not ready.", false},
      {"not yet known", kModemUnknown, false, "The card is not ready.", false},
      {"in a call", kModemInCall, false, "A call is in progress.", false},
      {"ringing", kModemReady, true, "A call is in progress.", false},
  };
  // The ring is made while the card is ready, so the controller really is ringing; only then is
  // the state under test imposed.
  for (const Case& c : cases) {
    app_.state.modemState = kModemReady;
    if (c.ringing) Ring();
    app_.state.modemState = c.modemState;
    card_.sent.clear();
    const auto outcome = Outcome([&](CallDone done) { controller_.Dial(kNumber, done); });
    ASSERT_TRUE(outcome) << c.name;
    EXPECT_EQ(outcome->kind, CallOutcome::Kind::kRefused) << c.name;
    EXPECT_EQ(outcome->message, c.message) << c.name;
    EXPECT_EQ(outcome->boxed, c.boxed) << c.name;
    EXPECT_TRUE(card_.sent.empty()) << c.name;
    EXPECT_EQ(app_.state.modemState, c.modemState) << c.name;
    // Cancelling the ring returns the controller to idle for the next case.
    if (c.ringing) Event(K2760_EV_CALL_CANCELLED);
  }
  EXPECT_TRUE(app_.prompter.messages.isEmpty()) << "a caller with `done` is told, not the prompter";
}

TEST_F(CallControllerTest, DialButtonWhileOnlineShowsTheMessage) {
  app_.state.modemState = kModemOnline;
  controller_.Dial(kNumber);
  EXPECT_EQ(app_.prompter.messages, QStringList{"Please disconnect to the internet first!"});
  EXPECT_TRUE(card_.sent.empty());
}

// The network is queried until it reports service 2, at most three times, and a failed query
// counts as one of the three. E.g. with {1, K2760_TIMEOUT, 2}, the third answer is 2 and the
// number is dialled. With {0, 0, 0, 2}, three queries bring no service and the 2 is never asked
// for.
TEST_F(CallControllerTest, NetworkIsAskedUpToThreeTimes) {
  struct Case {
    std::deque<int32_t> services;
    std::vector<std::string> sent;
    bool dialled;
  };
  const std::vector<std::string> threeChecks = {"CDMA", "CDMA", "CDMA"};
  const Case cases[] = {
      {{2}, {"CDMA", "CDV 13800138000"}, true},
      {{0, 2}, {"CDMA", "CDMA", "CDV 13800138000"}, true},
      {{1, K2760_TIMEOUT, 2}, {"CDMA", "CDMA", "CDMA", "CDV 13800138000"}, true},
      {{0, 0, 0, 2}, threeChecks, false},
      {{K2760_CARD_ERROR, K2760_TIMEOUT, K2760_CARD_ERROR, 2}, threeChecks, false},
  };
  for (const Case& c : cases) {
    // Reassigning in place keeps the library's references valid while resetting the services, the
    // results and the log.
    card_ = ScriptedCard{};
    card_.services = c.services;
    const auto outcome = Outcome([&](CallDone done) { controller_.Dial(kNumber, done); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(card_.sent, c.sent);
    if (c.dialled) {
      EXPECT_EQ(outcome->kind, CallOutcome::Kind::kDone);
      EXPECT_EQ(app_.state.modemState, kModemInCall);
      EXPECT_EQ(controller_.Label(), QStringLiteral("Calling..."));
      // Ends the dialled call so the next case starts idle; each such end writes a row, three in
      // all.
      Event(K2760_EV_CALL_CANCELLED);
    } else {
      EXPECT_EQ(outcome->kind, CallOutcome::Kind::kRefused);
      EXPECT_EQ(outcome->message, QStringLiteral("Net busy,try again after 5 sec."));
      EXPECT_TRUE(outcome->boxed);
      EXPECT_EQ(app_.state.modemState, kModemReady);
      EXPECT_FALSE(controller_.HasCall());
      EXPECT_EQ(controller_.Digits(), QString::fromLatin1(kNumber)) << "kept for another try";
    }
  }
  EXPECT_EQ(TelLogRows(app_.database).size(), 3u) << "one row for each call dialled";
}

// Without a done, net-busy is shown through the prompter, once per language.
TEST_F(CallControllerTest, NetBusyButtonShowsItsMessageInBothLanguages) {
  for (int language : {1, 0}) {
    app_.settings.language = language;
    card_.services = {0, 0, 0};
    controller_.Dial(kNumber);
  }
  EXPECT_EQ(app_.prompter.messages,
            (QStringList{"Net busy,try again after 5 sec.", "网络忙,请5秒后再试."}));
}

// A dial the card refuses restores the ready state and leaves no call. The second attempt goes
// through, and no row exists yet because that call has not ended.
TEST_F(CallControllerTest, DialTheCardRefusesChangesNothingAndMayBeRetried) {
  card_.dialResult = K2760_CARD_ERROR;
  auto outcome = Outcome([&](CallDone done) { controller_.Dial(kNumber, done); });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, CallOutcome::Kind::kFailed);
  EXPECT_EQ(app_.state.modemState, kModemReady);
  EXPECT_FALSE(controller_.HasCall());
  EXPECT_NE(controller_.Label(), QStringLiteral("Calling..."));

  card_.dialResult = K2760_OK;
  outcome = Outcome([&](CallDone done) { controller_.Dial(kNumber, done); });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, CallOutcome::Kind::kDone);
  EXPECT_TRUE(controller_.HasCall());
  EXPECT_TRUE(TelLogRows(app_.database).empty());
}

// hold keeps the card from answering, which shows the controller marks the call at once: the modem
// is in-call and busy, and a second dial and a key are refused. On Release, the network query and
// the dial reach the card. Answering a ring behaves the same way.
TEST_F(CallControllerTest, CallIsSeenFromTheMomentItIsDialledOrAnswered) {
  app_.queue.hold = true;
  controller_.Dial(kNumber);
  EXPECT_EQ(app_.state.modemState, kModemInCall) << "while the card dials";
  EXPECT_TRUE(controller_.Busy());
  auto second = Outcome([&](CallDone done) { controller_.Dial(QStringLiteral("10086"), done); });
  ASSERT_TRUE(second);
  EXPECT_EQ(second->kind, CallOutcome::Kind::kRefused);
  EXPECT_FALSE(controller_.KeyPress(u'1'));
  app_.queue.Release();
  EXPECT_EQ(card_.sent, (std::vector<std::string>{"CDMA", "CDV 13800138000"}));
  Event(K2760_EV_CALL_CANCELLED);
  EXPECT_EQ(app_.state.modemState, kModemReady);

  Ring();
  EXPECT_EQ(app_.state.modemState, kModemReady) << "a ring alone is no call yet";
  app_.queue.hold = true;
  controller_.Answer();
  EXPECT_EQ(app_.state.modemState, kModemInCall) << "while the card answers";
  app_.queue.Release();
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kConversation);
}

// The caller gives up while AtQCCAV is held. When the answer completes, it reports failure and the
// call is logged as missed (201), not as a conversation.
TEST_F(CallControllerTest, CallerGivingUpWhileTheAnswerIsUnderwayIsMissed) {
  Ring();
  app_.queue.hold = true;
  std::optional<CallOutcome> outcome;
  controller_.Answer([&](const CallOutcome& o) { outcome = o; });
  Event(K2760_EV_CALL_CANCELLED);
  app_.queue.Release();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, CallOutcome::Kind::kFailed);
  EXPECT_EQ(outcome->message, QStringLiteral("The call ended before it was answered."));
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kIdle);
  EXPECT_EQ(app_.state.modemState, kModemReady);
  ASSERT_EQ(TelLogRows(app_.database).size(), 1u);
  EXPECT_EQ(TelLogRows(app_.database)[0].errCode, 201);
}

// A refused hang-up keeps the conversation and the in-call state and writes no row. A ring
// arriving during the call does not replace it: the end logs the dialled call with action 1.
TEST_F(CallControllerTest, HangUpTheCardRefusesKeepsTheCall) {
  Connected();
  card_.hangUpResult = K2760_CARD_ERROR;
  auto outcome = Outcome([&](CallDone done) { controller_.HangUp(done); });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, CallOutcome::Kind::kFailed);
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kConversation);
  EXPECT_EQ(app_.state.modemState, kModemInCall);
  EXPECT_TRUE(TelLogRows(app_.database).empty());

  Ring(kOtherCaller);
  Event(K2760_EV_CALL_ENDED);
  ASSERT_EQ(TelLogRows(app_.database).size(), 1u);
  EXPECT_EQ(TelLogRows(app_.database)[0].action, 1);
}

// The refused reject leaves the call ringing, so when the caller gives up it is logged as missed
// (action 2, 201) rather than rejected (3).
TEST_F(CallControllerTest, RejectTheCardRefusesLeavesTheCallRinging) {
  Ring();
  card_.hangUpResult = K2760_CARD_ERROR;
  controller_.HangUp();
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kRinging);
  Event(K2760_EV_CALL_CANCELLED);
  ASSERT_EQ(TelLogRows(app_.database).size(), 1u);
  EXPECT_EQ(TelLogRows(app_.database)[0].action, 2) << "not rejected: the refusal did not happen";
  EXPECT_EQ(TelLogRows(app_.database)[0].errCode, 201);
}

// With only typed digits and no call, hang-up clears the digits, reports a refusal and sends no
// command.
TEST_F(CallControllerTest, HangUpWithOnlyDigitsClearsThemAndHangsNothingUp) {
  for (QChar key : QStringLiteral("123")) controller_.KeyPress(key);
  card_.sent.clear();
  const auto outcome = Outcome([&](CallDone done) { controller_.HangUp(done); });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, CallOutcome::Kind::kRefused);
  EXPECT_TRUE(controller_.Digits().isEmpty());
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kIdle);
  EXPECT_TRUE(card_.sent.empty());
}

// With no card clock, the row takes the manual PC clock at the ring (10:00:00), not at the cancel
// 30 s later.
TEST_F(CallControllerTest, RowKeepsTheCallsStartWhenTheCardClockIsUnknown) {
  app_.state.cardClock.Clear();
  Ring();
  app_.clock.Advance(30'000);
  Event(K2760_EV_CALL_CANCELLED);
  ASSERT_EQ(TelLogRows(app_.database).size(), 1u);
  EXPECT_EQ(TelLogRows(app_.database)[0].date, QStringLiteral("24-03-15 10:00:00"));
}

// ---------------------------------------------------------------------------------------------
// The socket commands.

class CallCommandsTest : public CallFixture {
 protected:
  // Registered after the fixture's SetUp, so the commands see the opened database and the routed
  // events.
  void SetUp() override {
    CallFixture::SetUp();
    RegisterCallCommands(registry_, controller_, app_.context);
  }

  // Looks the command up, checks that it does not want to read input for these arguments, and runs
  // its handler, which must reply exactly once before returning. A missing entry or a missing
  // reply yields a default CommandReply.
  CommandReply Run(const char* name, QStringList arguments = {}) {
    const CommandEntry* entry = registry_.Find(QString::fromLatin1(name));
    EXPECT_NE(entry, nullptr) << name;
    if (entry == nullptr) return {};
    // readsInput may be empty; it is called only when set.
    EXPECT_FALSE(entry->readsInput && entry->readsInput(arguments));
    std::optional<CommandReply> answer;
    int replies = 0;
    entry->handler({arguments, {}, {}}, [&](const CommandReply& reply) {
      answer = reply;
      ++replies;
    });
    EXPECT_EQ(replies, 1) << name;
    return answer.value_or(CommandReply{});
  }

  CommandRegistry registry_;
};

TEST_F(CallCommandsTest, Table) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    const char* command;
    QStringList arguments;
    int status;
    QString output;
    QString error;  // the start of the one error line; empty: none
    std::vector<std::string> sent;
  };
  // The case setups: nothing, online, ringing, or a connected call with the dial's commands
  // cleared so that only the command's own ones show.
  const auto nothing = [] {};
  const auto online = [this] { app_.state.modemState = kModemOnline; };
  const auto ringing = [this] { Ring(); };
  const auto connected = [this] {
    Connected();
    card_.sent.clear();
  };
  const std::vector<std::string> none;
  const std::vector<std::string> dialled = {"CDMA", "CDV 13800138000"};
  // Each case gives the reply's status, its output, the start of its one error line, and the
  // commands the card received. A refused command sends nothing, except for net-busy, which is
  // refused only after three network queries.
  const Case cases[] = {
      {"call", nothing, "call", {kNumber}, kCommandDone, "Calling 13800138000", "", dialled},
      {"call with +", nothing, "call", {"+8613800138000"}, kCommandDone, "Calling +8613800138000",
       "", {"CDMA", "CDV +8613800138000"}},
      {"call without a number", nothing, "call", {}, kCommandRefused, "",
       "usage: k2760 call NUMBER", none},
      {"call with two", nothing, "call", {kNumber, kNumber}, kCommandRefused, "",
       "usage: k2760 call NUMBER", none},
      {"call letters", nothing, "call", {"1380013800a"}, kCommandRefused, "",
       "Not a phone number: 1380013800a", none},
      {"call only *#", nothing, "call", {"*#"}, kCommandRefused, "", "Not a phone number: *#",
       none},
      {"call 30 digits", nothing, "call", {"123456789012345678901234567890"}, kCommandRefused, "",
       "Not a phone number", none},
      {"call online", online, "call", {kNumber}, kCommandRefused, "",
       "Please disconnect to the internet first!", none},
      {"call not ready", [this] { app_.state.modemState = kModemNoCard; }, "call",
       {kNumber}, kCommandRefused, "", "The card is not ready.", none},
      {"call in a call", connected, "call", {"10086"}, kCommandRefused, "",
       "A call is in progress.", none},
      {"call while ringing", ringing, "call", {"10086"}, kCommandRefused, "",
       "A call is in progress.", none},
      {"call, no network", [this] { card_.services = {0, 0, 0}; }, "call",
       {kNumber}, kCommandRefused, "", "Net busy,try again after 5 sec.", {"CDMA", "CDMA", "CDMA"}},
      {"call, card refuses", [this] { card_.dialResult = K2760_CARD_ERROR; },
       "call", {kNumber}, kCommandFailed, "", "The card did not dial the number.", dialled},
      {"answer", ringing, "answer", {}, kCommandDone, "Answered", "", {"QCCAV"}},
      {"answer with an argument", ringing, "answer", {"now"}, kCommandRefused, "",
       "usage: k2760 answer", none},
      {"answer, nothing rings", nothing, "answer", {}, kCommandRefused, "", "No call is ringing.",
       none},
      {"answer in a call", connected, "answer", {}, kCommandRefused, "", "No call is ringing.",
       none},
      {"answer online", online, "answer", {}, kCommandRefused, "",
       "Please disconnect to the internet first!", none},
      {"answer, card refuses", [this] {
         Ring();
         card_.answerResult = K2760_CARD_ERROR;
       },
       "answer", {}, kCommandFailed, "", "The call could not be answered.", {"QCCAV"}},
      {"hangup ringing", ringing, "hangup", {}, kCommandDone, "Call rejected", "", {"CHV"}},
      {"hangup connected", connected, "hangup", {}, kCommandDone, "Call ended", "", {"CHV"}},
      {"hangup dialled", [this] {
         controller_.Dial(kNumber);
         card_.sent.clear();
       },
       "hangup", {}, kCommandDone, "Call ended", "", {"CHV"}},
      {"hangup, no call", nothing, "hangup", {}, kCommandRefused, "", "No call to hang up.", none},
      {"hangup online", online, "hangup", {}, kCommandRefused, "",
       "Please disconnect to the internet first!", none},
      {"hangup, card refuses", [this] {
         Connected();
         card_.sent.clear();
         card_.hangUpResult = K2760_CARD_ERROR;
       },
       "hangup", {}, kCommandFailed, "", "The card did not end the call.", {"CHV"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh card clears results and logs. The ready state lets the CALL_ENDED below end any call
    // left from the previous case.
    card_ = ScriptedCard{};
    app_.state.modemState = kModemReady;
    // Ends whatever the previous case left on the line.
    Event(K2760_EV_CALL_ENDED);
    // Clears digits left over by a previous case.
    controller_.ClearNumber();
    c.setUp();
    const CommandReply reply = Run(c.command, c.arguments);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.output, c.output);
    if (c.error.isEmpty()) {
      EXPECT_TRUE(reply.errors.isEmpty()) << reply.errors.join('|').toStdString();
    } else {
      ASSERT_EQ(reply.errors.size(), 1);
      // Only the start is compared, e.g. "Not a phone number" for the 30-digit case.
      EXPECT_TRUE(reply.errors[0].startsWith(c.error)) << reply.errors[0].toStdString();
    }
    EXPECT_EQ(card_.sent, c.sent);
  }
  EXPECT_TRUE(app_.prompter.messages.isEmpty()) << "messages became error lines";
}

// Rejecting through the command writes one row with action 3; the CALL_ENDED the scripted card
// posts after CHV adds no second row.
TEST_F(CallCommandsTest, RejectedByCommandIsOneRejectedRow) {
  Ring();
  EXPECT_EQ(Run("hangup").status, kCommandDone);
  EXPECT_EQ(TelLogRows(app_.database),
            (std::vector<Row>{{"24-03-15 09:00:00", kCaller, 3, 0, 0}}));
  EXPECT_EQ(app_.state.modemState, kModemReady);
}

// With language 0, the error line is the Chinese online message.
TEST_F(CallCommandsTest, ErrorLinesFollowTheLanguage) {
  app_.settings.language = 0;
  app_.state.modemState = kModemOnline;
  const CommandReply reply = Run("call", {kNumber});
  EXPECT_EQ(reply.errors, QStringList{"请先断开网络连接!"});
}

// ---------------------------------------------------------------------------------------------
// Against the simulated card, through the real library, its reader thread and the card thread.

class SimulatedCallTest : public ::testing::Test {
 protected:
  // Order matters. Start exports K2760_SYSROOT before the port is opened through the real library,
  // waiting up to 5000 ms for answers. Register must return 1 before events are routed, and seen_
  // records each code the bridge emits.
  void SetUp() override {
    ASSERT_TRUE(sim_.Start());
    ASSERT_TRUE(sim_.OpenPort(library_, 5000));
    ASSERT_TRUE(app_.OpenDatabase());
    app_.settings.language = 1;
    app_.state.modemState = kModemReady;
    ASSERT_EQ(bridge_.Register(library_), 1);
    QObject::connect(&bridge_, &CardEventBridge::cardEvent,
                     [this](int code, qintptr) { seen_.push_back(code); });
    dispatch_.Attach(bridge_);
    RouteCallEvents(dispatch_, controller_);
  }
  // The card queue stops first, so no command runs while the event bridge is unregistered and the
  // port is closed.
  void TearDown() override {
    app_.queue.Stop();
    bridge_.Unregister();
    library_.ClosePort();
  }

  void Control(const std::string& line) {
    // rfind at position 0 is a prefix test: the simulator's answer must start with "OK".
    ASSERT_EQ(sim_.Control(line).rfind("OK", 0), 0u) << line;
  }
  bool Seen(int code) const { return std::find(seen_.begin(), seen_.end(), code) != seen_.end(); }
  // The simulated card's call object: {"state":"alerting","outgoing":true,"number":"...",...}.
  std::string SimCall() {
    const std::string state = sim_.Control("state");
    const std::size_t at = state.find("\"call\":{");
    if (at == std::string::npos) return {};
    // at + 7 is the object's '{', and the length reaches the first '}' after it, inclusive. E.g.
    // with at 10 and that '}' at 40, it takes 24 characters, positions 17 through 40. A nested
    // object would cut the text short.
    return state.substr(at + 7, state.find('}', at) - at - 6);
  }
  bool SimCallIs(const std::string& phase) {
    // A prefix check on the object's first field.
    return SimCall().rfind("{\"state\":\"" + phase + "\"", 0) == 0;
  }

  testing::ScopedTimeZone zone_{"UTC"};
  testing::SimulatedCardRoot sim_;
  // A reference to the program's library; the port, the queue and the bridge all use this one
  // object.
  const CardLibrary& library_ = ProgramCardLibrary();
  // ThreadCardQueue runs card commands on the card thread, so results arrive through the event
  // loop that SpinUntil drives.
  testing::BasicLogicContext<ThreadCardQueue> app_{
      library_, testing::ScriptedPrompter::Unscripted::kFail};
  testing::RecordingDispatchHost host_;
  EventDispatch dispatch_{app_.context, host_};
  CardEventBridge bridge_;
  CallController controller_{app_.context};
  std::vector<int> seen_;
};

// The card clock is never set in this fixture, so the row is dated by the manual PC clock,
// 10:00:00, and 3000 ms of manual time make the 3 seconds.
TEST_F(SimulatedCallTest, DialledCallAnsweredAndEndedByTheFarEndIsOneRow) {
  std::optional<CallOutcome> dialled;
  controller_.Dial(QString::fromLatin1(kNumber), [&](const CallOutcome& o) { dialled = o; });
  ASSERT_TRUE(SpinUntil([&] { return dialled.has_value(); }));
  ASSERT_EQ(dialled->kind, CallOutcome::Kind::kDone) << dialled->message.toStdString();
  EXPECT_EQ(app_.state.modemState, kModemInCall);
  EXPECT_NE(SimCall().find("\"number\":\"13800138000\""), std::string::npos) << SimCall();
  ASSERT_TRUE(SpinUntil([&] { return Seen(K2760_EV_REMOTE_ALERTING); }));
  EXPECT_EQ(controller_.Label(), QStringLiteral("Calling..."));

  // The simulator's far end answers the call.
  Control("answer");
  ASSERT_TRUE(SpinUntil([&] { return controller_.CurrentPhase() == Phase::kConversation; }));
  app_.clock.Advance(3000);
  EXPECT_EQ(controller_.Label(), QStringLiteral("00:00:03"));

  // The far end hangs up; the row appears once the end event has passed through the bridge.
  Control("hangup");
  ASSERT_TRUE(SpinUntil([&] { return !TelLogRows(app_.database).empty(); }));
  EXPECT_EQ(TelLogRows(app_.database),
            (std::vector<Row>{{"24-03-15 10:00:00", kNumber, 1, 0, 3}}));
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kIdle);
  EXPECT_EQ(app_.state.modemState, kModemReady);
}

// An incoming ring answered here and ended by the far end after 2 s of manual time, giving action
// 2 and 2 seconds.
TEST_F(SimulatedCallTest, RingAnsweredThenEndedByTheFarEndIsOneRow) {
  Control(std::string("ring ") + kCaller);
  ASSERT_TRUE(SpinUntil([&] { return controller_.CurrentPhase() == Phase::kRinging; }));
  EXPECT_EQ(controller_.Caller(), QString::fromLatin1(kCaller));
  std::optional<CallOutcome> answered;
  controller_.Answer([&](const CallOutcome& o) { answered = o; });
  ASSERT_TRUE(SpinUntil([&] { return answered.has_value(); }));
  ASSERT_EQ(answered->kind, CallOutcome::Kind::kDone);
  EXPECT_TRUE(SimCallIs("connected"));
  app_.clock.Advance(2000);
  Control("hangup");
  ASSERT_TRUE(SpinUntil([&] { return !TelLogRows(app_.database).empty(); }));
  EXPECT_EQ(TelLogRows(app_.database), (std::vector<Row>{{"24-03-15 10:00:00", kCaller, 2, 0, 2}}));
  EXPECT_EQ(app_.state.modemState, kModemReady);
}

// The library reports every hang-up of ours as an ended call too: still one row, a rejected one.
TEST_F(SimulatedCallTest, RejectedRingIsOneRejectedRow) {
  Control(std::string("ring ") + kCaller);
  ASSERT_TRUE(SpinUntil([&] { return controller_.CurrentPhase() == Phase::kRinging; }));
  std::optional<CallOutcome> rejected;
  controller_.HangUp([&](const CallOutcome& o) { rejected = o; });
  // Waits for both the outcome and the library's CALL_ENDED, so the check below sees that the
  // event added no second row.
  ASSERT_TRUE(SpinUntil([&] { return rejected.has_value() && Seen(K2760_EV_CALL_ENDED); }));
  EXPECT_EQ(rejected->kind, CallOutcome::Kind::kDone);
  EXPECT_TRUE(SimCallIs("idle"));
  EXPECT_EQ(TelLogRows(app_.database), (std::vector<Row>{{"24-03-15 10:00:00", kCaller, 3, 0, 0}}));
}

// A ring with no number is a hidden caller; the simulator's hangup before any answer makes the
// call missed.
TEST_F(SimulatedCallTest, RingTheCallerGivesUpOnIsMissed) {
  Control("ring");
  ASSERT_TRUE(SpinUntil([&] { return controller_.CurrentPhase() == Phase::kRinging; }));
  Control("hangup");
  ASSERT_TRUE(SpinUntil([&] { return !TelLogRows(app_.database).empty(); }));
  EXPECT_EQ(TelLogRows(app_.database),
            (std::vector<Row>{{"24-03-15 10:00:00", "Unknown Call", 2, 201, 0}}));
  EXPECT_EQ(controller_.CurrentPhase(), Phase::kIdle);
}

}  // namespace
}  // namespace k2760
