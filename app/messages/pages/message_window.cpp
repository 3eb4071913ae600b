#include "messages/pages/message_window.h"

#include "core/app_context.h"
#include "core/twin_text.h"
#include "messages/pages/composer_page.h"
#include "messages/pages/mailbox_page.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace k2760 {
namespace {

constexpr TwinText kTabNames[kMessageTabCount] = {
    {"Inbox", "收件箱"}, {"Create", "写短信"}, {"Outbox", "发件箱"}, {"Draft", "草稿箱"}};
constexpr TwinText kTitle{"Message", "短信"};

MailboxKind BoxOf(MessageTab tab) {
  switch (tab) {
    case MessageTab::kOutbox: return MailboxKind::kOutbox;
    case MessageTab::kDraft: return MailboxKind::kDraft;
    default: return MailboxKind::kInbox;
  }
}

}  // namespace

MessageWindow::MessageWindow(MessagePageParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {
  setObjectName(QStringLiteral("messageWindow"));
  const bool english = parts_.context.settings.English();
  auto* title = new QLabel(Pick(kTitle, english), this);
  title->setObjectName(QStringLiteral("pageTitle"));
  auto* menu = new QHBoxLayout;
  menu->setSpacing(2);
  auto* group = new QButtonGroup(this);
  for (int tab = 0; tab < kMessageTabCount; ++tab) {
    auto* button = new QToolButton(this);
    button->setText(Pick(kTabNames[tab], english));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group->addButton(button, tab);
    menu->addWidget(button);
    tabs_[static_cast<std::size_t>(tab)] = button;
    connect(button, &QToolButton::clicked, this,
            [this, tab] { ShowTab(static_cast<MessageTab>(tab)); });
  }
  menu->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* header = new QHBoxLayout;
  header->addWidget(title);
  header->addSpacing(12);
  header->addLayout(menu, 1);
  layout->addLayout(header);
  ShowTab(parts_.tab);
}

void MessageWindow::ShowTab(MessageTab tab) {
  parts_.tab = tab;
  tabs_[static_cast<std::size_t>(tab)]->setChecked(true);
  if (page_ != nullptr) {
    page_->hide();
    page_->deleteLater();
  }
  if (tab == MessageTab::kCreate) {
    page_ = new ComposerPage(parts_.context, parts_.links, parts_.composer, parts_.engine, this);
  } else {
    page_ = new MailboxPage(
        parts_, BoxOf(tab), [this](MessageTab next) { ShowTab(next); }, this);
  }
  static_cast<QVBoxLayout*>(layout())->addWidget(page_, 1);
  page_->show();
}

}  // namespace k2760
