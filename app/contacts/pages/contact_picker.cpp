/*
 * Dialog that lists the contacts of one storage place, loaded through ContactStore, and hands the
 * numbers of the picked rows to the picked callback before accepting. Loads and searches answer
 * through callbacks. Each request takes a new generation number, and Show drops any answer whose
 * generation is no longer the latest, so a slow read of an earlier place or search never
 * overwrites a newer one. A QPointer guards each callback in case the dialog is gone by the time
 * the store answers.
 */
#include "contacts/pages/contact_picker.h"

#include "contacts/contact_groups.h"
#include "contacts/contact_list_model.h"
#include "contacts/contact_store.h"
#include "contacts/contact_texts.h"
#include "core/app_context.h"
#include "ui/record_table.h"

#include <QComboBox>
#include <QPointer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace k2760 {
namespace {

// The order must match the items of place_. Place() indexes this array with the combo index
// clamped to 0..2.
constexpr StoragePlace kPlaces[] = {StoragePlace::kPc, StoragePlace::kUim, StoragePlace::kCard};
constexpr int kNameWidth = 100;
constexpr int kNumberWidth = 150;

}  // namespace

ContactPicker::ContactPicker(AppContext& context, ContactStore& store, bool several,
                             std::function<void(const QStringList&)> picked, QWidget* parent)
    : QDialog(parent), context_(context), store_(store), picked_(std::move(picked)) {
  setObjectName(QStringLiteral("contactPicker"));
  setWindowTitle(Text("Phone list", "电话本"));
  const bool english = context_.settings.English();

  place_ = new QComboBox(this);
  place_->setToolTip(Text("Save Position", "存储位置"));
  for (StoragePlace place : kPlaces) place_->addItem(Pick(PlaceLabel(place), english));
  group_ = new QComboBox(this);
  group_->setToolTip(Text("Group", "群组"));
  group_->addItem(Text("All", "全部"));
  // Item 0 is "All" and item i is group i, because ShowPlace passes the combo index itself to Load
  // as the group.
  for (int group = 1; group <= kGroupCount; ++group) group_->addItem(Pick(GroupNames(group), english));
  field_ = new QComboBox(this);
  field_->setToolTip(Text("FILTER", "过滤条件"));
  field_->addItem(Text("Name", "姓名"));
  field_->addItem(Text("Phone", "号码"));
  field_->setCurrentIndex(1);
  keyword_ = new QLineEdit(this);
  keyword_->setPlaceholderText(Text("<Keyword>", "<查询关键字>"));
  keyword_->setClearButtonEnabled(true);
  auto* search = new QPushButton(Text("Search", "查询"), this);
  search->setToolTip(Text("Search", "查询"));

  model_ = new ContactListModel(this);
  model_->UsePickerCaptions();
  filter_ = new ContactFilterModel(this);
  filter_->setSourceModel(model_);
  list_ = NewRecordTable(filter_, this);
  list_->setSortingEnabled(true);
  list_->sortByColumn(ContactListModel::kSerial, Qt::AscendingOrder);
  // Without several, only one row can be picked, so the callback gets at most one number.
  if (!several) list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every column from kHome on is hidden, leaving only the columns before it, whose name and phone
  // widths are set below.
  for (int column = ContactListModel::kHome; column < ContactListModel::kColumnCount; ++column) {
    list_->setColumnHidden(column, true);
  }
  list_->setColumnWidth(ContactListModel::kName, kNameWidth);
  list_->setColumnWidth(ContactListModel::kPhone, kNumberWidth);
  status_ = new QLabel(this);

  // The composer adds to its send list; the call page takes one number.
  add_ = new QPushButton(several ? Text("Add to send list", "添加到发送列表") : Text("Select", "选择"),
                         this);
  if (several) add_->setToolTip(Text("Add to send list", "将选中的联系人添加到发送列表中去"));
  // As the default button, Enter anywhere in the dialog runs AddSelected.
  add_->setDefault(true);
  auto* cancel = new QPushButton(Text("Cancel", "取消"), this);

  auto* top = new QHBoxLayout;
  top->addWidget(place_);
  top->addWidget(group_);
  top->addWidget(field_);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(keyword_, 1);
  searchRow->addWidget(search);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(add_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(searchRow);
  layout->addWidget(status_);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  resize(360, 360);

  // Changing either the place or the group re-runs ShowPlace, which throws away the list shown,
  // including a search result.
  connect(place_, &QComboBox::currentIndexChanged, this, &ContactPicker::ShowPlace);
  connect(group_, &QComboBox::currentIndexChanged, this, &ContactPicker::ShowPlace);
  connect(search, &QPushButton::clicked, this, &ContactPicker::Search);
  connect(keyword_, &QLineEdit::textChanged, filter_, &ContactFilterModel::SetKeyword);
  connect(add_, &QPushButton::clicked, this, &ContactPicker::AddSelected);
  connect(list_, &QTableView::doubleClicked, this, &ContactPicker::AddSelected);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  ShowPlace();
}

QString ContactPicker::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

StoragePlace ContactPicker::Place() const { return kPlaces[std::clamp(place_->currentIndex(), 0, 2)]; }

void ContactPicker::Show(PlaceContents contents, std::uint64_t generation) {
  // The answer is dropped when a newer ShowPlace or Search has bumped generation_ since this
  // request was made.
  if (generation != generation_) return;
  status_->setText(contents.outcome.message);
  model_->SetContacts(std::move(contents.contacts), context_.settings.English());
}

void ContactPicker::ShowPlace() {
  const StoragePlace place = Place();
  // The group only applies to places that IsCardPlace rejects; for card places, Load is always
  // asked for kAllGroups.
  group_->setEnabled(!IsCardPlace(place));
  // The generation is bumped before the list is cleared, so any answer still pending becomes
  // stale.
  const std::uint64_t generation = ++generation_;
  model_->SetContacts({}, context_.settings.English());
  // While the modem is online, a card place is not read at all. The list stays empty and the
  // status explains why, and the bumped generation still drops older answers.
  if (IsCardPlace(place) && context_.state.modemState == kModemOnline) {
    status_->setText(Pick(contact_text::kSurfingNoQuery, context_.settings.English()));
    return;
  }
  // Card reads show "Reading..." until Show replaces it with the outcome message; for the PC, the
  // status is cleared.
  status_->setText(IsCardPlace(place) ? Text("Reading...", "正在读取...") : QString());
  QPointer<ContactPicker> self(this);
  store_.Load(place, IsCardPlace(place) ? kAllGroups : group_->currentIndex(),
              [self, generation](PlaceContents contents) {
                if (self) self->Show(std::move(contents), generation);
              });
}

void ContactPicker::Search() {
  const QString keyword = keyword_->text().trimmed();
  // A blank or all-space keyword does nothing and leaves the current list in place.
  if (keyword.isEmpty()) return;
  const std::uint64_t generation = ++generation_;
  // The keyword filter is cleared because the list will hold only the matches. The edit keeps its
  // text.
  filter_->SetKeyword({});
  model_->SetContacts({}, context_.settings.English());
  const SearchField field = field_->currentIndex() == 0 ? SearchField::kName : SearchField::kPhone;
  QPointer<ContactPicker> self(this);
  store_.Search(Place(), field, keyword, [self, generation](PlaceContents contents) {
    if (self) self->Show(std::move(contents), generation);
  });
}

// Rows are mapped to the source and sorted, so numbers come in model order. Each mobile is cut to
// kCardNumberChars before trimming, so leading blanks count toward that limit, and empty results
// are skipped.
void ContactPicker::AddSelected() {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    rows.push_back(filter_->mapToSource(index).row());
  }
  std::sort(rows.begin(), rows.end());
  QStringList numbers;
  for (int row : rows) {
    const Contact* contact = model_->ContactAt(row);
    if (contact == nullptr) continue;
    const QString number = contact->mobile.left(kCardNumberChars).trimmed();
    if (!number.isEmpty()) numbers << number;
  }
  // When no picked row has a number, the callback is not called and the dialog stays open.
  if (numbers.isEmpty()) return;
  // An empty callback is skipped, but the dialog is still accepted.
  if (picked_) picked_(numbers);
  accept();
}

}  // namespace k2760
