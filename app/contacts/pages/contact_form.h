// The contact form: every field of a PC contact, or name and number for a card entry (the
// other fields are disabled there: a card entry cannot keep them). Each field takes as much as
// the PC keeps, and never less than the value it opened with, so opening and saving a contact
// never shortens it.
#pragma once

#include "contacts/contact.h"

#include <QWidget>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace k2760 {

class ContactForm final : public QWidget {
  Q_OBJECT

 public:
  ContactForm(bool english, QWidget* parent = nullptr);

  void Fill(const Contact& contact);
  Contact Typed() const;

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* PhoneEdit() const { return phone_; }
  QLineEdit* EmailEdit() const { return email_; }
  QLineEdit* HomePhoneEdit() const { return home_; }
  QComboBox* GroupBox() const { return group_; }
  // "Save to": shown for a new contact only.
  QComboBox* PlaceBox() const { return place_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

 signals:
  void saveClicked();
  void cancelClicked();

 private:
  // A card entry keeps a name and a number only.
  void EnableFieldsFor(StoragePlace place);

  bool english_;
  QFormLayout* fields_;
  QComboBox* place_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QLineEdit* nick_;
  QLineEdit* home_;
  QLineEdit* office_;
  QComboBox* group_;
  QLineEdit* email_;
  QLineEdit* homeAddress_;
  QLineEdit* companyName_;
  QLineEdit* companyAddress_;
  QPushButton* save_;
  QPushButton* cancel_;
};

// "Copy to another place": name, number, group and the place to save to (the two places other
// than the contact's own). The group is the PC's only: it reads "Default" for a card place.
class CopyForm final : public QWidget {
  Q_OBJECT

 public:
  CopyForm(bool english, QWidget* parent = nullptr);

  // One contact, or several of one place (name and number then say how many).
  void Fill(const ContactList& contacts);
  Contact Typed() const;
  StoragePlace Target() const;

  QComboBox* TargetBox() const { return target_; }
  QComboBox* GroupBox() const { return group_; }
  QPushButton* SaveButton() const { return save_; }

 signals:
  void saveClicked();
  void cancelClicked();

 private:
  void OnTargetChanged();

  bool english_;
  QLineEdit* name_;
  QLineEdit* phone_;
  QComboBox* group_;
  QComboBox* target_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace k2760
