#include "core/database.h"

#include "core/work_directory.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace k2760 {
namespace {

// The tables every feature's statements assume.
const char* const kTables[] = {"Wab", "SmsLog", "DrafSmsLog", "TelLog", "NetLog", "NetSum",
                               "tLast5"};

// Schema steps: step N brings a database from version N-1 to N. dtDate holds the
// "yy-MM-dd HH:mm:ss" text, whose text order is its time order, so it is TEXT; the connection
// counters are summed, so they are NUMERIC (quoted decimal text is stored as a number).
struct MigrationStep {
  int version;
  const char* sql;
};

const MigrationStep kMigrations[] = {
    {1,
     "CREATE TABLE IF NOT EXISTS Wab (iSqn INTEGER, cName TEXT, cMobiTel TEXT, cHomeTel TEXT,"
     " cComTel TEXT, cNickName TEXT, cEmail TEXT, cHomeAddr TEXT, cComAddr TEXT, cComName TEXT,"
     " cType TEXT);"
     "CREATE TABLE IF NOT EXISTS SmsLog (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT,"
     " cTel TEXT, iAction INTEGER, iType INTEGER, iOperateType INTEGER, iStatus INTEGER,"
     " iErrCode INTEGER, cContent TEXT);"
     "CREATE TABLE IF NOT EXISTS DrafSmsLog (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT,"
     " iType INTEGER, cContent TEXT);"
     "CREATE TABLE IF NOT EXISTS TelLog (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT,"
     " cTel TEXT, cName TEXT, iAction INTEGER, iErrCode INTEGER, iTime INTEGER);"
     "CREATE TABLE IF NOT EXISTS NetLog (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT,"
     " cTime NUMERIC, cRecv NUMERIC, cSend NUMERIC, bDel INTEGER NOT NULL DEFAULT 0);"
     "CREATE TABLE IF NOT EXISTS NetSum (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT,"
     " cTime NUMERIC, cRecv NUMERIC, cSend NUMERIC);"
     "CREATE TABLE IF NOT EXISTS tLast5 (cTelNo TEXT, dtDate TEXT);"
     // The mailbox lists read every column they show from their index, in date order; call
     // records by kind and date and by date range; messages and the connection records' visible
     // rows by date.
     "CREATE INDEX IF NOT EXISTS SmsLog_box ON SmsLog (iAction, dtDate, iOperateType, iStatus,"
     " iErrCode, cTel, cContent);"
     "CREATE INDEX IF NOT EXISTS SmsLog_date ON SmsLog (dtDate);"
     "CREATE INDEX IF NOT EXISTS DrafSmsLog_date ON DrafSmsLog (dtDate);"
     "CREATE INDEX IF NOT EXISTS TelLog_action_date ON TelLog (iAction, dtDate);"
     "CREATE INDEX IF NOT EXISTS TelLog_date ON TelLog (dtDate);"
     "CREATE INDEX IF NOT EXISTS NetLog_del_date ON NetLog (bDel, dtDate);"
     "CREATE INDEX IF NOT EXISTS NetLog_date ON NetLog (dtDate);"
     "CREATE INDEX IF NOT EXISTS Wab_sqn ON Wab (iSqn);"},
    // Contact keys were once counted by each window, so two adds could share one and a later
    // change or deletion hit both. Every row but the first of a shared key (and a row without
    // one) gets a new key above the largest; then the key is unique.
    {2,
     "CREATE TEMP TABLE WabRekey AS SELECT w.rowid AS r,"
     " (SELECT COALESCE(MAX(iSqn),0) FROM Wab) + ROW_NUMBER() OVER (ORDER BY w.rowid) AS k"
     " FROM Wab w WHERE w.iSqn IS NULL"
     " OR EXISTS (SELECT 1 FROM Wab o WHERE o.iSqn = w.iSqn AND o.rowid < w.rowid);"
     "UPDATE Wab SET iSqn = (SELECT k FROM WabRekey WHERE r = Wab.rowid)"
     " WHERE rowid IN (SELECT r FROM WabRekey);"
     "DROP TABLE WabRekey;"
     "DROP INDEX IF EXISTS Wab_sqn;"
     "CREATE UNIQUE INDEX IF NOT EXISTS Wab_key ON Wab (iSqn);"},
};

bool BindValue(sqlite3_stmt* statement, int index, const QVariant& value) {
  if (value.isNull()) return sqlite3_bind_null(statement, index) == SQLITE_OK;
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      return sqlite3_bind_blob64(statement, index, bytes.constData(),
                                 static_cast<sqlite3_uint64>(bytes.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
      const QByteArray text = value.toString().toUtf8();
      return sqlite3_bind_text64(statement, index, text.constData(),
                                 static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8) == SQLITE_OK;
    }
  }
}

void WriteDiagnostic(const QString& description, const QString& source) {
  std::fprintf(stderr, "Oops - hit an error!\n%s (%s)\n", description.toUtf8().constData(),
               source.toUtf8().constData());
}

// The files SQLite keeps beside the database in WAL mode.
const char* const kCompanionSuffixes[] = {"-wal", "-shm"};

// Creates the empty database file readable by its owner only, whatever the umask, so the
// messages are never open to others, not even for a moment. SQLite creates the -wal and -shm
// files with the mode of the database file. 0 on success, else the errno.
int CreateOwnerOnlyFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
  if (fd < 0) return errno;
  const int result = ::fchmod(fd, kPrivateFileMode) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

// Files of older versions were created 0644: the database and what SQLite left beside it.
void RestrictDatabaseFiles(const QString& path) {
  RestrictToOwner(path, "database file");
  for (const char* suffix : kCompanionSuffixes) {
    RestrictToOwner(path + QLatin1String(suffix), "database file");
  }
}

// A database this start created but could not complete would otherwise be taken for an
// existing file without tables at every later start.
void RemoveDatabaseFiles(const QString& path) {
  QFile::remove(path);
  for (const char* suffix : kCompanionSuffixes) QFile::remove(path + QLatin1String(suffix));
}

}  // namespace

