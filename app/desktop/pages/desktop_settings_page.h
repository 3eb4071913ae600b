// The Setting window's Desktop page: start in the tray at login, and where the window's notices
// show (the program's own notifier, the desktop's notifications, or both). Save asks first, as
// the other pages do, Cancel shows the stored choices again; they are read and stored by
// desktop_preferences.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace k2760 {

class DesktopNotifications;
struct AppContext;

class DesktopSettingsPage : public QWidget {
  Q_OBJECT

 public:
  DesktopSettingsPage(AppContext& context, DesktopNotifications& notifications,
                      QWidget* parent = nullptr);

  // Pieces the tests use.
  QCheckBox* StartInTrayBox() const { return startInTray_; }
  QRadioButton* OwnRadio() const { return own_; }
  QRadioButton* DesktopRadio() const { return desktop_; }
  QRadioButton* BothRadio() const { return both_; }
  QLabel* NoServiceNote() const { return noService_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

  void Save();
  void ShowStored();

 private:
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  QCheckBox* startInTray_;
  QRadioButton* own_;
  QRadioButton* desktop_;
  QRadioButton* both_;
  QLabel* noService_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace k2760
