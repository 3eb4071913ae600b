/*
 * Builds the Contact page's widgets and hands the user's actions to the ContactBrowser, which
 * holds the list model, the place shown and any open form. The one exception is the typed keyword,
 * which goes straight to the filter model. The page reads the browser back only in Refresh, which
 * runs once at construction and again on each changed signal. Refresh sets the status text, the
 * progress bar, the columns shown and which of the three stacked widgets is current. Table
 * selections are mapped through the filter model to source rows before the browser's model is
 * asked for contacts, because sorting and the keyword reorder and hide rows.
 */
#include "contacts/pages/contact_page.h"

#include "contacts/contact_browser.h"
#include "contacts/contact_groups.h"
#include "contacts/contact_list_model.h"
#include "contacts/pages/contact_form.h"
#include "core/app_context.h"
#include "ui/record_table.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace k2760 {
namespace {

// The PC menu's groups in its order: Friend, Colleague, Kid, Other.
constexpr int kMenuGroups[] = {kFriendGroup, kColleagueGroup, kKidGroup, kOtherGroup};
// The order must match the items added to searchPlace_. Search indexes this array with the combo
// index clamped to 0..2, so adding a place also means widening that clamp.
constexpr StoragePlace kSearchPlaces[] = {StoragePlace::kPc, StoragePlace::kUim, StoragePlace::kCard};
constexpr char kFileFilter[] = "vCard (*.vcf);;CSV (*.csv)";

}  // namespace

