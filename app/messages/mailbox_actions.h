// What the mailbox pages and the receipt change, each followed by a recount of the unread
// messages from the database: the unread count is always the number of unread Inbox rows, so a
// failed read or the deletion of an unread message can never leave it wrong.
#pragma once

#include "messages/mailbox.h"

#include <QObject>

#include <cstdint>
#include <vector>

namespace k2760 {

struct AppContext;

class MailboxActions : public QObject {
  Q_OBJECT

 public:
  explicit MailboxActions(AppContext& context, QObject* parent = nullptr);

  const Mailbox& Box() const { return mailbox_; }

  bool MarkRead(std::int64_t id);
  std::vector<std::int64_t> Delete(MailboxKind kind, const std::vector<std::int64_t>& ids);
  bool DeleteAll(MailboxKind kind);
  // Sets UnreadCount from the database (kept as it was when the count cannot be read).
  void RecountUnread();
  // The contact names the boxes show have changed (the UIM phonebook copy was read).
  void NamesChanged() { emit namesChanged(); }

 signals:
  void unreadChanged(int unread);
  void namesChanged();

 private:
  AppContext& context_;
  Mailbox mailbox_;
};

}  // namespace k2760
