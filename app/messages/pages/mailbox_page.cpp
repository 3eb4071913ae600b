#include "messages/pages/mailbox_page.h"

#include "core/app_context.h"
#include "core/card_state_texts.h"
#include "core/feature_links.h"
#include "core/prompter.h"
#include "messages/composer.h"
#include "messages/mailbox_actions.h"
#include "messages/pages/mailbox_icons.h"
#include "ui/record_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace k2760 {
namespace {

constexpr int kIconWidth = 24;
constexpr int kPartyWidth = 100;
constexpr int kDateWidth = 130;
constexpr int kContentViewHeight = 70;
constexpr int kRowHeight = 22;

}  // namespace

MailboxPage::MailboxPage(MessagePageParts parts, MailboxKind kind,
                         std::function<void(MessageTab)> switchTo, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), kind_(kind), switchTo_(std::move(switchTo)) {
  setObjectName(QStringLiteral("mailboxPage"));
  const bool english = parts_.context.settings.English();
  model_ = new MailboxModel(parts_.actions.Box(), kind_, parts_.names ? parts_.names() : nullptr,
                            english, this);
  list_ = NewRecordTable(model_, this);
  list_->setWordWrap(false);
  list_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  if (kind_ == MailboxKind::kDraft) {
    list_->setColumnWidth(MailboxModel::kDraftDateColumn, kDateWidth);
  } else {
    list_->setItemDelegateForColumn(MailboxModel::kIconColumn,
                                    new MailboxIconDelegate(kind_, list_));
    list_->setColumnWidth(MailboxModel::kIconColumn, kIconWidth);
    list_->setColumnWidth(MailboxModel::kPartyColumn, kPartyWidth);
    list_->setColumnWidth(MailboxModel::kDateColumn, kDateWidth);
  }
  view_ = new QPlainTextEdit(this);
  view_->setReadOnly(true);
  view_->setFixedHeight(kContentViewHeight);

  // Short captions for the narrow page; the tool tips name each button in full.
  const auto button = [this](const char* english, const char* chinese, const char* tipEnglish,
                             const char* tipChinese) {
    auto* made = new QPushButton(Text(english, chinese), this);
    made->setToolTip(Text(tipEnglish, tipChinese));
    return made;
  };
  create_ = button("Create", "写短信", "Create Message", "写短信");
  reply_ = button("Reply", "回复", "Reply Message", "回复短信");
  ringBack_ = button("Ring back", "回拨", "Ring Back", "回拨");
  savePhone_ = button("Save", "保存", "Save Phone", "保存号码");
  delete_ = button("Delete", "删除", "Delete Message", "删除短信");
  deleteAll_ = button("Delete all", "全部删除", "Delete All", "全部删除");
  const bool mailbox = kind_ != MailboxKind::kDraft;
  // What another feature does is offered only when that feature is there.
  reply_->setEnabled(mailbox);
  ringBack_->setEnabled(mailbox && parts_.links.callPage != nullptr);
  savePhone_->setEnabled(mailbox && parts_.links.contactEditor != nullptr);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(2);
  for (QPushButton* each : {create_, reply_, ringBack_, savePhone_, delete_, deleteAll_}) {
    buttons->addWidget(each);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_, 1);
  layout->addWidget(view_);
  layout->addLayout(buttons);

  connect(create_, &QPushButton::clicked, this, &MailboxPage::CreateMessage);
  connect(reply_, &QPushButton::clicked, this, &MailboxPage::Reply);
  connect(ringBack_, &QPushButton::clicked, this, &MailboxPage::RingBack);
  connect(savePhone_, &QPushButton::clicked, this, &MailboxPage::SavePhone);
  connect(delete_, &QPushButton::clicked, this, &MailboxPage::DeleteSelected);
  connect(deleteAll_, &QPushButton::clicked, this, &MailboxPage::DeleteAll);
  connect(&parts_.actions, &MailboxActions::namesChanged, this, [this] {
    if (parts_.names) model_->SetNames(parts_.names());
  });
  model_->Load();
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { OnCurrentRow(current.row()); });
}

