#include "settings/pages/settings_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace k2760 {
namespace {

// Wide enough for the longest menu title in either language ("Individuality").
constexpr int kMenuWidth = 130;
// Room for the tallest page (PIN set), so the window keeps its size from page to page.
constexpr int kMinWidth = 620;
constexpr int kMinHeight = 470;

}  // namespace

SettingsDialog::SettingsDialog(bool english, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("settingsDialog"));
  setWindowTitle(english ? QStringLiteral("Setting") : QStringLiteral("设置"));
  setMinimumSize(kMinWidth, kMinHeight);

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

  connect(menu_, &QListWidget::currentRowChanged, this, &SettingsDialog::Choose);
}

int SettingsDialog::AddPage(const QString& title, QWidget* page) {
  const int index = pages_->addWidget(page);
  creators_.emplace_back();
  menu_->addItem(title);
  if (index == 0) ShowPage(0);
  return index;
}

int SettingsDialog::AddPage(const QString& title, std::function<QWidget*()> create) {
  // A stand-in holds the place until the page is chosen.
  const int index = pages_->addWidget(new QWidget(pages_));
  creators_.push_back(std::move(create));
  menu_->addItem(title);
  if (index == 0) ShowPage(0);
  return index;
}

QWidget* SettingsDialog::Page(int index) {
  if (index < 0 || index >= pages_->count()) return nullptr;
  if (std::function<QWidget*()> create = std::exchange(creators_[index], {})) {
    QWidget* standIn = pages_->widget(index);
    QWidget* page = create();
    pages_->insertWidget(index, page);
    pages_->removeWidget(standIn);
    standIn->deleteLater();
  }
  return pages_->widget(index);
}

void SettingsDialog::Choose(int index) {
  if (QWidget* page = Page(index)) pages_->setCurrentWidget(page);
}

void SettingsDialog::ShowPage(int index) {
  if (index < 0 || index >= pages_->count()) return;
  menu_->setCurrentRow(index);
}

}  // namespace k2760
