/*
 * Builds and runs the main window's widgets. The constructor lays out the header, page bar, page
 * area and status panel, then ConnectController() wires the controller's and status model's
 * signals to them and copies the state the controller already holds. On each pageShown, the
 * PageFactory makes the new page and the old one is deleted. A start-up backdrop covers the page
 * area until the controller enables the page buttons, which deletes it. The Close button and
 * window-manager closes both go through the controller's exit sequence, and minimizing and
 * restoring go through its tray state.
 */
#include "core/pages/main_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "core/app_context.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"
#include "core/pages/startup_backdrop.h"
#include "core/prompter.h"
#include "platform/gui/help_page.h"
#include "platform/gui/sound_player.h"
#include "platform/gui/tray_icon.h"
#include "ui/icons.h"
#include "ui/notifier_popup.h"
#include "ui/page_button.h"
#include "ui/status_panel.h"

namespace k2760 {

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 420;
constexpr int kHeaderHeight = 44;
constexpr int kPanelHeight = 30;

// Icon-only 30×30 header button; the text still feeds the tooltip and accessible name, and NoFocus
// keeps clicks from taking keyboard focus.
QToolButton* HeaderButton(const QString& objectName, const QString& icon, const QString& text,
                          QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setIcon(NamedIcon(icon));
  button->setIconSize({16, 16});
  button->setText(text);
  button->setToolTip(text);
  button->setAccessibleName(text);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setFixedSize(30, 30);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

MainWindow::MainWindow(AppContext& context, MainWindowController& controller,
                       const PageFactory& pages, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      context_(context),
      controller_(controller),
      pages_(pages) {
  setObjectName(QStringLiteral("mainWindow"));
  // Needed so the style sheet can paint this plain QWidget's background.
  setAttribute(Qt::WA_StyledBackground);
  setWindowTitle(QStringLiteral("K2760"));
  setWindowIcon(AppIcon());
  // Fixed 540×420 size; the header takes 44 px and the panel 30 px, leaving the rest to the page
  // bar and page area.
  setFixedSize(kWindowWidth, kWindowHeight);

  pageArea_ = new QFrame(this);
  pageArea_->setObjectName(QStringLiteral("pageArea"));
  auto* pageLayout = new QVBoxLayout(pageArea_);
  pageLayout->setContentsMargins(12, 12, 12, 12);
  // The backdrop fills the page area; pages added while it exists stay hidden (see
  // ShowPageWidget).
  backdrop_ = new StartupBackdrop(Text("Initialization...", "正在初始化..."), pageArea_);
  pageLayout->addWidget(backdrop_);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(BuildPageBar());
  body->addWidget(pageArea_, 1);

  panel_ = new StatusPanel(this);
  panel_->setFixedHeight(kPanelHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(BuildHeader());
  layout->addLayout(body, 1);
  layout->addWidget(panel_);

  // Must follow BuildPageBar(), which creates the expandButton_ this connects to.
  // ConnectController() comes last since it uses the panel, clock label, popups, tray and sound
  // player.
  BuildExpandMenu();

  const QString notifierTitle = QStringLiteral("Tarvo K2760");
  messageNotifier_ =
      new NotifierPopup(notifierTitle, StatusIcon(kNewMessageIcon), context_.clock, {}, this);
  callNotifier_ =
      new NotifierPopup(notifierTitle, StatusIcon(kIncomingCallIcon), context_.clock, {}, this);
  usageNotifier_ = new NotifierPopup(notifierTitle, AppIcon(), context_.clock, {}, this);
  tray_ = new TrayIcon(this);
  sounds_ = new SoundPlayer(this);
  // A tray-icon click only clears the controller's tray state; the window shows itself again in
  // OnTrayStateChanged.
  connect(tray_, &TrayIcon::restoreRequested, &controller_, &MainWindowController::RestoreFromTray);

  ConnectController();
}

MainWindow::~MainWindow() = default;

QString MainWindow::Text(const char* english, const char* chinese) const {
  return context_.Text(english, chinese);
}

QWidget* MainWindow::BuildHeader() {
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("header"));
  header_->setAttribute(Qt::WA_StyledBackground);
  header_->setFixedHeight(kHeaderHeight);
  // The filter lets a left press on the header drag the frameless window (see eventFilter).
  header_->installEventFilter(this);

  auto* logo = new QToolButton(header_);
  logo->setObjectName(QStringLiteral("logoButton"));
  logo->setIcon(AppIcon());
  logo->setIconSize({26, 26});
  logo->setFixedSize(32, 32);
  logo->setFocusPolicy(Qt::NoFocus);
  logo->setToolTip(Text("About K2760", "关于 K2760"));
  connect(logo, &QToolButton::clicked, this, &MainWindow::ShowAbout);

  auto* title = new QLabel(QStringLiteral("K2760"), header_);
  title->setObjectName(QStringLiteral("title"));
  auto* subtitle = new QLabel(QStringLiteral("CDMA 1X"), header_);
  subtitle->setObjectName(QStringLiteral("subtitle"));
  clock_ = new QLabel(header_);
  clock_->setObjectName(QStringLiteral("clock"));

  minimizeButton_ = HeaderButton(QStringLiteral("minimizeButton"), QStringLiteral("minimize"),
                                 Text("Minimize", "最小化"), header_);
  closeButton_ = HeaderButton(QStringLiteral("closeButton"), QStringLiteral("close"),
                              Text("Close", "关闭"), header_);
  connect(minimizeButton_, &QToolButton::clicked, &controller_,
          &MainWindowController::MinimizeToTray);
  // Close does not close the widget directly: the exit sequence decides, and its closeRequested
  // signal does the closing.
  connect(closeButton_, &QToolButton::clicked, &controller_.Exit(), &ExitSequence::RequestClose);

  auto* layout = new QHBoxLayout(header_);
  layout->setContentsMargins(8, 0, 6, 0);
  layout->setSpacing(6);
  layout->addWidget(logo);
  layout->addWidget(title);
  layout->addWidget(subtitle, 0, Qt::AlignBottom);
  layout->addStretch(1);
  layout->addWidget(clock_);
  layout->addSpacing(8);
  layout->addWidget(minimizeButton_);
  layout->addWidget(closeButton_);
  return header_;
}

QWidget* MainWindow::BuildPageBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("pageBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedWidth(100);
  auto* layout = new QVBoxLayout(bar);
  layout->setContentsMargins(8, 10, 8, 10);
  layout->setSpacing(6);
  const bool english = context_.settings.English();
  // Only pages 0..3 get a bar button, stored at pageButtons_[page]. They and the Expand button
  // start disabled until OnPageButtonsEnabled(true).
  for (int page = kConnectPage; page <= kContactPage; ++page) {
    auto* button = new k2760::PageButton(NamedIcon(PageFactory::IconName(page)),
                                         PageFactory::Title(page, english), bar);
    button->setEnabled(false);
    // Every click shows the page afresh; ShowPageWidget sets the checked marks.
    connect(button, &QAbstractButton::clicked, this, [this, page] { controller_.ShowPage(page); });
    pageButtons_[page] = button;
    layout->addWidget(button, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);

  expandButton_ = new QToolButton(bar);
  expandButton_->setObjectName(QStringLiteral("expandButton"));
  expandButton_->setIcon(NamedIcon(QStringLiteral("expand")));
  expandButton_->setIconSize({18, 18});
  expandButton_->setText(Text("Expand", "扩展"));
  expandButton_->setToolTip(expandButton_->text());
  expandButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  expandButton_->setFixedSize(84, 34);
  expandButton_->setFocusPolicy(Qt::NoFocus);
  expandButton_->setCursor(Qt::PointingHandCursor);
  expandButton_->setEnabled(false);
  layout->addWidget(expandButton_, 0, Qt::AlignHCenter);
  return bar;
}

void MainWindow::BuildExpandMenu() {
  expandMenu_ = new QMenu(this);
  expandMenu_->setObjectName(QStringLiteral("expandMenu"));
  struct Entry {
    const char* english;
    const char* chinese;
    const char* icon;
    int page;  // -1: the help page
  };
  // Pages 4..6 are reached only through this menu.
  const Entry entries[] = {
      {"Setting(&S)", "设置(&S)", "setting", kSettingPage},
      {"Net record(&N)", "上网记录(&R)", "net-record", kNetRecordPage},
      {"Voice record(&V)", "通话记录(&V)", "voice-record", kVoiceRecordPage},
      {"Help(&H)", "帮助(&H)", "help", -1},
  };
  for (const Entry& entry : entries) {
    QAction* action = expandMenu_->addAction(NamedIcon(QString::fromLatin1(entry.icon)),
                                             Text(entry.english, entry.chinese));
    const int page = entry.page;
    connect(action, &QAction::triggered, this, [this, page] {
      // -1 is the Help entry: it opens the help page and leaves the current page as it is.
      if (page < 0) {
        OpenHelp();
      } else {
        controller_.ShowPage(page);
      }
    });
  }
  connect(expandButton_, &QToolButton::clicked, this, [this] {
    // Beside the button, growing upwards: the button sits at the bottom of the page bar.
    const QPoint bottomRight(expandButton_->width() + 4, expandButton_->height());
    // Example: an 84×34 button gives the point (88, 34), so a menu 120 px tall opens with its
    // bottom edge level with the button's bottom, 4 px to its right.
    expandMenu_->popup(expandButton_->mapToGlobal(bottomRight) -
                       QPoint(0, expandMenu_->sizeHint().height()));
  });
}

void MainWindow::ConnectController() {
  MainWindowController* c = &controller_;
  connect(c, &MainWindowController::pageShown, this, &MainWindow::ShowPageWidget);
  connect(c, &MainWindowController::pageButtonsEnabledChanged, this,
          &MainWindow::OnPageButtonsEnabled);
  StatusModel* status = &controller_.Status();
  connect(status, &StatusModel::panelTextChanged, panel_, &StatusPanel::SetText);
  connect(status, &StatusModel::signalLevelChanged, panel_, &StatusPanel::SetSignalLevel);
  connect(status, &StatusModel::statusIconsChanged, panel_, &StatusPanel::SetIcons);
  connect(status, &StatusModel::clockTextChanged, clock_, &QLabel::setText);
  connect(c, &MainWindowController::soundRequested, sounds_, &SoundPlayer::Play);
  connect(c, &MainWindowController::soundStopRequested, sounds_, &SoundPlayer::Stop);
  connect(
      c, &MainWindowController::notifierRequested, this,
      [this](MainWindowController::Notifier notifier, const QString& text) {
        // Any kind other than a new message or an incoming call, such as a usage warning, falls to
        // the usage notifier.
        NotifierPopup* popup = notifier == MainWindowController::Notifier::NewMessage
                                   ? messageNotifier_
                                   : notifier == MainWindowController::Notifier::IncomingCall
                                         ? callNotifier_
                                         : usageNotifier_;
        popup->Popup(text);
      });
  for (const auto& [popup, notifier] :
       {std::pair{messageNotifier_, MainWindowController::Notifier::NewMessage},
        std::pair{callNotifier_, MainWindowController::Notifier::IncomingCall},
        std::pair{usageNotifier_, MainWindowController::Notifier::UsageWarning}}) {
    // Each popup's click is routed by its fixed kind, so the controller restores the window and
    // runs that kind's opener.
    connect(popup, &NotifierPopup::clicked, c,
            [c, kind = notifier] { c->OnNoticeClicked(kind); });
  }
  connect(c, &MainWindowController::trayStateChanged, this, &MainWindow::OnTrayStateChanged);
  // The tray icon and popups are hidden first so none stays on screen after the window goes.
  // close() then reaches closeEvent(), which accepts once the exit sequence reports closed.
  connect(&controller_.Exit(), &ExitSequence::closeRequested, this, [this] {
    tray_->Hide();
    messageNotifier_->Dismiss();
    callNotifier_->Dismiss();
    usageNotifier_->Dismiss();
    close();
  });

  // What the controller already holds when the window is built.
  panel_->SetText(status->PanelText());
  panel_->SetSignalLevel(status->SignalLevel());
  panel_->SetIcons(status->StatusIcons());
  clock_->setText(status->ClockText());
  // If start-up already finished, this removes the backdrop before the current page is built
  // below.
  if (c->PageButtonsEnabled()) OnPageButtonsEnabled(true);
  if (c->CurrentPage() >= 0) ShowPageWidget(c->CurrentPage());
}

void MainWindow::ShowPageWidget(int page) {
  // The page being left is destroyed and the new one built afresh, so every page shows
  // current content. Deleted later: the old page may be the one whose click led here.
  if (currentPage_) {
    currentPage_->hide();
    pageArea_->layout()->removeWidget(currentPage_);
    currentPage_->deleteLater();
  }
  // Create may return null; the page area is then left empty, but the buttons' marks still move.
  currentPage_ = pages_.Create(page, pageArea_);
  if (currentPage_) {
    pageArea_->layout()->addWidget(currentPage_);
    // Until the card's clock is known the start-up backdrop covers the page area.
    currentPage_->setVisible(!backdrop_);
  }
  for (int button = kConnectPage; button <= kContactPage; ++button) {
    // For pages 4..6, all four buttons end up unchecked.
    pageButtons_[button]->setChecked(button == page);
  }
  // The pages of the Expand menu mark the Expand button instead.
  const bool expandPage = page > kContactPage;
  if (expandButton_->property("active").toBool() != expandPage) {
    expandButton_->setProperty("active", expandPage);
    // Unpolish and polish make the style sheet re-read the changed active property; setting the
    // property alone would not restyle the button.
    expandButton_->style()->unpolish(expandButton_);
    expandButton_->style()->polish(expandButton_);
  }
}

void MainWindow::OnPageButtonsEnabled(bool enabled) {
  for (QAbstractButton* button : pageButtons_) button->setEnabled(enabled);
  expandButton_->setEnabled(enabled);
  // The backdrop is deleted once. The QPointer then reads null, so later pages show at once and
  // disabling the buttons again does not bring it back.
  if (enabled && backdrop_) {
    backdrop_->hide();
    pageArea_->layout()->removeWidget(backdrop_);
    delete backdrop_;
    if (currentPage_) currentPage_->show();
  }
}

void MainWindow::OnTrayStateChanged(bool inTray) {
  if (inTray) {
    if (TrayIcon::Available()) {
      tray_->Show();
      // hide() rather than minimize, so the window leaves the task bar and only the tray icon
      // brings it back.
      hide();
    } else {
      // No notification area to come back from: an ordinary minimized window instead.
      showMinimized();
    }
    return;
  }
  // Restoring shows, raises and activates the window whether it was hidden behind the tray or only
  // minimized.
  tray_->Hide();
  showNormal();
  raise();
  activateWindow();
}

void MainWindow::OpenHelp() {
  // A failed open only warns; nothing else changes.
  if (!OpenHelpPage(context_.facts.workDir, context_.settings.English())) {
    context_.prompter.ShowMessage(Text("Can not open the help page!", "无法打开帮助页面!"),
                                  QStringLiteral("K2760"), Prompter::Icon::Warning);
  }
}

void MainWindow::ShowAbout() {
  const QString text =
      Text(
          "<b>K2760</b> %1<br><br>Manager of the Tarvo CDMA 1X Wireless Modem K2760: "
          "connection, calls, messages and contacts.",
          "<b>K2760</b> %1<br><br>Tarvo CDMA 1X 无线上网卡 K2760 管理程序: "
          "上网、通话、短信和联系人。")
          .arg(QStringLiteral(K2760_VERSION));
  QMessageBox::about(this, Text("About K2760", "关于 K2760"), text);
}

QAbstractButton* MainWindow::PageButton(int page) const {
  // Outside 0..3 there is no bar button, so the result is null.
  return page >= kConnectPage && page <= kContactPage ? pageButtons_[page] : nullptr;
}

QAbstractButton* MainWindow::ExpandButton() const { return expandButton_; }
QAbstractButton* MainWindow::CloseButton() const { return closeButton_; }
QAbstractButton* MainWindow::MinimizeButton() const { return minimizeButton_; }
QString MainWindow::ClockText() const { return clock_->text(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close runs the same questions as the Close button.
  ExitSequence& exit = controller_.Exit();
  // RequestClose may ask the user and be declined. The event is accepted only once the exit
  // sequence reports closed, so a declined close keeps the window open, and a close already done
  // is not asked again.
  if (!exit.IsClosed()) exit.RequestClose();
  event->setAccepted(exit.IsClosed());
}

void MainWindow::changeEvent(QEvent* event) {
  // Without a tray the window was minimized normally; coming back through the task bar ends
  // the tray state as the tray icon's click would.
  if (event->type() == QEvent::WindowStateChange && !isMinimized() && controller_.InTray() &&
      isVisible()) {
    controller_.RestoreFromTray();
  }
  QWidget::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The window has no caption: the header band moves it.
  if (watched == header_ && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Consuming the press keeps it from the header's own handlers; without a native window handle
    // the press passes on.
    if (mouse->button() == Qt::LeftButton && windowHandle() != nullptr) {
      windowHandle()->startSystemMove();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace k2760
