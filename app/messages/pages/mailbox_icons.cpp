#include "messages/pages/mailbox_icons.h"

#include "core/app_state.h"
#include "messages/mailbox_model.h"
#include "ui/icons.h"

#include <QApplication>
#include <QStyle>

namespace k2760 {
namespace {

constexpr int kIconSize = 16;

QIcon StateIcon(MailboxKind kind, int state) {
  QStyle* style = QApplication::style();
  if (kind == MailboxKind::kInbox) {
    static const QIcon unread = StatusIcon(kNewMessageIcon);
    // A read message: the same envelope, greyed.
    static const QIcon read = QIcon(unread.pixmap(kIconSize, QIcon::Disabled));
    return state == kUnreadMessage ? unread : read;
  }
  return state == kPartFailed ? style->standardIcon(QStyle::SP_MessageBoxCritical)
                              : style->standardIcon(QStyle::SP_DialogApplyButton);
}

}  // namespace

MailboxIconDelegate::MailboxIconDelegate(MailboxKind kind, QObject* parent)
    : QStyledItemDelegate(parent), kind_(kind) {}

void MailboxIconDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->icon = StateIcon(kind_, index.data(MailboxModel::StateRole).toInt());
  option->features |= QStyleOptionViewItem::HasDecoration;
  option->decorationSize = QSize(kIconSize, kIconSize);
  option->decorationAlignment = Qt::AlignCenter;
}

}  // namespace k2760
