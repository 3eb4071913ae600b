// Messages: the Inbox's first screen over 100,000 SmsLog rows and 1,000 contacts (target: one
// frame, 16 ms), the unread recount over the same table, a new message from the card's
// notification to its stored row and announcement (target: 200 ms), and a send's time against
// its own pauses plus the wire time at 115,200 bit/s (target: within 1.05 times).
#include <benchmark/benchmark.h>

#include "bench_paced_card.h"

#include <k2760sim/simulated_card.h>

#include "contacts/number_lookup.h"
#include "core/app_context.h"
#include "core/card_event_bridge.h"
#include "core/card_library.h"
#include "core/card_queue.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/event_dispatch.h"
#include "core/manual_clock.h"
#include "core/prompter.h"
#include "messages/mailbox.h"
#include "messages/mailbox_model.h"
#include "messages/message_receiver.h"
#include "messages/send_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <string>

namespace {

using namespace k2760;
using namespace k2760::bench;

constexpr int kMessages = 100'000;
constexpr int kContacts = 1'000;
constexpr int kBitsPerByte = 10;  // start, eight data bits, stop

// A database of 100,000 messages, half received, and 1,000 PC contacts, built once.
struct FilledDatabase {
  QTemporaryDir dir;
  Database database;
  bool ok = false;