Recordset::Recordset(sqlite3_stmt* statement) : statement_(statement) {}

Recordset::~Recordset() { sqlite3_finalize(statement_); }

void Recordset::MoveNext() {
  if (eof_) return;
  const int rc = sqlite3_step(statement_);
  eof_ = rc != SQLITE_ROW;
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    WriteDiagnostic(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement_))),
                    QString::fromUtf8(sqlite3_sql(statement_)));
  }
}

int Recordset::ColumnCount() const { return sqlite3_column_count(statement_); }

QStringList Recordset::GetRow(int n) const {
  QStringList row;
  if (eof_) return row;
  row.reserve(n);
  const int columns = ColumnCount();
  for (int i = 0; i < n; ++i) {
    if (i >= columns) {
      row << QString();
      continue;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
    const int bytes = sqlite3_column_bytes(statement_, i);
    row << (text != nullptr ? QString::fromUtf8(text, bytes) : QString());
  }
  return row;
}

QVariant Recordset::GetValue(int column) const {
  if (eof_ || column < 0 || column >= ColumnCount()) return {};
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
      return QVariant::fromValue<qint64>(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement_, column);
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      return QString::fromUtf8(text, sqlite3_column_bytes(statement_, column));
    }
    case SQLITE_BLOB: {
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement_, column));
      return QByteArray(blob, sqlite3_column_bytes(statement_, column));
    }
    default:
      return {};
  }
}

Database::~Database() { Close(); }

int Database::Open(const QString& path) {
  Close();
  bool isNewFile = !QFileInfo::exists(path);
  if (isNewFile) {
    if (const int error = CreateOwnerOnlyFile(path); error == EEXIST) {
      isNewFile = false;  // made meanwhile: opened as any existing file
    } else if (error != 0) {
      lastError_ = QString::fromLocal8Bit(std::strerror(error));
      WriteDiagnostic(lastError_, QStringLiteral("create ") + path);
      return -1;
    }
  }
  if (!isNewFile) RestrictDatabaseFiles(path);
  const auto fail = [&](int result) {
    Close();
    if (isNewFile) RemoveDatabaseFiles(path);
    return result;
  };
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    Report(QStringLiteral("open ") + path);
    return fail(-1);
  }
  sqlite3_busy_timeout(db_, 2000);
  // Fails on a file that is not a database, which start-up reports.
  // Record pages read tens of thousands of rows in date order, i.e. in no order of the table:
  // a cache that holds the tables and a memory map keep those reads off the file.
  if (Execute(QStringLiteral("PRAGMA journal_mode=WAL")) != 0 ||
      Execute(QStringLiteral("PRAGMA synchronous=NORMAL")) != 0 ||
      Execute(QStringLiteral("PRAGMA cache_size=-32768")) != 0 ||
      Execute(QStringLiteral("PRAGMA mmap_size=268435456")) != 0) {
    return fail(-2);
  }
  if (CreateOrMigrate(isNewFile) != 0 || !HasAllTables()) return fail(-3);
  return 0;
}

