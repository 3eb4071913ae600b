/*
 * Builds a centred column: the program's logo, its name, the given caption and a small busy bar.
 * Object names let a style sheet reach the title, caption and bar.
 */
#include "core/pages/startup_backdrop.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/icons.h"

namespace k2760 {

StartupBackdrop::StartupBackdrop(const QString& text, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("startupBackdrop"));
  auto* logo = new QLabel(this);
  logo->setPixmap(AppIcon().pixmap(72, 72));
  logo->setAlignment(Qt::AlignCenter);
  auto* name = new QLabel(QStringLiteral("K2760"), this);
  name->setObjectName(QStringLiteral("backdropTitle"));
  name->setAlignment(Qt::AlignCenter);
  auto* caption = new QLabel(text, this);
  caption->setObjectName(QStringLiteral("backdropText"));
  caption->setAlignment(Qt::AlignCenter);
  auto* progress = new QProgressBar(this);
  progress->setObjectName(QStringLiteral("backdropProgress"));
  progress->setRange(0, 0);  // no known end: the bar runs until the card's clock is read
  progress->setTextVisible(false);
  // The fixed 180 by 6 size keeps the bar a thin strip under the caption instead of filling the
  // layout's width.
  progress->setFixedSize(180, 6);

  auto* layout = new QVBoxLayout(this);
  // The stretches above and below share the spare height equally, so the group stays vertically
  // centred whatever the page area's size.
  layout->addStretch(1);
  layout->addWidget(logo);
  layout->addWidget(name);
  layout->addWidget(caption);
  layout->addSpacing(10);
  layout->addWidget(progress, 0, Qt::AlignHCenter);
  layout->addStretch(1);
}

}  // namespace k2760