// Every widget and layout is parented to this page, so Qt deletes them with it. The closing
// Refresh brings the page in line with whatever state the browser already holds.
ContactPage::ContactPage(AppContext& context, ContactBrowser& browser, QWidget* parent)
    : QWidget(parent), context_(context), browser_(browser) {
  setObjectName(QStringLiteral("contactPage"));
  const bool english = context_.settings.English();

  // Places: PC with its groups, UIM Card, Modem; the page menu.
  auto* pc = new QPushButton(Text("PC", "电脑"), this);
  pc->setObjectName(QStringLiteral("pcButton"));
  auto* pcMenu = new QMenu(pc);
  // "All" comes ahead of the four groups and asks for kAllGroups.
  pcMenu->addAction(Text("All", "全部"), this, [this] { ShowPc(kAllGroups); });
  for (int group : kMenuGroups) {
    // The group is captured by value, so each action shows its own group. Captions are picked
    // once, by the language read at construction.
    pcMenu->addAction(Pick(GroupNames(group), english), this, [this, group] { ShowPc(group); });
  }
  pc->setMenu(pcMenu);
  auto* uim = new QPushButton(Text("UIM Card", "UIM卡"), this);
  uim->setObjectName(QStringLiteral("uimButton"));
  auto* modem = new QPushButton(Text("Modem", "上网卡"), this);
  modem->setObjectName(QStringLiteral("modemButton"));
  auto* more = new QPushButton(Text("More", "更多"), this);
  more->setObjectName(QStringLiteral("moreButton"));
  auto* moreMenu = new QMenu(more);
  moreMenu->addAction(Text("Import...", "导入..."), this, &ContactPage::ImportFile);
  moreMenu->addAction(Text("Export...", "导出..."), this, &ContactPage::ExportFile);
  moreMenu->addSeparator();
  moreMenu->addAction(Text("Delete All", "全部删除"), this, &ContactPage::DeleteAll);
  more->setMenu(moreMenu);
  connect(uim, &QPushButton::clicked, this, &ContactPage::ShowUim);
  connect(modem, &QPushButton::clicked, this, &ContactPage::ShowCard);
  auto* places = new QHBoxLayout;
  for (QPushButton* button : {pc, uim, modem, more}) places->addWidget(button);

  // The keyword narrows the list as it is typed; Search asks the chosen place.
  keyword_ = new QLineEdit(this);
  keyword_->setPlaceholderText(Text("<Keyword>", "<查询关键字>"));
  keyword_->setClearButtonEnabled(true);
  searchPlace_ = new QComboBox(this);
  searchPlace_->setToolTip(Text("Save at", "存储位置"));
  for (StoragePlace place : kSearchPlaces) searchPlace_->addItem(Pick(PlaceLabel(place), english));
  searchField_ = new QComboBox(this);
  searchField_->setToolTip(Text("Search for", "查询条件"));
  searchField_->addItem(Text("Name", "姓名"));
  searchField_->addItem(Text("Phone", "电话"));
  // Phone (index 1) is the default. Search maps index 0 to name and any other index to phone.
  searchField_->setCurrentIndex(1);
  auto* search = new QPushButton(Text("Search", "查询"), this);
  search->setObjectName(QStringLiteral("searchButton"));
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(keyword_, 1);
  searchRow->addWidget(searchPlace_);
  searchRow->addWidget(searchField_);
  searchRow->addWidget(search);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("fillCount"));
  progress_ = new QProgressBar(this);
  // Refresh sets the value from browser_.SlotsRead(), so the bar fills as slots up to kBookSlots
  // are read.
  progress_->setRange(0, kBookSlots);
  progress_->setMaximumHeight(12);
  progress_->setTextVisible(false);

  filter_ = new ContactFilterModel(this);
  // The view shows filter rows, not model rows. Every row taken from the selection must pass
  // through mapToSource before ContactAt.
  filter_->setSourceModel(&browser_.Model());
  list_ = NewRecordTable(filter_, this);
  list_->setSortingEnabled(true);
  list_->sortByColumn(ContactListModel::kSerial, Qt::AscendingOrder);
  list_->verticalHeader()->setDefaultSectionSize(20);
  for (int column = 0; column < ContactListModel::kColumnCount; ++column) {
    list_->setColumnWidth(column, ContactListModel::ColumnWidth(column));
  }
  // The group beside the number, where the narrow page still shows it.
  list_->horizontalHeader()->moveSection(ContactListModel::kGroup, ContactListModel::kHome);

  // Each entry holds an object name, a caption pair and a slot. The object name is what Button()
  // and the tests find a button by.
  const std::pair<const char*, std::pair<TwinText, void (ContactPage::*)()>> buttons[] = {
      {"createButton", {{"Create New", "新建"}, &ContactPage::CreateNew}},
      {"modifyButton", {{"Modify Selected", "修改"}, &ContactPage::ModifySelected}},
      {"copyButton", {{"Copy Selected", "复制"}, &ContactPage::CopySelected}},
      {"deleteButton", {{"Delete Selected", "删除"}, &ContactPage::DeleteSelected}},
      {"messageButton", {{"Sent Message", "发短信"}, &ContactPage::MessageSelected}},
      {"ringBackButton", {{"Ring Back", "回拨"}, &ContactPage::RingBackSelected}},
  };
  auto* buttonGrid = new QGridLayout;
  int cell = 0;
  constexpr int kButtonColumns = 3;
  for (const auto& [name, action] : buttons) {
    auto* button = new QPushButton(Pick(action.first, english), this);
    button->setObjectName(QLatin1String(name));
    connect(button, &QPushButton::clicked, this, action.second);
    // The buttons are told apart by comparing member pointers. Message and Ring Back are enabled
    // only if the browser can message or call at construction; this is not checked again later.
    if (action.second == &ContactPage::MessageSelected) button->setEnabled(browser_.CanMessage());
    if (action.second == &ContactPage::RingBackSelected) button->setEnabled(browser_.CanCall());
    // Row is cell / 3 and column is cell % 3, so the six buttons make two rows of three. For
    // example, cell 4 (messageButton) lands at row 1, column 1.
    buttonGrid->addWidget(button, cell / kButtonColumns, cell % kButtonColumns);
    ++cell;
  }

  listPage_ = new QWidget(this);
  auto* listLayout = new QVBoxLayout(listPage_);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(3);
  listLayout->addLayout(places);
  listLayout->addLayout(searchRow);
  listLayout->addWidget(status_);
  listLayout->addWidget(progress_);
  listLayout->addWidget(list_, 1);
  listLayout->addLayout(buttonGrid);

  form_ = new ContactForm(english, this);
  copy_ = new CopyForm(english, this);
  // Constructing the layout with this installs it on the page. Refresh selects a page by widget,
  // so the order of the addWidget calls only decides which page shows first: the list page.
  stack_ = new QStackedLayout(this);
  stack_->addWidget(listPage_);
  stack_->addWidget(form_);
  stack_->addWidget(copy_);

  connect(search, &QPushButton::clicked, this, &ContactPage::Search);
  connect(keyword_, &QLineEdit::textChanged, filter_, &ContactFilterModel::SetKeyword);
  // Return in the keyword edit runs the same Search as the button.
  connect(keyword_, &QLineEdit::returnPressed, this, &ContactPage::Search);
  connect(list_, &QTableView::doubleClicked, this, &ContactPage::ModifySelected);
  // Save only hands the typed contact to the browser. The page leaves the form only when a later
  // Refresh sees OpenForm() change.
  connect(form_, &ContactForm::saveClicked, this, [this] { browser_.SaveForm(form_->Typed()); });
  connect(form_, &ContactForm::cancelClicked, this, [this] { browser_.CancelForm(); });
  connect(copy_, &CopyForm::saveClicked, this,
          [this] { browser_.SaveCopy(copy_->Typed(), copy_->Target()); });
  // The copy form's cancel calls CloseForm, while the contact form's cancel calls CancelForm.
  connect(copy_, &CopyForm::cancelClicked, this, [this] { browser_.CloseForm(); });
  connect(&browser_, &ContactBrowser::changed, this, &ContactPage::Refresh);
  Refresh();
}

QString ContactPage::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

QPushButton* ContactPage::Button(const QString& objectName) const {
  // findChild searches every descendant by object name and returns null if none matches.
  return findChild<QPushButton*>(objectName);
}