int Database::CreateOrMigrate(bool isNewFile) {
  std::unique_ptr<Recordset> versionRow = Query(QStringLiteral("PRAGMA user_version"));
  if (!versionRow || versionRow->IsEof()) return -1;
  const int version = versionRow->GetValue(0).toInt();
  versionRow.reset();
  if (version > kSchemaVersion) {
    lastError_ = QStringLiteral("database schema %1 is newer than this program's %2")
                     .arg(version)
                     .arg(kSchemaVersion);
    WriteDiagnostic(lastError_, QStringLiteral("Open"));
    return -1;
  }
  // An existing file without our version mark is taken only when it already has the tables.
  if (version == 0 && !isNewFile && !HasAllTables()) {
    lastError_ = QStringLiteral("the database lacks the program's tables");
    WriteDiagnostic(lastError_, QStringLiteral("Open"));
    return -1;
  }
  for (const MigrationStep& step : kMigrations) {
    if (step.version <= version) continue;
    char* error = nullptr;
    const QByteArray sql = QByteArray("BEGIN IMMEDIATE;") + step.sql +
                           QByteArray("PRAGMA user_version=") +
                           QByteArray::number(step.version) + ";COMMIT;";
    if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
      lastError_ = QString::fromUtf8(error != nullptr ? error : "migration failed");
      sqlite3_free(error);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      WriteDiagnostic(lastError_, QStringLiteral("schema step %1").arg(step.version));
      return -1;
    }
  }
  return 0;
}

bool Database::HasAllTables() {
  for (const char* table : kTables) {
    std::unique_ptr<Recordset> row =
        Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"),
              {QString::fromLatin1(table)});
    if (!row || row->IsEof()) return false;
  }
  return true;
}

sqlite3_stmt* Database::Prepare(const QString& sql, const QVariantList& values) {
  if (db_ == nullptr) {
    lastError_ = QStringLiteral("database not open");
    WriteDiagnostic(lastError_, sql);
    return nullptr;
  }
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &statement,
                         &tail) != SQLITE_OK) {
    Report(sql);
    return nullptr;
  }
  // One statement per call: anything after it would be silently skipped.
  if (tail != nullptr && !QByteArray(tail).trimmed().isEmpty()) {
    sqlite3_finalize(statement);
    lastError_ = QStringLiteral("more than one statement");
    WriteDiagnostic(lastError_, sql);
    return nullptr;
  }
  if (statement == nullptr) {
    lastError_ = QStringLiteral("empty statement");
    WriteDiagnostic(lastError_, sql);
    return nullptr;
  }
  if (sqlite3_bind_parameter_count(statement) != values.size()) {
    sqlite3_finalize(statement);
    lastError_ = QStringLiteral("%1 values for %2 parameters")
                     .arg(values.size())
                     .arg(sqlite3_bind_parameter_count(statement));
    WriteDiagnostic(lastError_, sql);
    return nullptr;
  }
  for (int i = 0; i < values.size(); ++i) {
    if (!BindValue(statement, i + 1, values[i])) {
      Report(sql);
      sqlite3_finalize(statement);
      return nullptr;
    }
  }
  return statement;
}

int Database::Execute(const QString& sql, const QVariantList& values) {
  sqlite3_stmt* statement = Prepare(sql, values);
  if (statement == nullptr) return -1;
  int rc;
  do {
    rc = sqlite3_step(statement);
  } while (rc == SQLITE_ROW);
  if (rc != SQLITE_DONE) Report(sql);
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? 0 : -1;
}

std::unique_ptr<Recordset> Database::Query(const QString& sql, const QVariantList& values) {
  sqlite3_stmt* statement = Prepare(sql, values);
  if (statement == nullptr) return nullptr;
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    Report(sql);
    sqlite3_finalize(statement);
    return nullptr;
  }
  std::unique_ptr<Recordset> rows(new Recordset(statement));
  rows->eof_ = rc != SQLITE_ROW;
  return rows;
}

void Database::CloseQuery(std::unique_ptr<Recordset> rows) { rows.reset(); }

void Database::Close() {
  if (db_ == nullptr) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

qint64 Database::LastInsertId() const {
  return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0;
}

qint64 Database::ChangedRows() const { return db_ != nullptr ? sqlite3_changes64(db_) : 0; }

void Database::Report(const QString& what) {
  lastError_ = db_ != nullptr ? QString::fromUtf8(sqlite3_errmsg(db_))
                              : QStringLiteral("database not open");
  WriteDiagnostic(lastError_, what);
}

}  // namespace k2760
