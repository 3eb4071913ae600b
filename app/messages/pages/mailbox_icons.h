// The pictures of the mailbox rows: unread and read messages, sent and failed parts.
#pragma once

#include "messages/mailbox.h"

#include <QStyledItemDelegate>

namespace k2760 {

// Draws the icon column from the row's state (MailboxModel::StateRole).
class MailboxIconDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  MailboxIconDelegate(MailboxKind kind, QObject* parent = nullptr);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  MailboxKind kind_;
};

}  // namespace k2760
