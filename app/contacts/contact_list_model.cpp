/*
 * Shows a contact list as an eleven-column table and narrows it by keyword. SetContacts replaces
 * the whole list with a model reset. data, headerData and flags read the list through ContactAt,
 * which gives null for the placeholder row shown when the list is empty. ContactFilterModel sits
 * on top of this model, sorts by kSortRole and hides rows without the keyword; it casts its source
 * model to ContactListModel, so it must be given one.
 */
#include "contacts/contact_list_model.h"

#include "contacts/contact_texts.h"

namespace k2760 {
namespace {

struct ColumnRow {
  TwinText title;
  int width;  // pixels
};

// Indexed by the Column enum, so the row order here must follow the enum's order.
const ColumnRow kColumns[ContactListModel::kColumnCount] = {
    {{"Name", "姓   名"}, 80},
    {{"Phone", "私人电话"}, 80},
    {{"Home", "住宅电话"}, 80},
    {{"Company", "公司电话"}, 80},
    {{"Email", "Email"}, 150},
    {{"Home Address", "住宅地址"}, 200},
    {{"Company Name", "公司名称"}, 200},
    {{"Company Address", "公司地址"}, 200},
    {{"Appellation", "称谓"}, 50},
    {{"Group", "群  组"}, 80},
    {{"Serial Number", "序  号"}, 80},
};

// Unknown columns give an empty string. The serial column shows the contact's key as text.
QString Field(const Contact& c, int column) {
  switch (column) {
    case ContactListModel::kName: return c.name;
    case ContactListModel::kPhone: return c.mobile;
    case ContactListModel::kHome: return c.homeTel;
    case ContactListModel::kCompany: return c.companyTel;
    case ContactListModel::kEmail: return c.email;
    case ContactListModel::kHomeAddress: return c.homeAddress;
    case ContactListModel::kCompanyName: return c.companyName;
    case ContactListModel::kCompanyAddress: return c.companyAddress;
    case ContactListModel::kAppellation: return c.nick;
    case ContactListModel::kGroup: return c.group;
    case ContactListModel::kSerial: return QString::number(c.key);
    default: return {};
  }
}

}  // namespace

ContactListModel::ContactListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ContactListModel::SetContacts(ContactList contacts, bool english) {
  // The reset makes views drop every row at once, and it also makes them pick up the new language
  // in headers and in the placeholder text.
  beginResetModel();
  contacts_ = std::move(contacts);
  english_ = english;
  endResetModel();
}

const Contact* ContactListModel::ContactAt(int row) const {
  if (row < 0 || row >= static_cast<int>(contacts_.size())) return nullptr;
  return &contacts_[static_cast<std::size_t>(row)];
}

int ContactListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // An empty list still reports one row, the "No Record" placeholder at row 0, for which ContactAt
  // gives null.
  return contacts_.empty() ? 1 : static_cast<int>(contacts_.size());
}

int ContactListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Contact* contact = ContactAt(index.row());
  if (contact == nullptr) {
    // Only the Name cell of the placeholder shows text; its other cells stay blank.
    if (role == Qt::DisplayRole && index.column() == kName) {
      return Pick(contact_text::kNoRecord, english_);
    }
    return {};
  }
  if (role == Qt::DisplayRole) return Field(*contact, index.column());
  if (role == kSortRole) {
    // The serial sorts as a number, so key 10 follows 9; as text, "10" would come before "9".
    if (index.column() == kSerial) return contact->key;
    return Field(*contact, index.column());
  }
  return {};
}

QVariant ContactListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount) {
    return {};
  }
  // The picker captions replace only the Name and Phone titles; the other columns keep their usual
  // ones.
  if (pickerCaptions_ && section == kName) return Pick({"Name", "姓名"}, english_);
  if (pickerCaptions_ && section == kPhone) return Pick({"Phone", "号码"}, english_);
  return Pick(kColumns[section].title, english_);
}

Qt::ItemFlags ContactListModel::flags(const QModelIndex& index) const {
  // The "No Record" row stands for no contact: nothing can be done with it.
  if (!index.isValid() || ContactAt(index.row()) == nullptr) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

int ContactListModel::ColumnWidth(int column) {
  return column >= 0 && column < kColumnCount ? kColumns[column].width : 0;
}

ContactFilterModel::ContactFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
  setSortRole(ContactListModel::kSortRole);
  setSortCaseSensitivity(Qt::CaseInsensitive);
  setSortLocaleAware(true);
}

void ContactFilterModel::SetKeyword(const QString& keyword) {
  const QString trimmed = keyword.trimmed();
  // The comparison is made after trimming, so typing a trailing blank does not filter the rows
  // again.
  if (trimmed == keyword_) return;
  keyword_ = trimmed;
  invalidateRowsFilter();
}

bool ContactFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  // With no keyword every row passes, the placeholder included; with a keyword the placeholder is
  // always hidden.
  if (keyword_.isEmpty()) return true;
  const auto* list = static_cast<const ContactListModel*>(sourceModel());
  const Contact* contact = list->ContactAt(sourceRow);
  if (contact == nullptr) return false;
  // Only the name and the three numbers are searched; e-mail, addresses and group are not.
  for (const QString* field : {&contact->name, &contact->mobile, &contact->homeTel, &contact->companyTel}) {
    if (field->contains(keyword_, Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace k2760