  FilledDatabase() {
    if (database.Open(dir.filePath(QStringLiteral("k2760.db"))) != 0) return;
    database.Execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kContacts; ++i) {
      database.Execute(QStringLiteral("INSERT INTO Wab (iSqn, cName, cMobiTel) VALUES (?, ?, ?)"),
                       {i + 1, QStringLiteral("Contact %1").arg(i),
                        QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'))});
    }
    for (int i = 0; i < kMessages; ++i) {
      const QString date = QDateTime::fromSecsSinceEpoch(1'700'000'000 + i * 60)
                               .toString(QStringLiteral("yy-MM-dd HH:mm:ss"));
      database.Execute(
          QStringLiteral(
              "INSERT INTO SmsLog (dtDate,cTel,iAction,iType,iOperateType,iStatus,iErrCode,"
              "cContent) VALUES (?,?,?,0,?,?,0,?)"),
          {date, QStringLiteral("1380000%1").arg(i % 2000, 4, 10, QLatin1Char('0')), i % 2,
           i % 2 == 0 ? (i % 7 == 0 ? 2 : 1) : 0, i % 2 == 0 ? 0 : 1,
           QStringLiteral("message number %1, 短信内容").arg(i)});
    }
    ok = database.Execute(QStringLiteral("COMMIT")) == 0;
  }
};

FilledDatabase& Filled() {
  static FilledDatabase filled;
  return filled;
}

// The Inbox as its page opens: the names (PC contacts queried now; the UIM copy is not asked
// here) and the first page of rows, newest first.
void BM_InboxFirstScreen(benchmark::State& state) {
  FilledDatabase& filled = Filled();
  if (!filled.ok) return state.SkipWithError("database not filled");
  CardLibrary card;
  AppSettings settings;
  RunFacts facts;
  AppState appState;
  appState.modemState = kModemOnline;  // the card is not asked for its phonebook here
  ManualClock clock;
  SilentPrompter prompter;
  SyncCardQueue queue(card);
  AppContext context{settings, facts, appState, filled.database, card, queue, clock, prompter};
  NumberLookup names(context);
  const Mailbox mailbox(filled.database);
  for (auto _ : state) {
    MailboxModel model(mailbox, MailboxKind::kInbox, names.NameTable(), true);
    model.Load();
    benchmark::DoNotOptimize(model.data(model.index(0, MailboxModel::kPartyColumn)));
  }
}
BENCHMARK(BM_InboxFirstScreen)->Unit(benchmark::kMillisecond);

// Scrolling far down: a page fetched after 500 pages costs what the first does.
void BM_InboxPageFarDown(benchmark::State& state) {
  FilledDatabase& filled = Filled();
  if (!filled.ok) return state.SkipWithError("database not filled");
  const Mailbox mailbox(filled.database);
  std::optional<MailboxKey> after;
  for (int page = 0; page < 400; ++page) {
    const auto rows = mailbox.Read(MailboxKind::kInbox, after, MailboxModel::kPageRows);
    after = MailboxKey{rows.back().date, rows.back().id};
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(mailbox.Read(MailboxKind::kInbox, after, MailboxModel::kPageRows));
}
BENCHMARK(BM_InboxPageFarDown)->Unit(benchmark::kMillisecond);

void BM_UnreadRecount(benchmark::State& state) {
  FilledDatabase& filled = Filled();
  if (!filled.ok) return state.SkipWithError("database not filled");
  const Mailbox mailbox(filled.database);
  for (auto _ : state) benchmark::DoNotOptimize(mailbox.UnreadCount());
}
BENCHMARK(BM_UnreadRecount)->Unit(benchmark::kMillisecond);

// The simulated card at 115,200 bit/s reports a message; the library reads it on its reader
// thread, the event reaches the GUI thread, the card thread reads the message, and its row is
// stored and announced.
void BM_NewMessageStoredAndAnnounced(benchmark::State& state) {
  PacedProgram program;
  if (!program.card.Ok()) return state.SkipWithError("card not opened");
  program.Listen();
  MessageReceiver receiver(program.context);
  program.dispatch.Route(K2760_EV_MESSAGE_STORED,
                 [&](qintptr slot) { receiver.OnMessageStored(static_cast<int>(slot)); });

  double worstMs = 0;
  int stored = 0;
  QElapsedTimer sinceSms;
  QObject::connect(&receiver, &MessageReceiver::messageStored, [&] {
    worstMs = std::max(worstMs, static_cast<double>(sinceSms.nsecsElapsed()) / 1e6);
    ++stored;
  });
  for (auto _ : state) {
    const int before = stored;
    sinceSms.start();
    program.card.Control("sms 13800138000 See you at 8, at the \"gate\" 明天见");
    if (!SpinUntil([&] { return stored > before; })) return state.SkipWithError("not stored");
    state.PauseTiming();
    // The card copy is deleted before the next message comes.
    SpinUntil([&] {
      return program.card.Control("state").find("\"received\":[]") != std::string::npos;
    });
    state.ResumeTiming();
  }
  state.counters["max_ms"] = worstMs;
}
BENCHMARK(BM_NewMessageStoredAndAnnounced)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Bytes on the wire for one part: the command and the card's "OK" answer (echo off).
int PartWireBytes(const std::string& number, int textBytes) {
  const int command =
      static_cast<int>(std::string("AT$HTTXSM=\"\",\"\",\"\"\r").size() + number.size()) +
      textBytes;
  const int answer = static_cast<int>(std::string("\r\nOK\r\n").size());
  return command + answer;
}

// Two recipients, a two-part text: the engine's time against its 2 x 4 s of pauses plus the
// bytes of the network checks and the four parts at 115,200 bit/s.
void BM_SendAgainstPausesAndWire(benchmark::State& state) {
  PacedProgram program;
  if (!program.card.Ok()) return state.SkipWithError("card not opened");
  SendEngine engine(program.context);
  const QString text = QString(141, QLatin1Char('a'));
  const std::string numbers[] = {"13800138000", "13900139000"};
  int wireBytes = 0;
  for (const std::string& number : numbers)
    wireBytes += PartWireBytes(number, 140) + PartWireBytes(number, 1);
  wireBytes += static_cast<int>(std::string("AT$HTPING\r\r\n$HTPING:2\r\n\r\nOK\r\n").size());
  const double ownSeconds =
      2.0 * kRecipientPauseMs / 1000.0 + wireBytes * kBitsPerByte / static_cast<double>(kWireBaud);
  double ratio = 0;
  for (auto _ : state) {
    std::optional<SendOutcome> outcome;
    QElapsedTimer took;
    took.start();
    engine.Send(text, QString::fromStdString(numbers[0] + "\n" + numbers[1]),
                [&](const SendOutcome& done) { outcome = done; });
    if (!SpinUntil([&] { return outcome.has_value(); }))
      return state.SkipWithError("send did not end");
    if (outcome->kind != SendOutcome::Kind::kSent) return state.SkipWithError("send failed");
    ratio = std::max(ratio, static_cast<double>(took.nsecsElapsed()) / 1e9 / ownSeconds);
  }
  state.counters["own_s"] = ownSeconds;
  state.counters["ratio"] = ratio;
}
BENCHMARK(BM_SendAgainstPausesAndWire)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return k2760::bench::RunBenchmarksWithEventLoop(argc, argv); }
