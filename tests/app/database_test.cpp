/*
 * Exercises the Database wrapper over SQLite on files in a fresh temporary folder: schema creation
 * and version marks, refusal of files that are not the program's, bound values, one statement per
 * call, dates kept as text, Recordset access, and the permission bits of the database and its WAL
 * companions. Most tests open db_ on Path(), while RawSql and a second raw sqlite3 connection
 * change the file behind Database's back to build odd starting states. The tests expect Open to
 * return 0 on success and a negative value on failure, Execute to return 0 or -1, and Query to
 * return a null pointer when it fails.
 */
#include "core/database.h"
#include "net/connection_records.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

namespace k2760 {
namespace {

using testing::ModeOf;

// The first entry adds nothing to the path, so loops visit the database file and then its two WAL
// companions.
const char* const kDatabaseSuffixes[] = {"", "-wal", "-shm"};

class DatabaseTest : public ::testing::Test {
 protected:
  QString Path() const { return dir_.filePath(QStringLiteral("k2760.db")); }
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Runs raw SQL on a file outside the Database class (to prepare odd files).
  void RawSql(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  QTemporaryDir dir_;
  Database db_;
};

// Returns the first column of the first row, or a null QVariant when the query fails or finds no
// rows, so toInt() then gives 0.
QVariant Scalar(Database& db, const QString& sql, const QVariantList& values = {}) {
  std::unique_ptr<Recordset> rows = db.Query(sql, values);
  if (!rows || rows->IsEof()) return {};
  return rows->GetValue(0);
}

TEST_F(DatabaseTest, NewFileGetsTheSchemaInWalMode) {
  ASSERT_EQ(db_.Open(Path()), 0);
  for (const char* table : {"Wab", "SmsLog", "DrafSmsLog", "TelLog", "NetLog", "NetSum", "tLast5"}) {
    EXPECT_EQ(Scalar(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?",
                     {QString::fromLatin1(table)})
                  .toInt(),
              1)
        << table;
  }
  // A new file is marked with the current schema version.
  EXPECT_EQ(Scalar(db_, "PRAGMA user_version").toInt(), Database::kSchemaVersion);
  EXPECT_EQ(Scalar(db_, "PRAGMA journal_mode").toString(), QStringLiteral("wal"));
  db_.Close();
  // Opening again finds everything in place.
  EXPECT_EQ(db_.Open(Path()), 0);
}

TEST_F(DatabaseTest, FilesThatAreNotTheProgramsDatabaseFailToOpen) {
  {
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not an SQLite file at all.
    file.write(QByteArray(4096, 'x'));
  }
  EXPECT_LT(db_.Open(Path()), 0);
  EXPECT_FALSE(db_.IsOpen());

  QFile::remove(Path());
  {
    QFile empty(Path());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  }
  // An empty file opens as an SQLite database but has none of the tables.
  EXPECT_LT(db_.Open(Path()), 0) << "an empty file lacks the tables";

  QFile::remove(Path());
  RawSql("CREATE TABLE Other (x INTEGER);");
  EXPECT_LT(db_.Open(Path()), 0) << "a database without the program's tables";

  // Open does not create a missing folder.
  EXPECT_LT(db_.Open(dir_.filePath(QStringLiteral("missing-dir/k2760.db"))), 0);
}

TEST_F(DatabaseTest, NewerSchemaIsRefusedAndUnmarkedCompleteFileIsAdopted) {
  ASSERT_EQ(db_.Open(Path()), 0);
  db_.Close();
  // The test takes 99 to be above kSchemaVersion.
  RawSql("PRAGMA user_version=99;");
  EXPECT_LT(db_.Open(Path()), 0);

  // A file that has all tables but no version mark (made by hand) is taken and marked.
  RawSql("PRAGMA user_version=0; DROP INDEX SmsLog_box;");
  // The unmarked file is adopted: it gets the version mark and the dropped SmsLog_box index back.
  ASSERT_EQ(db_.Open(Path()), 0);
  EXPECT_EQ(Scalar(db_, "PRAGMA user_version").toInt(), Database::kSchemaVersion);
  EXPECT_EQ(Scalar(db_, "SELECT count(*) FROM sqlite_master WHERE name='SmsLog_box'").toInt(), 1);
}

TEST_F(DatabaseTest, BoundTextIsStoredAsGiven) {
  ASSERT_EQ(db_.Open(Path()), 0);
  const QString hostile = QStringLiteral("it's'); DROP TABLE SmsLog; --");
  ASSERT_EQ(db_.Execute("INSERT INTO SmsLog (dtDate,cTel,iAction,cContent) VALUES (?,?,?,?)",
                        {QStringLiteral("24-03-15 10:00:00"), QStringLiteral("O'Brien"), 0, hostile}),
            0);
  std::unique_ptr<Recordset> rows = db_.Query("SELECT cTel,cContent,iAction FROM SmsLog");
  ASSERT_TRUE(rows);
  ASSERT_FALSE(rows->IsEof());
  // GetRow(3) returns the first three columns as strings, the integer 0 as "0", and the hostile
  // text and apostrophe come back exactly as bound.
  EXPECT_EQ(rows->GetRow(3), (QStringList{"O'Brien", hostile, "0"}));
  rows->MoveNext();
  EXPECT_TRUE(rows->IsEof());
}

TEST_F(DatabaseTest, StatementsMustMatchTheirValues) {
  ASSERT_EQ(db_.Open(Path()), 0);
  // Two placeholders but one value.
  EXPECT_EQ(db_.Execute("INSERT INTO tLast5 (cTelNo,dtDate) VALUES (?,?)", {QStringLiteral("1")}), -1);
  // Two statements in one call are refused as a whole, so Wab is still there afterwards.
  EXPECT_EQ(db_.Execute("DELETE FROM tLast5; DROP TABLE Wab"), -1);
  EXPECT_EQ(db_.Execute("SELEKT nonsense"), -1);
  EXPECT_FALSE(db_.Query("SELECT * FROM NoSuchTable"));
  // A failed Query leaves its reason in LastError.
  EXPECT_FALSE(db_.LastError().isEmpty());
  EXPECT_EQ(Scalar(db_, "SELECT count(*) FROM sqlite_master WHERE name='Wab'").toInt(), 1);
}

TEST_F(DatabaseTest, DateTextsOrderChronologically) {
  ASSERT_EQ(db_.Open(Path()), 0);
  for (const char* date : {"24-03-15 10:00:00", "05-12-05 19:08:07", "24-11-02 08:00:00",
                           "24-03-15 09:59:59", "23-12-31 23:59:59"}) {
    // Dates are stored as "YY-MM-DD hh:mm:ss" text and compared as strings.
    ASSERT_EQ(db_.Execute("INSERT INTO TelLog (dtDate,cTel,iAction,iErrCode,iTime) VALUES (?,?,1,0,0)",
                          {QString::fromLatin1(date), QStringLiteral("1")}),
              0);
  }
  // The range keeps three rows: "05-12-05" sorts before the lower bound, and "24-11-02 08:00:00"
  // sorts after the upper bound "24-11-02 00:00:00".
  std::unique_ptr<Recordset> rows = db_.Query(
      "SELECT dtDate FROM TelLog WHERE dtDate>=? AND dtDate<=? ORDER BY dtDate DESC",
      {QStringLiteral("23-12-31 00:00:00"), QStringLiteral("24-11-02 00:00:00")});
  QStringList dates;
  for (; rows && !rows->IsEof(); rows->MoveNext()) dates << rows->GetRow(1).first();
  EXPECT_EQ(dates, (QStringList{"24-03-15 10:00:00", "24-03-15 09:59:59", "23-12-31 23:59:59"}));
}

TEST_F(DatabaseTest, ConnectionCountersWrittenAsTextSumAsNumbers) {
  ASSERT_EQ(db_.Open(Path()), 0);
  ASSERT_EQ(db_.Execute("INSERT INTO NetLog (dtDate,cTime,cRecv,cSend,bDel) VALUES (?,?,?,?,0)",
                        {QStringLiteral("24-03-01 10:00:00"), QStringLiteral("60"),
                         QStringLiteral("1500000"), QStringLiteral("250")}),
            0);
  ASSERT_EQ(db_.Execute("INSERT INTO NetLog (dtDate,cTime,cRecv,cSend,bDel) VALUES (?,?,?,?,1)",
                        {QStringLiteral("24-03-02 10:00:00"), QStringLiteral("9"),
                         QStringLiteral("500000"), QStringLiteral("50")}),
            0);
  std::unique_ptr<Recordset> sums =
      db_.Query("SELECT Sum(cTime), Sum(cRecv), Sum(cSend), typeof(Sum(cRecv)) FROM NetLog");
  ASSERT_TRUE(sums);
  EXPECT_EQ(sums->GetRow(4), (QStringList{"69", "2000000", "300", "integer"}));
}

TEST_F(DatabaseTest, LastInsertIdIsTheRowJustWritten) {
  ASSERT_EQ(db_.Open(Path()), 0);
  for (int hidden : {0, 0, 1}) {
    db_.Execute("INSERT INTO NetLog (dtDate,cTime,cRecv,cSend,bDel) VALUES ('24-01-01 00:00:00',0,0,0,?)",
                {hidden});
  }
  // The three rows of the fresh table are numbered 1 to 3, whatever their bDel.
  EXPECT_EQ(db_.LastInsertId(), 3);
}

TEST_F(DatabaseTest, RecordsetReadsTypedValuesAndNulls) {
  ASSERT_EQ(db_.Open(Path()), 0);
  // A null QVariant binds as SQL NULL.
  std::unique_ptr<Recordset> row = db_.Query("SELECT 42, 1.5, 'text', NULL, ?", {QVariant()});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->ColumnCount(), 5);
  EXPECT_EQ(row->GetValue(0).toLongLong(), 42);
  EXPECT_DOUBLE_EQ(row->GetValue(1).toDouble(), 1.5);
  EXPECT_EQ(row->GetValue(2).toString(), QStringLiteral("text"));
  EXPECT_TRUE(row->GetValue(3).isNull());
  // A column past the end reads as null.
  EXPECT_TRUE(row->GetValue(9).isNull());
  // GetRow pads to the asked count, with empty strings for the NULLs and for missing columns.
  EXPECT_EQ(row->GetRow(6), (QStringList{"42", "1.5", "text", "", "", ""}));
  db_.CloseQuery(std::move(row));
}

TEST_F(DatabaseTest, NewFilesAreTheOwnersOnlyWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}}) {
    SCOPED_TRACE(::testing::Message() << "umask " << std::oct << mask);
    // arg prints the mask in decimal, so 022 gives the folder "umask18".
    const QString path = dir_.filePath(QStringLiteral("umask%1/k2760.db").arg(mask));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    Database db;
    const mode_t oldMask = ::umask(mask);
    const int opened = db.Open(path);
    // The insert makes the -wal and -shm files exist while db is open.
    const int inserted =
        db.Execute("INSERT INTO tLast5 (cTelNo,dtDate) VALUES (?,?)",
                   {QStringLiteral("13800138000"), QStringLiteral("24-03-15 10:00:00")});
    ::umask(oldMask);
    ASSERT_EQ(opened, 0);
    ASSERT_EQ(inserted, 0);
    // In WAL mode the -wal and -shm files are there while the database is open.
    for (const char* suffix : kDatabaseSuffixes) {
      EXPECT_EQ(ModeOf(path + QLatin1String(suffix)), 0600) << "k2760.db" << suffix;
    }
  }
}

