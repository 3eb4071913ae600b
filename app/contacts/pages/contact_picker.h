// The contact picker: the contacts of a chosen place (PC, UIM Card, Wireless Card) with a group
// for the PC, a keyword that narrows the list as it is typed, a Search of the place by name or
// number, and "Add to send list" for the rows selected. The composer's "Add phone from phone
// list" picks several numbers, the call page's "Find in directory" one.
#pragma once

#include "contacts/contact.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace k2760 {

class ContactFilterModel;
class ContactListModel;
class ContactStore;
struct AppContext;
struct PlaceContents;

class ContactPicker final : public QDialog {
  Q_OBJECT

 public:
  // `picked` gets the numbers of the rows selected, in list order, when the user adds them.
  ContactPicker(AppContext& context, ContactStore& store, bool several,
                std::function<void(const QStringList& numbers)> picked, QWidget* parent = nullptr);

  QComboBox* PlaceBox() const { return place_; }
  QComboBox* GroupBox() const { return group_; }
  QComboBox* FieldBox() const { return field_; }
  QLineEdit* KeywordEdit() const { return keyword_; }
  QTableView* List() const { return list_; }
  QLabel* StatusLabel() const { return status_; }
  QPushButton* AddButton() const { return add_; }
  ContactListModel* Model() const { return model_; }

  void ShowPlace();
  void Search();
  void AddSelected();

 private:
  void Show(PlaceContents contents, std::uint64_t generation);
  StoragePlace Place() const;
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  ContactStore& store_;
  std::function<void(const QStringList&)> picked_;
  ContactListModel* model_;
  ContactFilterModel* filter_;
  QComboBox* place_;
  QComboBox* group_;
  QComboBox* field_;
  QLineEdit* keyword_;
  QTableView* list_;
  QLabel* status_;
  QPushButton* add_;
  std::uint64_t generation_ = 0;
};

}  // namespace k2760
