// The PIN set page: PIN protection, automatic entry, change of PIN and unlock, with the card's
// PIN attempts left; when the card asks for its PUK, the unlock part asks for the PUK and the
// new PIN twice instead. Thin: the card work is PinController's; the code fields echo as dots
// and are emptied after every Apply.
#pragma once

#include "settings/pin_card.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace k2760 {

class PinController;
struct AppContext;

class PinPage : public QWidget {
  Q_OBJECT

 public:
  PinPage(AppContext& context, PinController& pins, QWidget* parent = nullptr);

  QCheckBox* ProtectionBox() const { return protection_; }
  QCheckBox* AutoEntryBox() const { return autoEntry_; }
  QCheckBox* ModifyBox() const { return modify_; }
  QCheckBox* UnlockBox() const { return unlock_; }
  QLineEdit* NewPinEdit() const { return newPin_; }
  QLineEdit* ConfirmEdit() const { return confirm_; }
  QLineEdit* PinEdit() const { return pin_; }
  QLineEdit* PukEdit() const { return puk_; }
  QLineEdit* PukNewPinEdit() const { return pukNewPin_; }
  QLineEdit* PukConfirmEdit() const { return pukConfirm_; }
  QLabel* AttemptsValue() const { return attempts_; }
  QLabel* StatusLine() const { return status_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* ResetButton() const { return reset_; }
  // The PUK screen is up: the card asks for its PUK.
  bool PukShown() const;

  void Apply();
  void Reset();

 private:
  QLineEdit* CodeEdit();
  void ShowFacts();
  void UpdateEnabled();
  void ClearCodes();
  void Focus(PinField field);

  AppContext& context_;
  PinController& pins_;
  QLabel* status_;
  QCheckBox* protection_;
  QCheckBox* autoEntry_;
  QCheckBox* modify_;
  QCheckBox* unlock_;
  QLineEdit* newPin_;
  QLineEdit* confirm_;
  QWidget* pinRows_;
  QLineEdit* pin_;
  QWidget* pukRows_;
  QLineEdit* puk_;
  QLineEdit* pukNewPin_;
  QLineEdit* pukConfirm_;
  QLabel* attemptsLabel_;
  QLabel* attempts_;
  QPushButton* apply_;
  QPushButton* reset_;
};

}  // namespace k2760
