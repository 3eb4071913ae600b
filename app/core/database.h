// The program's database: one SQLite file (k2760.db in the working directory) holding contacts,
// messages, drafts, call and connection records. Every statement takes its values as bound
// parameters: write "?" in the SQL and pass the values; user text is never part of the SQL.
// Failures are reported by return value and one diagnostic line on standard error.
//
// Statements are SQLite's: "DELETE FROM T" (not "Delete * from T"), "... LIMIT 10" (not
// "TOP 10"), and a date bound as a value "dtDate < ?" (not "[date]"). Dates are the
// "yy-MM-dd HH:mm:ss" texts of record_log.h, which compare and sort in time order.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace k2760 {

// The rows of one query, positioned on the first row when returned.
class Recordset {
 public:
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // True when there is no current row.
  bool IsEof() const { return eof_; }
  // Moves to the next row (IsEof() turns true after the last one).
  void MoveNext();
  // The current row's first n columns as text (NULL as empty text).
  QStringList GetRow(int n) const;
  // One column of the current row: qint64, double, QString, QByteArray, or a null QVariant.
  QVariant GetValue(int column) const;
  int ColumnCount() const;

 private:
  friend class Database;
  explicit Recordset(sqlite3_stmt* statement);
  sqlite3_stmt* statement_;
  bool eof_ = true;
};

class Database {
 public:
  static constexpr const char* kFileName = "k2760.db";
  // Schema version written to PRAGMA user_version.
  static constexpr int kSchemaVersion = 2;

  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens the file, or creates it with the schema when it does not exist. A file that exists
  // but is not a database, cannot be opened, lacks one of the seven tables or has a newer schema
  // than this program knows fails. Older schemas are migrated. 0 on success, negative otherwise.
  // The file and its -wal and -shm files are its owner's only (0600): a new file is created so,
  // an existing one open to others is set so (one line on standard error). A new file that
  // could not be completed is removed again.
  int Open(const QString& path);
  bool IsOpen() const { return db_ != nullptr; }

  // Runs one statement with its bound values. 0 on success, -1 on failure.
  int Execute(const QString& sql, const QVariantList& values = {});
  // Runs a query; null on failure.
  std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values = {});
  // Frees a recordset returned by Query (dropping the pointer does the same).
  void CloseQuery(std::unique_ptr<Recordset> rows);
  void Close();

  // The automatic id of the last inserted row (0 when none).
  qint64 LastInsertId() const;
  // Rows the last INSERT, UPDATE or DELETE changed.
  qint64 ChangedRows() const;


  // Last SQLite error text (for diagnostics and tests).
  QString LastError() const { return lastError_; }

 private:
  sqlite3_stmt* Prepare(const QString& sql, const QVariantList& values);
  void Report(const QString& what);
  int CreateOrMigrate(bool isNewFile);
  bool HasAllTables();

  sqlite3* db_ = nullptr;
  QString lastError_;
};

}  // namespace k2760
