// The call records page's queries over TelLog: the calls of one kind in a range of days, read a
// page at a time (a list of 100,000 records shows its first screen at once), and deleted by id.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

namespace k2760 {

class Database;

// The kinds the page lists, by the codes the call controller writes: received iAction 2 with
// iErrCode 0, dialled iAction 1, missed iAction 2 with an error code. Rejected calls (iAction 3)
// are none of them.
enum class CallKind { Received = 0, Dialled = 1, Missed = 2 };

struct CallRecordRow {
  std::int64_t id = 0;
  QString begin;    // dtDate text
  QString number;   // cTel as stored (empty for a hidden caller)
  QString name;     // cName
  int seconds = 0;  // iTime
};

// Which calls: one kind, from the first moment of `from` to the end of `to` (both days listed).
struct CallRecordFilter {
  CallKind kind = CallKind::Received;
  QDate from;
  QDate to;
};

class CallRecords {
 public:
  explicit CallRecords(Database& database) : database_(database) {}

  // Up to `limit` rows from `offset` on, newest first. Empty on a failed query.
  std::vector<CallRecordRow> Read(const CallRecordFilter& filter, int offset, int limit) const;
  // The `limit` most recent calls of a kind, newest first (the call page's recent lists).
  std::vector<CallRecordRow> Recent(CallKind kind, int limit) const;
  // Deletes every call of a kind. True when the statement ran.
  bool DeleteAll(CallKind kind) const;
  // Deletes the rows with these ids (each by its own id, so two calls of the same second stay
  // apart). Returns the ids that were deleted.
  std::vector<std::int64_t> Delete(const std::vector<std::int64_t>& ids) const;

 private:
  Database& database_;
};

}  // namespace k2760
