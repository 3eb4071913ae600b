// The record pages' queries over a large database: 100,000 messages and 100,000 call records
// (filled once). Each query must stay under 50 ms: the "over_target" counter is 1 when the mean
// time per query is above it.
#include <benchmark/benchmark.h>

#include "calls/call_records.h"
#include "calls/call_records_model.h"
#include "core/database.h"
#include "core/record_log.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

// Row count of each table; both are filled in the same loop.
constexpr int kRows = 100'000;
constexpr double kTargetMs = 50.0;

// Messages and calls spread over two years, in random order of insertion.
class FilledDatabase {
 public:
  FilledDatabase() {
    // On failure ready_ stays false and every benchmark skips instead of timing an empty database.
    if (!dir_.isValid() || db_.Open(dir_.filePath(QStringLiteral("k2760.db"))) != 0) return;
    // A fixed seed gives the same rows on every run, so results compare between runs.
    std::mt19937 random(2760);
    // Offsets run up to 63,072,000 s (730 days) from 2023-01-01 UTC, so dates end on 2024-12-31.
    const qint64 start = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    std::uniform_int_distribution<qint64> when(0, 2 * 365 * 86400);
    // k picks the row's kind: in SmsLog, k < 6 (60%) gives iAction 0 and iStatus 0, k < 3 (30%)
    // gives iOperateType 2.
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> seconds(0, 900);
    const QString text = QStringLiteral("See you at the station at six, bring the tickets %1");
    // One transaction around all 200,000 inserts, committed at the end.
    db_.Execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kRows; ++i) {
      const int k = kind(random);
      db_.Execute(QStringLiteral("INSERT INTO SmsLog (dtDate,cTel,iAction,iType,iOperateType,"
                                 "iStatus,iErrCode,cContent) VALUES (?,?,?,0,?,?,0,?)"),
                  {k2760::DateTimeText(start + when(random)),
                   QStringLiteral("1380013%1").arg(i % 5000, 4, 10, QLatin1Char('0')), k < 6 ? 0 : 1,
                   k < 3 ? 2 : 1, k < 6 ? 0 : 1, text.arg(i)});
      // k 0-3 gives action 1 (40%), 4-8 action 2 (50%), 9 action 3 (10%).
      const int action = k < 4 ? 1 : (k < 9 ? 2 : 3);
      // Action 2 with k 7 or 8 gets error 201: 20% of calls, leaving 30% as action 2 without
      // error.
      const int errCode = action == 2 && k >= 7 ? 201 : 0;
      db_.Execute(QStringLiteral("INSERT INTO TelLog (dtDate,cTel,iAction,iErrCode,iTime) "
                                 "VALUES (?,?,?,?,?)"),
                  {k2760::DateTimeText(start + when(random)),
                   QStringLiteral("1390013%1").arg(i % 5000, 4, 10, QLatin1Char('0')), action,
                   errCode, errCode == 0 ? seconds(random) : 0});
    }
    db_.Execute(QStringLiteral("COMMIT"));
    ready_ = true;
  }

  bool ready() const { return ready_; }
  k2760::Database& db() { return db_; }

 private:
  QTemporaryDir dir_;
  k2760::Database db_;
  bool ready_ = false;
};

// Built on first call and shared by every benchmark; each benchmark calls it before its timing
// loop, so the fill is never timed.
FilledDatabase& Filled() {
  static FilledDatabase database;
  return database;
}

// Runs the query and reads every row's first n columns, as a page filling its list does.
int ReadAll(k2760::Database& db, const QString& sql, const QVariantList& values, int columns) {
  std::unique_ptr<k2760::Recordset> rows = db.Query(sql, values);
  int count = 0;
  // A null recordset counts as zero rows rather than failing.
  for (; rows && !rows->IsEof(); rows->MoveNext()) {
    benchmark::DoNotOptimize(rows->GetRow(columns));
    ++count;
  }
  return count;
}

