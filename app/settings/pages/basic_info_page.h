// The Basic info page: the product's facts, the card's port, the area code and the language of
// the next start. Thin: the fields come from and go to basic_info.h.
#pragma once

#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace k2760 {

struct AppContext;

class BasicInfoPage : public QWidget {
  Q_OBJECT

 public:
  // nextLanguage: the language saved for the next start in this run, kept by the caller.
  BasicInfoPage(AppContext& context, std::optional<int>& nextLanguage, QWidget* parent = nullptr);

  QLineEdit* AreaCodeEdit() const { return areaCode_; }
  QComboBox* LanguageList() const { return language_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

  void Save();
  // Shows the values in use again.
  void Cancel();

 private:
  AppContext& context_;
  std::optional<int>& nextLanguage_;
  QLineEdit* areaCode_;
  QComboBox* language_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace k2760
