#include "settings/pages/settings_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace k2760 {
namespace {

// Wide enough for the longest menu title in either language ("Individuality").
constexpr int kMenuWidth = 130;

}  // namespace

SettingsDialog::SettingsDialog(bool english, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("settingsDialog"));
  setWindowTitle(english ? QStringLiteral("Setting") : QStringLiteral("设置"));

  menu_ = new QListWidget(this);
  menu_->setFixedWidth(kMenuWidth);
  pages_ = new QStackedWidget(this);
  auto* body = new QHBoxLayout;
  body->addWidget(menu_);
  body->addWidget(pages_, 1);

  // Every page saves itself when the user confirms, so the window has nothing left to apply.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)
      ->setText(english ? QStringLiteral("Close") : QStringLiteral("关闭"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);

  connect(menu_, &QListWidget::currentRowChanged, pages_, &QStackedWidget::setCurrentIndex);
}

int SettingsDialog::AddPage(const QString& title, QWidget* page) {
  const int index = pages_->addWidget(page);
  menu_->addItem(title);
  if (index == 0) ShowPage(0);
  return index;
}

void SettingsDialog::ShowPage(int index) {
  if (index < 0 || index >= pages_->count()) return;
  menu_->setCurrentRow(index);
}

}  // namespace k2760
