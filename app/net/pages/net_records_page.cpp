/*
 * Builds the network records page: a date range with Query record above a record table, and Delete
 * record, Initialization and Current total below it. The page keeps no list of its own. Each
 * button hands its work to the NetRecordsModel or to the shared records, then calls
 * ShowNoRecordLabel so the empty-table note follows the model's row count. The date range lives in
 * the filter owned by the caller, and QueryRecords writes the edits back into it, so a page built
 * later from the same filter opens on the last range.
 */
#include "net/pages/net_records_page.h"

#include "core/app_context.h"
#include "core/prompter.h"
#include "net/net_records_model.h"
#include "ui/record_table.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace k2760 {
namespace {

// Pixel widths by column. The array has kColumnCount entries, so an extra width fails to compile
// and a missing one leaves that column at width 0.
constexpr int kColumnWidths[NetRecordsModel::kColumnCount] = {130, 70, 83, 83, 83, 100};

}  // namespace

NetRecordsPage::NetRecordsPage(AppContext& context, const NetRecords& records,
                               NetRecordFilter& filter, QWidget* parent)
    : QWidget(parent), context_(context), records_(records), filter_(filter) {
  setObjectName(QStringLiteral("netRecordsPage"));

  from_ = new QDateEdit(this);
  to_ = new QDateEdit(this);
  for (QDateEdit* date : {from_, to_}) {
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  query_ = new QPushButton(Text("Query record", "查询记录"), this);

  auto* criteria = new QGridLayout;
  criteria->addWidget(new QLabel(Text("From", "从"), this), 0, 0);
  criteria->addWidget(from_, 0, 1);
  criteria->addWidget(new QLabel(Text("To", "到"), this), 0, 2);
  criteria->addWidget(to_, 0, 3);
  criteria->addWidget(query_, 0, 4);
  criteria->setColumnStretch(1, 1);
  criteria->setColumnStretch(3, 1);

  // The model reads the shared records; the page only sends it queries, totals requests and
  // deletions.
  model_ = new NetRecordsModel(records_, context_.settings.English(), this);
  list_ = NewRecordTable(model_, this);
  for (int column = 0; column < NetRecordsModel::kColumnCount; ++column) {
    list_->setColumnWidth(column, kColumnWidths[column]);
  }
  noRecord_ = AddEmptyTableNote(list_, NetRecordsModel::NoRecordText(context_.settings.English()));

  delete_ = new QPushButton(Text("Delete record", "删除记录"), this);
  erase_ = new QPushButton(Text("Initialization", "初始化"), this);
  totals_ = new QPushButton(Text("Current total", "当前总计"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {delete_, erase_, totals_}) buttons->addWidget(button);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(criteria);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  connect(query_, &QPushButton::clicked, this, &NetRecordsPage::QueryRecords);
  connect(delete_, &QPushButton::clicked, this, &NetRecordsPage::DeleteRecords);
  connect(erase_, &QPushButton::clicked, this, &NetRecordsPage::EraseAll);
  connect(totals_, &QPushButton::clicked, this, &NetRecordsPage::ShowTotals);

  // The edits must hold the kept range before QueryRecords runs, because it reads them back into
  // the filter and fills the table, so the page opens on the last query.
  from_->setDate(filter_.from);
  to_->setDate(filter_.to);
  QueryRecords();
}

QString NetRecordsPage::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

void NetRecordsPage::Tell(const QString& text) const {
  context_.prompter.ShowMessage(text, Text("Tip message", "提示信息"),
                                Prompter::Icon::Information);
}

std::vector<std::int64_t> NetRecordsPage::SelectedIds() const {
  std::vector<std::int64_t> ids;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    const NetRecordLine* line = model_->LineAt(index.row());
    // Rows with no line, and title or sum lines, are skipped. A selection of only such rows gives
    // an empty list, and DeleteRecords then asks the user to choose a record.
    if (line != nullptr && line->kind == NetRecordLine::Kind::Record) {
      ids.push_back(line->record.id);
    }
  }
  return ids;
}

// Shown exactly when the model has no rows, for example after a query over days without
// connections.
void NetRecordsPage::ShowNoRecordLabel() { noRecord_->setVisible(model_->rowCount() == 0); }

void NetRecordsPage::QueryRecords() {
  filter_.from = from_->date();
  filter_.to = to_->date();
  // netTip goes to the model with each query and each totals view alike.
  model_->Query(filter_, context_.settings.netTip);
  ShowNoRecordLabel();
}

void NetRecordsPage::ShowTotals() {
  model_->ShowTotals(context_.settings.netTip);
  ShowNoRecordLabel();
}

// Three checks run in order: no records at all, nothing deletable selected, then the user cancels.
// Each one returns without touching the records.
void NetRecordsPage::DeleteRecords() {
  if (!model_->HasRecords()) {
    Tell(NetRecordsModel::NoRecordText(context_.settings.English()));
    return;
  }
  const std::vector<std::int64_t> ids = SelectedIds();
  if (ids.empty()) {
    Tell(Text("Please choose one record to delete!", "请选择要删除的记录!"));
    return;
  }
  if (!context_.prompter.AskOkCancel(
          Text("Are you sure to delete this record?", "确定要删除这条记录吗?"),
          Text("Tip message", "提示信息"), Prompter::Icon::Question)) {
    return;
  }
  // Hide gets every selected id at once, and its result goes to the model's Forget, so the table
  // drops those rows without a new query.
  model_->Forget(records_.Hide(ids));
  ShowNoRecordLabel();
}

void NetRecordsPage::EraseAll() {
  if (!context_.prompter.AskOkCancel(
          Text("Are you sure to delete all record?", "确定要删除全部记录吗?"),
          Text("Tip message", "提示信息"), Prompter::Icon::Question)) {
    return;
  }
  // Read back rather than emptied: after a failed statement the list shows what is still kept.
  records_.EraseAll();
  model_->Refresh();
  ShowNoRecordLabel();
}

}  // namespace k2760