QString MailboxPage::Text(const char* english, const char* chinese) const {
  return parts_.context.Text(english, chinese);
}

std::vector<int> MailboxPage::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows())
    rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

QString MailboxPage::SelectedNumber() const {
  const std::vector<int> rows = SelectedRows();
  const MailboxRow* row = rows.empty() ? nullptr : model_->RowAt(rows.back());
  return row != nullptr ? row->number : QString();
}

void MailboxPage::OnCurrentRow(int index) {
  const MailboxRow* row = model_->RowAt(index);
  view_->setPlainText(row != nullptr ? row->content : QString());
  if (row == nullptr || kind_ != MailboxKind::kInbox || row->state != kUnreadMessage) return;
  if (parts_.actions.MarkRead(row->id)) model_->SetRead(index);
}

void MailboxPage::CreateMessage() {
  if (kind_ == MailboxKind::kDraft && !view_->toPlainText().isEmpty()) {
    parts_.composer.OpenText(view_->toPlainText());
  }
  switchTo_(MessageTab::kCreate);
}

void MailboxPage::Reply() {
  const ModemStateValue state = parts_.context.state.modemState;
  if (state == kModemSending || kind_ == MailboxKind::kDraft) return;
  if (state == kModemOnline) {
    parts_.context.prompter.ShowMessage(
        Text(kDisconnectFirstText.english, kDisconnectFirstText.chinese),
        Text("Tip Message", "提示信息"), Prompter::Icon::Warning);
    return;
  }
  const QString number = SelectedNumber();
  if (number.isEmpty()) return;
  parts_.composer.AppendRecipient(number);
  switchTo_(MessageTab::kCreate);
}

void MailboxPage::RingBack() {
  const ModemStateValue state = parts_.context.state.modemState;
  if (state == kModemInCall || kind_ == MailboxKind::kDraft || parts_.links.callPage == nullptr)
    return;
  if (state == kModemOnline) {
    parts_.context.prompter.ShowMessage(
        Text(kDisconnectFirstText.english, kDisconnectFirstText.chinese),
        Text("Tip Message", "提示信息"), Prompter::Icon::Warning);
    return;
  }
  if (SelectedRows().empty()) return;
  parts_.links.callPage->OpenCallPage(SelectedNumber());
}

void MailboxPage::SavePhone() {
  if (parts_.context.state.modemState == kModemInCall || kind_ == MailboxKind::kDraft ||
      parts_.links.contactEditor == nullptr) {
    return;
  }
  const QString number = SelectedNumber();
  if (!number.isEmpty()) parts_.links.contactEditor->NewContact(number);
}

void MailboxPage::DeleteSelected() {
  const std::vector<int> rows = SelectedRows();
  const QString caption = Text("Tip Message", "提示信息");
  if (rows.empty()) {
    parts_.context.prompter.ShowMessage(
        Text("Please choose one record to delete!", "请选择要删除的记录!"), caption,
        Prompter::Icon::Information);
    return;
  }
  if (!parts_.context.prompter.AskOkCancel(
          Text("Are you sure to delete this record?", "确定要删除该记录吗?"), caption,
          Prompter::Icon::Warning)) {
    return;
  }
  std::vector<std::int64_t> ids;
  for (int row : rows) ids.push_back(model_->RowAt(row)->id);
  model_->RemoveIds(parts_.actions.Delete(kind_, ids));
  view_->clear();
}

void MailboxPage::DeleteAll() {
  if (!parts_.context.prompter.AskOkCancel(
          Text("Are you sure to delete all records?", "确定要删除全部记录吗?"),
          Text("Tip Message", "提示信息"), Prompter::Icon::Warning)) {
    return;
  }
  if (parts_.actions.DeleteAll(kind_)) model_->Clear();
  view_->clear();
}

}  // namespace k2760
