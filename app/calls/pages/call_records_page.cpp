/*
 * Lets the user pick a call kind and a range of days, lists the matching call records through
 * CallRecordsModel, and acts on the selected rows. The kept CallRecordFilter is loaded into the
 * selector and date fields at construction and written back by every Search, so a new page opens
 * on the last search. Delete removes records through CallRecords and then drops from the model
 * what that call returns. Save phone, Ring back and Send message hand a row's number to the
 * contact form, call page or composer in FeatureLinks, and do nothing when that link is null.
 */
#include "calls/pages/call_records_page.h"

#include "calls/call_records_model.h"
#include "core/app_context.h"
#include "core/feature_links.h"
#include "core/prompter.h"
#include "ui/record_table.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace k2760 {
namespace {

// One width per model column, in pixels, applied in column order by the constructor.
constexpr int kColumnWidths[CallRecordsModel::kColumnCount] = {120, 90, 70, 50, 60};
// The combo rows are added in this order, so a combo index and a position in this array name the
// same kind.
constexpr CallKind kKinds[] = {CallKind::Received, CallKind::Dialled, CallKind::Missed};

}  // namespace

CallRecordsPage::CallRecordsPage(AppContext& context, const FeatureLinks& links,
                                 const CallRecords& records, CallRecordFilter& filter,
                                 QWidget* parent)
    : QWidget(parent), context_(context), links_(links), records_(records), filter_(filter) {
  setObjectName(QStringLiteral("callRecordsPage"));
  const bool english = context_.settings.English();

  kind_ = new QComboBox(this);
  for (CallKind kind : kKinds) kind_->addItem(CallRecordsModel::KindName(kind, english));
  from_ = new QDateEdit(this);
  to_ = new QDateEdit(this);
  for (QDateEdit* date : {from_, to_}) {
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  search_ = new QPushButton(Text("Search", "查询"), this);

  auto* criteria = new QGridLayout;
  criteria->addWidget(kind_, 0, 0);
  criteria->addWidget(new QLabel(Text("From", "从"), this), 0, 1);
  criteria->addWidget(from_, 0, 2);
  criteria->addWidget(new QLabel(Text("To", "到"), this), 0, 3);
  criteria->addWidget(to_, 0, 4);
  criteria->addWidget(search_, 0, 5);
  criteria->setColumnStretch(2, 1);
  criteria->setColumnStretch(4, 1);

  model_ = new CallRecordsModel(records_, english, this);
  list_ = NewRecordTable(model_, this);
  for (int column = 0; column < CallRecordsModel::kColumnCount; ++column) {
    list_->setColumnWidth(column, kColumnWidths[column]);
  }
  // The returned note label is shown by Search and DeleteSelected whenever the model has no rows.
  noRecord_ = AddEmptyTableNote(list_, Text("No Record", "没有记录"));

  savePhone_ = new QPushButton(Text("Save phone", "保存号码"), this);
  delete_ = new QPushButton(Text("Delete", "删除"), this);
  ringBack_ = new QPushButton(Text("Ring back", "回拨"), this);
  sendMessage_ = new QPushButton(Text("Send message", "发短信"), this);
  // What another feature does is offered only when that feature is there.
  savePhone_->setEnabled(links_.contactEditor != nullptr);
  ringBack_->setEnabled(links_.callPage != nullptr);
  sendMessage_->setEnabled(links_.composer != nullptr);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {savePhone_, delete_, ringBack_, sendMessage_}) buttons->addWidget(button);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(criteria);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  connect(search_, &QPushButton::clicked, this, &CallRecordsPage::Search);
  connect(delete_, &QPushButton::clicked, this, &CallRecordsPage::DeleteSelected);
  connect(savePhone_, &QPushButton::clicked, this, &CallRecordsPage::SavePhone);
  connect(ringBack_, &QPushButton::clicked, this, &CallRecordsPage::RingBack);
  connect(sendMessage_, &QPushButton::clicked, this, &CallRecordsPage::SendMessage);
  // A double-click rings back only while the button is enabled, that is, only when a call page is
  // linked.
  connect(list_, &QTableView::doubleClicked, this, [this] {
    if (ringBack_->isEnabled()) RingBack();
  });

  // The widgets take the kept filter first; the Search that follows writes the same values back
  // and fills the list.
  kind_->setCurrentIndex(static_cast<int>(filter_.kind));
  from_->setDate(filter_.from);
  to_->setDate(filter_.to);
  Search();
}

QString CallRecordsPage::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

// Sorted ascending whatever order the rows were picked in, so front() is the topmost selected row
// and back() the lowest: picking row 4 and then row 1 gives {1, 4}.
std::vector<int> CallRecordsPage::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CallRecordsPage::Search() {
  // clamp maps any index outside 0 to 2 onto the nearest kind; with no current item (index -1) the
  // filter becomes Received.
  filter_.kind = kKinds[std::clamp(kind_->currentIndex(), 0, 2)];
  filter_.from = from_->date();
  filter_.to = to_->date();
  model_->Search(filter_);
  noRecord_->setVisible(model_->rowCount() == 0);
}

void CallRecordsPage::DeleteSelected() {
  const std::vector<int> rows = SelectedRows();
  const QString caption = Text("Tip message", "提示信息");
  // The checks run in this order: an empty list says No Record, no selection asks for one, then
  // the user must confirm; each of these ends without touching the records.
  if (model_->rowCount() == 0) {
    context_.prompter.ShowMessage(Text("No Record", "没有记录"), caption, Prompter::Icon::Information);
    return;
  }
  if (rows.empty()) {
    context_.prompter.ShowMessage(
        Text("Please choose one record to delete!", "请选择要删除的记录!"), caption,
        Prompter::Icon::Information);
    return;
  }
  if (!context_.prompter.AskOkCancel(
          Text("Are you sure to delete selected record?", "确定要删除所选记录吗?"), caption,
          Prompter::Icon::Question)) {
    return;
  }
  std::vector<std::int64_t> ids;
  // Rows are turned into record ids first; the model then removes whatever records_.Delete
  // returns, so the list follows the store.
  for (int row : rows) ids.push_back(model_->RowAt(row)->id);
  model_->RemoveIds(records_.Delete(ids));
  noRecord_->setVisible(model_->rowCount() == 0);
}

void CallRecordsPage::SavePhone() {
  const std::vector<int> rows = SelectedRows();
  // Nothing happens without a selection or without a linked contact form.
  if (rows.empty() || links_.contactEditor == nullptr) return;
  // The first selected row's number; a hidden caller has none to save.
  const QString number = model_->RowAt(rows.front())->number;
  if (!number.isEmpty()) links_.contactEditor->NewContact(number);
}

void CallRecordsPage::RingBack() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty() || links_.callPage == nullptr) return;
  // While a call is in progress ring back does nothing.
  if (context_.state.modemState == kModemInCall) return;
  // The last selected row's number; a hidden caller's row opens the call page empty.
  links_.callPage->OpenCallPage(model_->RowAt(rows.back())->number);
}

void CallRecordsPage::SendMessage() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty() || links_.composer == nullptr) return;
  // While a message is being sent this does nothing, and a hidden caller's empty number adds no
  // recipient.
  if (context_.state.modemState == kModemSending) return;
  const QString number = model_->RowAt(rows.back())->number;
  if (!number.isEmpty()) links_.composer->AddRecipient(number);
}

}  // namespace k2760
