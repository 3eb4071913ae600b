// The Contact page (page 3): the places (PC with its groups, UIM Card, Modem), the list of the
// place shown with its fill count, a keyword that narrows the list as it is typed and a Search
// of a chosen place, and the buttons; the contact form and the copy form take the list's room
// while open. Thin: what it shows and does is the ContactBrowser's.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTableView;

namespace k2760 {

class ContactBrowser;
class ContactFilterModel;
class ContactForm;
class CopyForm;
struct AppContext;
struct Contact;

class ContactPage final : public QWidget {
  Q_OBJECT

 public:
  ContactPage(AppContext& context, ContactBrowser& browser, QWidget* parent = nullptr);

  // Pieces the tests use.
  QTableView* List() const { return list_; }
  ContactFilterModel* Filter() const { return filter_; }
  QLineEdit* KeywordEdit() const { return keyword_; }
  QComboBox* SearchPlaceBox() const { return searchPlace_; }
  QComboBox* SearchFieldBox() const { return searchField_; }
  QLabel* StatusLabel() const { return status_; }
  QProgressBar* Progress() const { return progress_; }
  ContactForm* Form() const { return form_; }
  CopyForm* Copy() const { return copy_; }
  QPushButton* Button(const QString& objectName) const;

  void ShowPc(int group);
  void ShowUim();
  void ShowCard();
  void Search();
  void CreateNew();
  void ModifySelected();
  void MessageSelected();
  void RingBackSelected();
  void CopySelected();
  void DeleteSelected();
  void DeleteAll();
  void ImportFile();
  void ExportFile();

 protected:
  void keyPressEvent(class QKeyEvent* event) override;

 private:
  void Refresh();
  std::vector<Contact> SelectedContacts() const;
  const Contact* LastSelected() const;
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  ContactBrowser& browser_;
  QStackedLayout* stack_;
  QWidget* listPage_;
  ContactFilterModel* filter_;
  QTableView* list_;
  QLineEdit* keyword_;
  QComboBox* searchPlace_;
  QComboBox* searchField_;
  QLabel* status_;
  QProgressBar* progress_;
  ContactForm* form_;
  CopyForm* copy_;
  int shownForm_ = -1;
};

}  // namespace k2760
