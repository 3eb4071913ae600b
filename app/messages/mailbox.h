// The mailboxes over the database: received messages (Inbox, SmsLog iAction 0), sent parts
// (Outbox, iAction 1) and drafts (DrafSmsLog), newest first, read a page at a time from where the
// last page ended (so the ten-thousandth page costs what the first does); marking read, deleting
// by id, and the unread count, which is always the number of unread Inbox rows.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace k2760 {

class Clock;
class Database;

enum class MailboxKind { kInbox = 1, kOutbox = 3, kDraft = 4 };

// SmsLog.iOperateType of a received message.
inline constexpr int kUnreadMessage = 2;
inline constexpr int kReadMessage = 1;
// SmsLog.iStatus of a sent part.
inline constexpr int kPartSent = 1;
inline constexpr int kPartFailed = -1;

struct MailboxRow {
  std::int64_t id = 0;
  QString number;   // cTel (empty for drafts)
  QString date;     // dtDate text
  QString content;  // cContent
  int state = 0;    // Inbox: iOperateType; Outbox: iStatus; drafts: 0
};

// Where a page ended: the next page starts after this row.
struct MailboxKey {
  QString date;
  std::int64_t id = 0;
};

class Mailbox {
 public:
  explicit Mailbox(Database& database) : database_(database) {}

  // Up to `limit` rows after `after` (from the newest when none). Empty on a failed query.
  std::vector<MailboxRow> Read(MailboxKind kind, const std::optional<MailboxKey>& after,
                               int limit) const;
  // Marks an unread Inbox row read. True when a row changed.
  bool MarkRead(std::int64_t id) const;
  // Deletes the rows with these ids from the kind's box; returns the ids deleted.
  std::vector<std::int64_t> Delete(MailboxKind kind, const std::vector<std::int64_t>& ids) const;
  // Empties the kind's box. True when the statement ran.
  bool DeleteAll(MailboxKind kind) const;
  // Unread Inbox rows; -1 when the query fails.
  int UnreadCount() const;
  // Keeps a draft dated `time` (seconds since 1970). True when the row was stored.
  bool SaveDraft(const QString& content, std::int64_t time) const;

 private:
  Database& database_;
};

}  // namespace k2760
