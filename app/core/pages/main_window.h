// The main window: a fixed-size frameless window with a header band (title, clock, Minimize,
// Close), the page bar (Connect, Call, Message, Contact, Expand), the page area and the status
// panel; plus the two slide-up notifiers, the tray icon and the sound player. What it shows
// comes from the MainWindowController; the user's clicks go back to it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

class QAbstractButton;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace k2760 {

struct AppContext;
class MainWindowController;
class NotifierPopup;
class PageFactory;
class SoundPlayer;
class StatusPanel;
class TrayIcon;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(AppContext& context, MainWindowController& controller, const PageFactory& pages,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // Pieces the program's tests look at.
  QAbstractButton* PageButton(int page) const;  // 0..3: Connect, Call, Message, Contact
  QAbstractButton* ExpandButton() const;
  QAbstractButton* CloseButton() const;
  QAbstractButton* MinimizeButton() const;
  QMenu* ExpandMenu() const { return expandMenu_; }
  QWidget* CurrentPage() const { return currentPage_; }
  QWidget* StartupBackdropWidget() const { return backdrop_; }
  StatusPanel* Panel() const { return panel_; }
  QString ClockText() const;
  NotifierPopup* MessageNotifier() const { return messageNotifier_; }
  NotifierPopup* CallNotifier() const { return callNotifier_; }
  NotifierPopup* UsageNotifier() const { return usageNotifier_; }
  SoundPlayer* Sounds() const { return sounds_; }

  // Shows the help page (the Expand menu's Help entry).
  void OpenHelp();
  void ShowAbout();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildHeader();
  QWidget* BuildPageBar();
  void BuildExpandMenu();
  void ConnectController();
  void ShowPageWidget(int page);
  void OnPageButtonsEnabled(bool enabled);
  void OnTrayStateChanged(bool inTray);
  QString Text(const char* english, const char* chinese) const;

  AppContext& context_;
  MainWindowController& controller_;
  const PageFactory& pages_;

  QLabel* clock_ = nullptr;
  QWidget* header_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QToolButton* minimizeButton_ = nullptr;
  std::array<QAbstractButton*, 4> pageButtons_{};
  QToolButton* expandButton_ = nullptr;
  QMenu* expandMenu_ = nullptr;
  QFrame* pageArea_ = nullptr;
  QPointer<QWidget> currentPage_;
  QPointer<QWidget> backdrop_;
  StatusPanel* panel_ = nullptr;
  NotifierPopup* messageNotifier_ = nullptr;
  NotifierPopup* callNotifier_ = nullptr;
  NotifierPopup* usageNotifier_ = nullptr;  // the usage warnings
  TrayIcon* tray_ = nullptr;
  SoundPlayer* sounds_ = nullptr;
};

}  // namespace k2760
