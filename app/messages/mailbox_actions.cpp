/*
 * Wraps the Mailbox writes so each one is followed by RecountUnread, which reads the unread count
 * from the database and publishes it to the shared state and to unreadChanged.
 */
#include "messages/mailbox_actions.h"

#include "core/app_context.h"

namespace k2760 {

MailboxActions::MailboxActions(AppContext& context, QObject* parent)
    : QObject(parent), context_(context), mailbox_(context.database) {}

bool MailboxActions::MarkRead(std::int64_t id) {
  const bool marked = mailbox_.MarkRead(id);
  RecountUnread();
  return marked;
}

std::vector<std::int64_t> MailboxActions::Delete(MailboxKind kind,
                                                 const std::vector<std::int64_t>& ids) {
  std::vector<std::int64_t> deleted = mailbox_.Delete(kind, ids);
  RecountUnread();
  return deleted;
}

bool MailboxActions::DeleteAll(MailboxKind kind) {
  const bool done = mailbox_.DeleteAll(kind);
  RecountUnread();
  return done;
}

void MailboxActions::RecountUnread() {
  const int unread = mailbox_.UnreadCount();
  // When the count cannot be read, the stored count stays as it was and no signal is sent.
  if (unread < 0) return;
  context_.state.unreadCount = unread;
  emit unreadChanged(unread);
}

}  // namespace k2760
