// The notification-area icon shown while the main window is minimized to the tray.
#pragma once

#include <QObject>

class QSystemTrayIcon;

namespace k2760 {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(QObject* parent = nullptr);

  // False on desktops without a notification area; the window then minimizes normally.
  static bool Available();

  void Show();
  void Hide();
  bool IsShown() const;

 signals:
  // A left click on the icon.
  void restoreRequested();

 private:
  QSystemTrayIcon* icon_;
};

}  // namespace k2760
