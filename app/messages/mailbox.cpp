/*
 * Maps each box kind to its columns, table and condition and splices them into parameterized SQL.
 * Read pages the box newest first, continuing strictly after the (date, id) of the last row it
 * returned. Writes count as successful when Execute returns 0, and per-row writes also need
 * ChangedRows above zero.
 */
#include "messages/mailbox.h"

#include "core/database.h"
#include "core/record_log.h"

namespace k2760 {
namespace {

// The iAction value of received rows; it matches the Inbox condition iAction=0.
constexpr int kReceived = 0;

// Read takes the columns by position 0 to 4, so every kind lists them in the same order; drafts
// supply '' and 0 for the number and the state.
struct BoxQuery {
  const char* columns;  // id, number, date, content, state in this order
  const char* table;
  const char* condition;
};

BoxQuery QueryOf(MailboxKind kind) {
  switch (kind) {
    case MailboxKind::kInbox:
      return {"id, cTel, dtDate, cContent, iOperateType", "SmsLog", "iAction=0"};
    case MailboxKind::kOutbox:
      return {"id, cTel, dtDate, cContent, iStatus", "SmsLog", "iAction=1"};
    case MailboxKind::kDraft: return {"id, '', dtDate, cContent, 0", "DrafSmsLog", "1"};
  }
  // A kind outside the enum gets the condition "0", which is false, so its reads and deletes touch
  // no row.
  return {"id, '', dtDate, cContent, 0", "DrafSmsLog", "0"};
}

}  // namespace

std::vector<MailboxRow> Mailbox::Read(MailboxKind kind, const std::optional<MailboxKey>& after,
                                      int limit) const {
  const BoxQuery box = QueryOf(kind);
  // The row-value comparison walks the (iAction, dtDate) index from where the last page ended.
  QString sql =
      QStringLiteral("SELECT %1 FROM %2 WHERE %3")
          .arg(QLatin1String(box.columns), QLatin1String(box.table), QLatin1String(box.condition));
  QVariantList values;
  if (after) {
    // The id breaks ties between equal dates: after a last row of date D and id 7, the page goes
    // on with D's ids below 7 and then older dates, repeating and skipping none.
    sql += QStringLiteral(" AND (dtDate, id) < (?, ?)");
    values << after->date << static_cast<qlonglong>(after->id);
  }
  sql += QStringLiteral(" ORDER BY dtDate DESC, id DESC LIMIT ?");
  // The limit is bound last because its placeholder comes after the two continuation placeholders.
  values << limit;
  std::vector<MailboxRow> rows;
  std::unique_ptr<Recordset> records = database_.Query(sql, values);
  // A null recordset from a failed query leaves the loop at once, giving an empty result.
  for (; records && !records->IsEof(); records->MoveNext()) {
    MailboxRow row;
    row.id = records->GetValue(0).toLongLong();
    row.number = records->GetValue(1).toString().trimmed();
    row.date = records->GetValue(2).toString();
    row.content = records->GetValue(3).toString();
    row.state = records->GetValue(4).toInt();
    rows.push_back(std::move(row));
  }
  return rows;
}

bool Mailbox::MarkRead(std::int64_t id) const {
  // Requiring iAction 0 and the unread state means a second call, or an Outbox id, changes no row
  // and returns false.
  return database_.Execute(QStringLiteral("UPDATE SmsLog SET iOperateType=? WHERE id=? AND "
                                          "iAction=? AND iOperateType=?"),
                           {kReadMessage, static_cast<qlonglong>(id), kReceived, kUnreadMessage}) ==
             0 &&
         database_.ChangedRows() > 0;
}

std::vector<std::int64_t> Mailbox::Delete(MailboxKind kind,
                                          const std::vector<std::int64_t>& ids) const {
  // Using the kind's condition means an id from another box is never deleted here.
  const BoxQuery box = QueryOf(kind);
  const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 AND id=?")
                          .arg(QLatin1String(box.table), QLatin1String(box.condition));
  std::vector<std::int64_t> deleted;
  // Each id is deleted by its own statement; an absent id, or a repeat of one already deleted,
  // changes nothing and is left out of the result.
  for (std::int64_t id : ids) {
    if (database_.Execute(sql, {static_cast<qlonglong>(id)}) == 0 && database_.ChangedRows() > 0) {
      deleted.push_back(id);
    }
  }
  return deleted;
}

bool Mailbox::DeleteAll(MailboxKind kind) const {
  const BoxQuery box = QueryOf(kind);
  // This checks only that the statement ran, so emptying an already empty box also returns true.
  return database_.Execute(QStringLiteral("DELETE FROM %1 WHERE %2")
                               .arg(QLatin1String(box.table), QLatin1String(box.condition))) == 0;
}

int Mailbox::UnreadCount() const {
  std::unique_ptr<Recordset> row = database_.Query(
      QStringLiteral("SELECT COUNT(*) FROM SmsLog WHERE iAction=? AND iOperateType=?"),
      {kReceived, kUnreadMessage});
  // -1 keeps a failed query apart from a real count of zero.
  return row && !row->IsEof() ? row->GetValue(0).toInt() : -1;
}

bool Mailbox::SaveDraft(const QString& content, std::int64_t time) const {
  constexpr int kDraftType = 0;
  // Drafts are stored with iType 0 and the time formatted as text by DateTimeText.
  return database_.Execute(
             QStringLiteral("INSERT INTO DrafSmsLog (dtDate, iType, cContent) VALUES (?, ?, ?)"),
             {DateTimeText(time), kDraftType, content}) == 0;
}

}  // namespace k2760