TEST_F(DatabaseTest, FilesOfAnOlderVersionOpenToOthersAreMadePrivate) {
  ASSERT_EQ(db_.Open(Path()), 0);
  db_.Close();
  // Another connection keeps the -wal and -shm files in place, as a crashed run leaves them.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Path().toUtf8().constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "INSERT INTO tLast5 (cTelNo) VALUES ('1')", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  for (const char* suffix : kDatabaseSuffixes) {
    // All three files are opened to group and others before Open runs.
    ASSERT_EQ(::chmod(QFile::encodeName(Path() + QLatin1String(suffix)).constData(), 0644), 0)
        << suffix;
  }

  ::testing::internal::CaptureStderr();
  const int opened = db_.Open(Path());
  const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
  // other stays open until after Open, so the companion files exist while it fixes them.
  sqlite3_close(other);
  ASSERT_EQ(opened, 0);
  for (const char* suffix : kDatabaseSuffixes) {
    const QString file = Path() + QLatin1String(suffix);
    EXPECT_EQ(ModeOf(file), 0600) << "k2760.db" << suffix;
    EXPECT_TRUE(errors.contains(file + QStringLiteral(" was open to other users (mode 0644)")))
        << errors.toStdString();
  }
  // One warning line per file, three in all.
  EXPECT_EQ(errors.count(QLatin1Char('\n')), 3) << errors.toStdString();
}

TEST_F(DatabaseTest, FirstOpenThatFailsLeavesNothingToBlockTheNext) {
  // SQLite cannot make its write-ahead log where a folder has the name.
  const QString wal = Path() + QStringLiteral("-wal");
  // A folder where the -wal file has to go makes the first open fail.
  ASSERT_TRUE(QDir().mkdir(wal));
  EXPECT_LT(db_.Open(Path()), 0);
  // The failed open must not leave a database file behind.
  EXPECT_FALSE(QFileInfo::exists(Path()));

  ASSERT_TRUE(QDir().rmdir(wal));
  EXPECT_EQ(db_.Open(Path()), 0);
}

}  // namespace
}  // namespace k2760
