// The connection records (NetLog) the dial-up manager keeps: one row per connection, and the
// sums the usage warnings add to the current connection.
#pragma once

#include <QDate>

#include <cstdint>

namespace k2760 {

class Database;

// One connection's row: inserted when the connection comes up and then updated by its own id
// (never "the newest row", which another record may be by then). A row that went away meanwhile
// (the records were cleared during the connection) is written again with the figures.
class ConnectionRecord {
 public:
  explicit ConnectionRecord(Database& database) : database_(database) {}

  // Inserts the row of a connection that started at `startSeconds` (seconds since 1970). False
  // when it could not be written; Update() then tries again.
  bool Open(std::int64_t startSeconds);
  // Writes the connection's figures so far.
  bool Update(std::int64_t seconds, std::uint64_t receivedBytes, std::uint64_t sentBytes);
  // The connection is over: later updates belong to the next one.
  void Close() { id_ = 0; }
  std::int64_t Id() const { return id_; }

 private:
  bool Insert(std::int64_t seconds, std::uint64_t receivedBytes, std::uint64_t sentBytes);

  Database& database_;
  std::int64_t id_ = 0;
  std::int64_t startSeconds_ = 0;
};

// What the records add to the current connection's figures. 64-bit: months pass 4.29 GB.
struct UsageSums {
  std::int64_t monthSeconds = 0;   // this month's records, shown or hidden
  std::uint64_t monthBytes = 0;
  std::uint64_t totalBytes = 0;    // every shown record
};

// The sums as of `today`: the month is [its first day, the next month's first day).
UsageSums ReadUsageSums(Database& database, const QDate& today);

}  // namespace k2760
