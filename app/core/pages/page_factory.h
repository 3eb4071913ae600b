// Makes the widget of each page of the main window, afresh every time the page is shown. Each
// feature registers its pages here from its entry point.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

namespace k2760 {

class PageFactory {
 public:
  using Creator = std::function<QWidget*(QWidget* parent)>;

  void SetCreator(int page, Creator creator);
  // A new widget for the page (0..6); null for a page nobody registered or any other number.
  QWidget* Create(int page, QWidget* parent) const;

  // The page's name in the language chosen, and the name of its icon.
  static QString Title(int page, bool english);
  static QString IconName(int page);

 private:
  std::array<Creator, 7> creators_;
};

}  // namespace k2760
