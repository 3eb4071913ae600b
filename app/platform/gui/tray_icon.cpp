/*
 * Wraps a QSystemTrayIcon with the program's icon and a tooltip, turning a click or double-click
 * on it into restoreRequested.
 */
#include "platform/gui/tray_icon.h"

#include <QSystemTrayIcon>

#include "ui/icons.h"

namespace k2760 {

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(AppIcon(), this)) {
  icon_->setToolTip(QStringLiteral("Tarvo K2760"));
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    // Other reasons, such as the context menu or a middle click, are ignored.
    if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
      emit restoreRequested();
  });
}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Show() { icon_->show(); }

void TrayIcon::Hide() { icon_->hide(); }

bool TrayIcon::IsShown() const { return icon_->isVisible(); }

}  // namespace k2760
