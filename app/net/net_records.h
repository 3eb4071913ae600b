// The network records page's reads and writes over NetLog: the shown connections of a range of
// days, read a page at a time (a list of 100,000 records shows its first screen at once), the
// latest connection and the sums of all shown ones, hiding records by id and erasing them all.
// Figures are 64-bit: a connection, and surely a sum, passes 4.29 GB.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace k2760 {

class Database;

struct NetFigures {
  std::int64_t seconds = 0;  // cTime
  std::uint64_t receivedBytes = 0;  // cRecv
  std::uint64_t sentBytes = 0;      // cSend
};

struct NetRecordRow {
  std::int64_t id = 0;
  QString begin;  // dtDate text, the connection's start
  NetFigures figures;
};

// Which connections: from the first moment of `from` to the end of `to` (both days listed).
struct NetRecordFilter {
  QDate from;
  QDate to;
};

// The sums over every shown record, oldest first.
struct NetTotals {
  std::int64_t records = 0;
  QString firstDay;  // "yy-MM-dd" of the oldest record's start, by id
  QString lastDay;   // and of the newest one's
  NetFigures figures;
};

class NetRecords {
 public:
  explicit NetRecords(Database& database) : database_(database) {}

  // Up to `limit` shown records from `offset` on, newest first. Empty on a failed query.
  std::vector<NetRecordRow> Read(const NetRecordFilter& filter, int offset, int limit) const;
  // The shown record written last; none when there is none or the query failed.
  std::optional<NetRecordRow> Latest() const;
  // The sums of the shown records (records 0 when there are none); none on a failed query.
  std::optional<NetTotals> Totals() const;
  // Hides the records with these ids, each by its own id, so a record that started in the same
  // second stays. They still count in the month's usage. Returns the ids the statement ran for.
  std::vector<std::int64_t> Hide(const std::vector<std::int64_t>& ids) const;
  // Deletes every connection record and every stored sum. True when both statements ran.
  bool EraseAll() const;

 private:
  Database& database_;
};

}  // namespace k2760
