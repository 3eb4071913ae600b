/*
 * Reads and writes contacts in the Wab table through Database, binding each value as a parameter.
 * Every query selects iSqn and then the ten text columns in kColumns order, and FromRow maps them
 * back by position. So kColumns, TextValues, FromRow and the UPDATE statement must all list the
 * fields in the same order. Failures come back as nullopt, kNoKey, false or -1.
 */
#include "contacts/pc_contacts.h"

#include "contacts/card_entry_rules.h"
#include "contacts/contact_groups.h"
#include "core/database.h"

#include <memory>

namespace k2760 {
namespace {

// The text columns of Wab in the order Contact keeps them.
const QString kColumns =
    QStringLiteral("cName,cMobiTel,cType,cNickName,cHomeTel,cComTel,cEmail,cHomeAddr,cComName,"
                   "cComAddr");
// This must equal both the number of names in kColumns and the fields in TextValues and FromRow.
constexpr int kTextColumns = 10;

QVariantList TextValues(const Contact& c) {
  return {c.name,       c.mobile, c.group,       c.nick,        c.homeTel,
          c.companyTel, c.email,  c.homeAddress, c.companyName, c.companyAddress};
}

Contact FromRow(const QStringList& row) {
  Contact c;
  c.place = StoragePlace::kPc;
  // row[0] is iSqn because every SELECT in Rows puts it first; the text columns follow at 1..10.
  c.key = row[0].toInt();
  QString* fields[kTextColumns] = {&c.name,       &c.mobile, &c.group,       &c.nick,
                                   &c.homeTel,    &c.companyTel, &c.email, &c.homeAddress,
                                   &c.companyName, &c.companyAddress};
  for (int i = 0; i < kTextColumns; ++i) *fields[i] = row[i + 1];
  return c;
}

// LIKE's own characters in a keyword stand for themselves.
constexpr QChar kLikeEscape = QLatin1Char('\\');

// Wraps the escaped keyword in "%" so that it matches anywhere in the value. For example, "50%"
// becomes "%50\%%", which matches only values that hold the literal text 50%.
QString LikePattern(const QString& keyword) {
  QString escaped;
  for (QChar c : keyword) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kLikeEscape) escaped += kLikeEscape;
    escaped += c;
  }
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}  // namespace

// `where` is spliced into the SQL text, while `values` are bound to its "?" marks. Each row is
// read as 11 strings: iSqn plus the text columns.
std::optional<ContactList> PcContacts::Rows(const QString& where,
                                            const QVariantList& values) const {
  std::unique_ptr<Recordset> rows = database_.Query(
      QStringLiteral("SELECT iSqn,%1 FROM Wab %2 ORDER BY iSqn").arg(kColumns, where), values);
  if (!rows) return std::nullopt;
  ContactList contacts;
  for (; !rows->IsEof(); rows->MoveNext()) contacts.push_back(FromRow(rows->GetRow(1 + kTextColumns)));
  return contacts;
}

std::optional<ContactList> PcContacts::Load(int group) const {
  if (group == kAllGroups) return Rows({}, {});
  const TwinText names = GroupNames(group);
  // A contact's group may be stored under either its English or its Chinese name, so both are
  // matched.
  return Rows(QStringLiteral("WHERE cType IN (?,?)"),
              {QString::fromUtf8(names.english), QString::fromUtf8(names.chinese)});
}

std::optional<ContactList> PcContacts::Search(SearchField field, const QString& keyword) const {
  const QString column =
      field == SearchField::kName ? QStringLiteral("cName") : QStringLiteral("cMobiTel");
  // In SQL this reads ESCAPE '\', the same character LikePattern puts before "%", "_" and "\".
  return Rows(QStringLiteral("WHERE %1 LIKE ? ESCAPE '\\'").arg(column), {LikePattern(keyword)});
}

int PcContacts::Add(const Contact& contact) {
  // The key is the largest plus one, taken in the same statement that stores the row.
  const QString sql =
      QStringLiteral("INSERT INTO Wab(iSqn,%1) SELECT COALESCE(MAX(iSqn),0)+1,?,?,?,?,?,?,?,?,?,? "
                     "FROM Wab")
          .arg(kColumns);
  // A nonzero Execute result is a failure. The new row's iSqn is then read back through its rowid,
  // since the key was computed inside the statement.
  if (database_.Execute(sql, TextValues(contact)) != 0) return kNoKey;
  std::unique_ptr<Recordset> row = database_.Query(
      QStringLiteral("SELECT iSqn FROM Wab WHERE rowid=?"), {database_.LastInsertId()});
  if (!row || row->IsEof()) return kNoKey;
  return row->GetValue(0).toInt();
}

bool PcContacts::Update(const Contact& contact) {
  // A contact that was never stored is rejected without touching the database.
  if (!contact.IsStored()) return false;
  QVariantList values = TextValues(contact);
  // The key goes last to bind the final "?" in WHERE iSqn=?.
  values << contact.key;
  const QString sql =
      QStringLiteral("UPDATE Wab SET cName=?,cMobiTel=?,cType=?,cNickName=?,cHomeTel=?,cComTel=?,"
                     "cEmail=?,cHomeAddr=?,cComName=?,cComAddr=? WHERE iSqn=?");
  // Success needs exactly one changed row, so an unknown key gives false even though the statement
  // ran.
  return database_.Execute(sql, values) == 0 && database_.ChangedRows() == 1;
}

bool PcContacts::Remove(int key) {
  return database_.Execute(QStringLiteral("DELETE FROM Wab WHERE iSqn=?"), {key}) == 0 &&
         database_.ChangedRows() == 1;
}

int PcContacts::Count() const {
  std::unique_ptr<Recordset> row = database_.Query(QStringLiteral("SELECT COUNT(*) FROM Wab"));
  return row && !row->IsEof() ? row->GetValue(0).toInt() : -1;
}

QSet<QString> PcContacts::Numbers() const {
  QSet<QString> numbers;
  std::unique_ptr<Recordset> rows =
      database_.Query(QStringLiteral("SELECT cMobiTel,cHomeTel,cComTel FROM Wab"));
  // A failed query leaves rows null, so the loop is skipped and the set comes back empty. Numbers
  // whose comparable form is empty are left out.
  for (; rows && !rows->IsEof(); rows->MoveNext()) {
    for (const QString& number : rows->GetRow(3)) {
      const QString comparable = ComparableNumber(number);
      if (!comparable.isEmpty()) numbers.insert(comparable);
    }
  }
  return numbers;
}

}  // namespace k2760
