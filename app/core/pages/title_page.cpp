/*
 * Shows the named icon at 48 pixels above the title, both centred between two equal stretches. The
 * title is also kept in title_ so Title() can return it.
 */
#include "core/pages/title_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/icons.h"

namespace k2760 {

TitlePage::TitlePage(const QString& title, const QString& iconName, QWidget* parent)
    : QWidget(parent), title_(title) {
  setObjectName(QStringLiteral("titlePage"));
  auto* icon = new QLabel(this);
  icon->setPixmap(NamedIcon(iconName).pixmap(48, 48));
  icon->setAlignment(Qt::AlignCenter);
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("pageTitle"));
  heading->setAlignment(Qt::AlignCenter);

  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addWidget(icon);
  layout->addSpacing(6);
  layout->addWidget(heading);
  layout->addStretch(1);
}

}  // namespace k2760
