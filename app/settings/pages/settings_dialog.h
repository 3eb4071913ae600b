// The Setting window: a menu of pages on the left, the chosen page on the right, and Close. It
// knows no page: each feature adds its own with AddPage, and each page saves itself. A page
// given as a function is built the first time it is chosen, so the window opens at once.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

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
  // Appends a page that `create` builds when it is first chosen.
  int AddPage(const QString& title, std::function<QWidget*()> create);
  void ShowPage(int index);
  // The page at `index`, built if it was not yet; nullptr for no such page.
  QWidget* Page(int index);

  // Pieces the tests use.
  QListWidget* Menu() const { return menu_; }
  QStackedWidget* Pages() const { return pages_; }

 private:
  void Choose(int index);

  QListWidget* menu_;
  QStackedWidget* pages_;
  std::vector<std::function<QWidget*()>> creators_;  // empty once the page is built
};

}  // namespace k2760
