// The Contact page's list: eleven columns over the contacts of one place, a single "No Record"
// row (that stands for no contact and cannot be selected) when there are none, and the filter
// that narrows the loaded list as the user types, without asking the card again.
#pragma once

#include "contacts/contact.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace k2760 {

class ContactListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kName, kPhone, kHome, kCompany, kEmail, kHomeAddress, kCompanyName, kCompanyAddress,
    kAppellation, kGroup, kSerial, kColumnCount
  };
  // Sorting compares this role: the key as a number, the rest as text.
  static constexpr int kSortRole = Qt::UserRole + 1;

  explicit ContactListModel(QObject* parent = nullptr);

  void SetContacts(ContactList contacts, bool english);
  // The picker's captions for its two columns ("Name", "Phone" / "姓名", "号码").
  void UsePickerCaptions() { pickerCaptions_ = true; }
  const ContactList& Contacts() const { return contacts_; }
  // The contact of a row; null for the "No Record" row.
  const Contact* ContactAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  static int ColumnWidth(int column);

 private:
  ContactList contacts_;
  bool english_ = true;
  bool pickerCaptions_ = false;
};

// Rows whose name or any number holds the keyword (any case). Sorting goes by kSortRole.
class ContactFilterModel final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit ContactFilterModel(QObject* parent = nullptr);
  void SetKeyword(const QString& keyword);
  QString Keyword() const { return keyword_; }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QString keyword_;
};

}  // namespace k2760
