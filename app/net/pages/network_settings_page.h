// The Networking page of the Setting dialog: the "Default" and "Custom" dial-up account sets,
// each with its number to dial, user name, password, home page and rate. Thin: the fields come
// from and go to network_settings.h; saving asks first and tells the user what went wrong.
#pragma once

#include "net/network_settings.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace k2760 {

struct AppContext;

class NetworkSettingsPage : public QWidget {
  Q_OBJECT

 public:
  explicit NetworkSettingsPage(AppContext& context, QWidget* parent = nullptr);

  // Pieces the tests use.
  QRadioButton* DefaultRadio() const { return defaultSet_; }
  QRadioButton* CustomRadio() const { return customSet_; }
  QLineEdit* NumberEdit() const { return number_; }
  QLineEdit* UserEdit() const { return user_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* HomePageEdit() const { return homePage_; }
  QLineEdit* RateEdit() const { return rate_; }
  QPushButton* DefaultValuesButton() const { return defaults_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* UndoButton() const { return undo_; }

  // Shows the chosen set's stored fields; unsaved edits are dropped.
  void SelectSet(AccountSet set);
  // Shows the selected set's stored fields again.
  void Undo();
  // The default values under the "Default" radio, not stored until saved.
  void FillDefaultValues();
  void Save();

 private:
  QString Text(const char* english, const char* chinese) const;
  AccountSet ShownSet() const;
  void Show(AccountSet set, const NetworkAccount& account);
  NetworkFields Fields() const;

  AppContext& context_;
  QRadioButton* defaultSet_;
  QRadioButton* customSet_;
  QLineEdit* number_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLineEdit* homePage_;
  QLineEdit* rate_;
  QPushButton* defaults_;
  QPushButton* save_;
  QPushButton* undo_;
};

}  // namespace k2760
