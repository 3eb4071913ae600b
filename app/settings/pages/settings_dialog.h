// The Setting window: a menu of pages on the left, the chosen page on the right, and Close. It
// knows no page: each feature adds its own with AddPage, and each page saves itself.
#pragma once

#include <QDialog>

class QListWidget;
class QStackedWidget;

namespace k2760 {

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // `english`: the language in force, for the window's own title and button.
  explicit SettingsDialog(bool english, QWidget* parent = nullptr);

  // Appends a page under its menu title and takes ownership of it; returns its index. The first
  // page added is shown first.
  int AddPage(const QString& title, QWidget* page);
  void ShowPage(int index);

  // Pieces the tests use.
  QListWidget* Menu() const { return menu_; }
  QStackedWidget* Pages() const { return pages_; }

 private:
  QListWidget* menu_;
  QStackedWidget* pages_;
};

}  // namespace k2760
