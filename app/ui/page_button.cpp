/*
 * Sets up a page-bar button: checkable, icon above caption, fixed size and never taking focus.
 * Auto-exclusivity is off, so checking one button does not uncheck the others.
 */
#include "ui/page_button.h"

namespace k2760 {

PageButton::PageButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QToolButton(parent) {
  setObjectName(QStringLiteral("pageButton"));
  setIcon(icon);
  setText(text);
  setToolTip(text);
  setCheckable(true);
  setAutoExclusive(false);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setIconSize({28, 28});
  setFixedSize(84, 62);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

}  // namespace k2760
