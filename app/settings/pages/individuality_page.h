// The Individuality page: the five usage-warning thresholds, whether the card keeps received and
// sent messages, and the command to run when the computer sleeps. Thin: the fields come from and
// go to individuality.h; Cancel on the save question changes nothing.
#pragma once

#include "settings/individuality.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace k2760 {

class UsageWarningControl;
struct AppContext;

class IndividualityPage : public QWidget {
  Q_OBJECT

 public:
  IndividualityPage(AppContext& context, UsageWarningControl* warnings, QWidget* parent = nullptr);

  QLineEdit* ThresholdEdit(int index) const { return thresholds_[index]; }
  QCheckBox* KeepReceivedBox() const { return keepReceived_; }
  QCheckBox* KeepSentBox() const { return keepSent_; }
  QLineEdit* SuspendCommandEdit() const { return suspendCommand_; }
  QPushButton* DefaultButton() const { return default_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

  void Show(const IndividualityFields& fields);
  IndividualityFields Fields() const;
  // Shows the values in use again.
  void Cancel();
  void Save();

 private:
  AppContext& context_;
  UsageWarningControl* warnings_;
  std::array<QLineEdit*, kThresholdFields.size()> thresholds_{};
  QCheckBox* keepReceived_;
  QCheckBox* keepSent_;
  QLineEdit* suspendCommand_;
  QPushButton* default_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace k2760
