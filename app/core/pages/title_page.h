// A page that shows its icon and title: the page area's content for a page whose feature has
// not brought its own page yet.
#pragma once

#include <QWidget>

namespace k2760 {

class TitlePage : public QWidget {
  Q_OBJECT

 public:
  TitlePage(const QString& title, const QString& iconName, QWidget* parent = nullptr);

  QString Title() const { return title_; }

 private:
  QString title_;
};

}  // namespace k2760
