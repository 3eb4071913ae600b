// A database from before contact keys were unique: the schema step gives every row a key of its
// own, keeps the first row of each shared key as it was, and makes the key unique.
#include "core/database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace k2760 {
namespace {

// Schema 1 as an older program left it, with two windows' adds sharing keys 2 and 5 and a row
// without a key.
constexpr char kOldDatabase[] =
    "CREATE TABLE Wab (iSqn INTEGER, cName TEXT, cMobiTel TEXT, cHomeTel TEXT, cComTel TEXT,"
    " cNickName TEXT, cEmail TEXT, cHomeAddr TEXT, cComAddr TEXT, cComName TEXT, cType TEXT);"
    "CREATE TABLE SmsLog (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT, cTel TEXT,"
    " iAction INTEGER, iType INTEGER, iOperateType INTEGER, iStatus INTEGER, iErrCode INTEGER,"
    " cContent TEXT);"
    "CREATE TABLE DrafSmsLog (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT, iType INTEGER,"
    " cContent TEXT);"
    "CREATE TABLE TelLog (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT, cTel TEXT,"
    " cName TEXT, iAction INTEGER, iErrCode INTEGER, iTime INTEGER);"
    "CREATE TABLE NetLog (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT, cTime NUMERIC,"
    " cRecv NUMERIC, cSend NUMERIC, bDel INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE NetSum (id INTEGER PRIMARY KEY AUTOINCREMENT, dtDate TEXT, cTime NUMERIC,"
    " cRecv NUMERIC, cSend NUMERIC);"
    "CREATE TABLE tLast5 (cTelNo TEXT, dtDate TEXT);"
    "CREATE INDEX Wab_sqn ON Wab (iSqn);"
    "INSERT INTO Wab (iSqn, cName, cMobiTel) VALUES"
    " (1, 'One', '10001'), (2, 'Two', '10002'), (2, 'Two again', '10003'),"
    " (5, 'Five', '10005'), (NULL, 'No key', '10006'), (5, 'Five again', '10007'),"
    " (2, 'Two thrice', '10008');"
    "PRAGMA user_version=1;";

TEST(ContactKeyMigrationTest, SharedKeysAreRenumberedAndTheKeyBecomesUnique) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("k2760.db"));
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, kOldDatabase, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);

  Database database;
  ASSERT_EQ(database.Open(path), 0) << database.LastError().toStdString();
  std::unique_ptr<Recordset> rows =
      database.Query(QStringLiteral("SELECT iSqn, cName FROM Wab ORDER BY rowid"));
  ASSERT_TRUE(rows);
  QStringList seen;
  for (; !rows->IsEof(); rows->MoveNext()) seen << rows->GetRow(2).join(QLatin1Char(':'));
  // The first row of each key keeps it; the others follow the largest key in row order.
  EXPECT_EQ(seen, (QStringList{"1:One", "2:Two", "6:Two again", "5:Five", "7:No key",
                               "8:Five again", "9:Two thrice"}));
  EXPECT_NE(database.Execute(QStringLiteral("INSERT INTO Wab (iSqn, cName) VALUES (5, 'Clash')")), 0)
      << "a shared key is refused from now on";
  std::unique_ptr<Recordset> version = database.Query(QStringLiteral("PRAGMA user_version"));
  ASSERT_TRUE(version);
  EXPECT_EQ(version->GetValue(0).toInt(), Database::kSchemaVersion);
}

}  // namespace
}  // namespace k2760