void RunQuery(benchmark::State& state, const QString& sql, const QVariantList& values, int columns) {
  if (!Filled().ready()) return state.SkipWithError("database could not be filled");
  int rows = 0;
  double totalMs = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    // rows keeps the last iteration's count for the counter and the empty check below.
    rows = ReadAll(Filled().db(), sql, values, columns);
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  }
  const double meanMs = totalMs / static_cast<double>(state.iterations());
  state.counters["rows"] = rows;
  state.counters["mean_ms"] = meanMs;
  // Example: a mean of 62.3 ms sets it to 1; 49.9 ms sets 0.
  state.counters["over_target"] = meanMs > kTargetMs ? 1 : 0;
  // A query matching nothing would look fast, so it is reported as an error.
  if (rows == 0) state.SkipWithError("the query found no rows");
}

// The mailbox lists: every received (or sent) message, newest first, all shown columns read.
void BM_InboxByDate(benchmark::State& state) {
  // About 60% of rows have iAction 0, so roughly 60,000 rows are read and sorted.
  RunQuery(state,
           QStringLiteral("SELECT id,cTel,dtDate,iOperateType,cContent FROM SmsLog "
                          "WHERE iAction=0 ORDER BY dtDate DESC"),
           {}, 5);
}
BENCHMARK(BM_InboxByDate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OutboxByDate(benchmark::State& state) {
  RunQuery(state,
           QStringLiteral("SELECT id,cTel,dtDate,iStatus,iErrCode,cContent FROM SmsLog "
                          "WHERE iAction=1 ORDER BY dtDate DESC"),
           {}, 6);
}
BENCHMARK(BM_OutboxByDate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecentCallsByKind(benchmark::State& state) {
  // DenseRange(0, 2) runs this three times: 0 is action 2 without error, 1 is action 1, 2 is
  // action 2 with error, each only the newest ten.
  const int kind = static_cast<int>(state.range(0));
  const QString sql[] = {
      QStringLiteral("SELECT cTel,dtDate,id FROM TelLog WHERE iAction=2 AND iErrCode=0 "
                     "ORDER BY dtDate DESC LIMIT 10"),
      QStringLiteral("SELECT cTel,dtDate,id FROM TelLog WHERE iAction=1 ORDER BY dtDate DESC LIMIT 10"),
      QStringLiteral("SELECT cTel,dtDate,id FROM TelLog WHERE iAction=2 AND iErrCode>0 "
                     "ORDER BY dtDate DESC LIMIT 10"),
  };
  RunQuery(state, sql[kind], {}, 3);
}
BENCHMARK(BM_RecentCallsByKind)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The call records page's date range (one month) and the connection-records style range over
// messages.
void BM_CallRecordsDateRange(benchmark::State& state) {
  // The upper bound is June 1 at its day start, so one month: about 31/730 of the 30% error-free
  // action-2 rows, near 1,270.
  RunQuery(state,
           QStringLiteral("SELECT dtDate,cName,cTel,iTime FROM TelLog WHERE iAction=2 AND "
                          "iErrCode=0 AND dtDate>=? AND dtDate<=?"),
           {k2760::DayStartText(QDate(2024, 5, 1)), k2760::DayStartText(QDate(2024, 6, 1))}, 4);
}
BENCHMARK(BM_CallRecordsDateRange)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MessagesDateRange(benchmark::State& state) {
  // All message kinds in the same month: roughly 4,250 rows.
  RunQuery(state,
           QStringLiteral("SELECT id,cTel,dtDate,cContent FROM SmsLog WHERE dtDate>=? AND "
                          "dtDate<=? ORDER BY dtDate DESC"),
           {k2760::DayStartText(QDate(2024, 5, 1)), k2760::DayStartText(QDate(2024, 6, 1))}, 4);
}
BENCHMARK(BM_MessagesDateRange)->Unit(benchmark::kMillisecond)->UseRealTime();

// The call records page's first screen over two years of calls: the model reads one page.
void BM_CallRecordsFirstScreen(benchmark::State& state) {
  FilledDatabase& filled = Filled();
  if (!filled.ready()) return state.SkipWithError("database not filled");
  const k2760::CallRecords records(filled.db());
  k2760::CallRecordsModel model(records, true);
  // The filter's dates cover the whole two years of rows.
  const k2760::CallRecordFilter everything{k2760::CallKind::Received, QDate(2023, 1, 1),
                                           QDate(2024, 12, 31)};
  for (auto _ : state) {
    // Each iteration runs the search again; rowCount is read right after, so the timing covers
    // what Search loads before it returns.
    model.Search(everything);
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.counters["rows_shown"] = model.rowCount();
}
BENCHMARK(BM_CallRecordsFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