void ContactPage::Refresh() {
  status_->setText(browser_.StatusText());
  // A card entry keeps a name and a number: its other columns would stay empty.
  const bool card = IsCardPlace(browser_.Place());
  for (int column = ContactListModel::kHome; column < ContactListModel::kSerial; ++column) {
    list_->setColumnHidden(column, card);
  }
  progress_->setVisible(browser_.Busy());
  progress_->setValue(browser_.SlotsRead());
  // The stack is switched and the form filled only when the open form changes. Without this check,
  // any other Refresh, such as a progress tick, would call Fill again and replace the fields being
  // typed.
  const int form = static_cast<int>(browser_.OpenForm());
  if (form == shownForm_) return;
  shownForm_ = form;
  switch (browser_.OpenForm()) {
    case ContactBrowser::Form::kNone:
      stack_->setCurrentWidget(listPage_);
      break;
    case ContactBrowser::Form::kContact:
      form_->Fill(browser_.FormContact());
      stack_->setCurrentWidget(form_);
      // Focus goes to the name field so the user can type right away.
      form_->NameEdit()->setFocus();
      break;
    case ContactBrowser::Form::kCopy:
      copy_->Fill(browser_.CopyContacts());
      stack_->setCurrentWidget(copy_);
      break;
  }
}

// selectedRows gives one index per fully selected row, in view order. Mapping those to source rows
// and sorting them returns contacts in model order, whatever the current sort. Rows for which
// ContactAt returns null are skipped. The contacts are copies.
std::vector<Contact> ContactPage::SelectedContacts() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    rows.push_back(filter_->mapToSource(index).row());
  }
  std::sort(rows.begin(), rows.end());
  std::vector<Contact> contacts;
  for (int row : rows) {
    if (const Contact* contact = browser_.Model().ContactAt(row)) contacts.push_back(*contact);
  }
  return contacts;
}

// Prefers the current row when it is also selected. Otherwise it takes the last entry of
// selectedRows, and returns null when nothing is selected. Only the row of the current index
// matters, so its column is ignored.
const Contact* ContactPage::LastSelected() const {
  const QModelIndex current = list_->selectionModel()->currentIndex();
  if (current.isValid() && list_->selectionModel()->isRowSelected(current.row(), {})) {
    return browser_.Model().ContactAt(filter_->mapToSource(current).row());
  }
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  return rows.isEmpty() ? nullptr : browser_.Model().ContactAt(filter_->mapToSource(rows.last()).row());
}

void ContactPage::ShowPc(int group) { browser_.ShowPlace(StoragePlace::kPc, group); }
void ContactPage::ShowUim() { browser_.ShowPlace(StoragePlace::kUim); }
void ContactPage::ShowCard() { browser_.ShowPlace(StoragePlace::kCard); }

void ContactPage::Search() {
  // The clamp turns an index of -1 (no item chosen) into 0, the PC.
  const StoragePlace place = kSearchPlaces[std::clamp(searchPlace_->currentIndex(), 0, 2)];
  const SearchField field = searchField_->currentIndex() == 0 ? SearchField::kName : SearchField::kPhone;
  const QString keyword = keyword_->text();
  // The list now holds the matches only: the keyword no longer narrows it.
  filter_->SetKeyword({});
  browser_.Search(place, field, keyword);
}

void ContactPage::CreateNew() { browser_.NewContact(); }

void ContactPage::ModifySelected() {
  if (const Contact* contact = LastSelected()) browser_.EditContact(*contact);
}

void ContactPage::MessageSelected() {
  QStringList numbers;
  // Each selected contact's mobile is passed as it is, empty ones included. An empty selection
  // sends an empty list.
  for (const Contact& contact : SelectedContacts()) numbers << contact.mobile;
  browser_.MessageTo(numbers);
}

void ContactPage::RingBackSelected() {
  // Only the last-selected contact is called, even when several rows are selected.
  if (const Contact* contact = LastSelected()) browser_.CallBack(contact->mobile);
}

void ContactPage::CopySelected() { browser_.StartCopy(SelectedContacts()); }

void ContactPage::DeleteSelected() { browser_.DeleteSelected(SelectedContacts()); }

void ContactPage::DeleteAll() { browser_.DeleteAll(); }

void ContactPage::ImportFile() {
  const QString path = QFileDialog::getOpenFileName(this, Text("Import contacts", "导入联系人"), {},
                                                    QString::fromLatin1(kFileFilter));
  // A cancelled dialog returns an empty path, and nothing is imported.
  if (!path.isEmpty()) browser_.ImportFile(path);
}

void ContactPage::ExportFile() {
  const QString path = QFileDialog::getSaveFileName(this, Text("Export contacts", "导出联系人"),
                                                    QStringLiteral("contacts.vcf"),
                                                    QString::fromLatin1(kFileFilter));
  // The chosen path goes to the browser unchanged. The suggested name is only the dialog's
  // default.
  if (!path.isEmpty()) browser_.ExportFile(path);
}

void ContactPage::keyPressEvent(QKeyEvent* event) {
  // Delete removes the selection only while the list page is shown. Every other key, and Delete
  // while a form is open, goes to the base class.
  if (event->key() == Qt::Key_Delete && stack_->currentWidget() == listPage_) {
    DeleteSelected();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace k2760
