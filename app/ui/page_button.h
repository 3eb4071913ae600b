// A button of the main window's page bar: icon above its caption, checked while its page is
// the one shown.
#pragma once

#include <QToolButton>

namespace k2760 {

class PageButton : public QToolButton {
  Q_OBJECT

 public:
  PageButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);
};

}  // namespace k2760
