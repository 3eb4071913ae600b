// The main window over a fake card: start-up state, every way to switch pages, the help entry,
// the status panel, the clock, the tray and sounds.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBrowser>

#include <functional>

#include "gui_test_support.h"
#include "settings/pages/settings_dialog.h"
#include "platform/gui/sound_player.h"
#include "ui/notifier_popup.h"
#include "ui/status_panel.h"

namespace k2760::guitest {
namespace {

// A synchronous press with the left button down, then a release with no button held, makes a
// complete click without a real pointer.
void Click(QWidget* widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

// Matches the full text, mnemonic marks included; returns nullptr when no entry has it.
QAction* MenuEntry(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// Opens the Expand menu with its button and clicks the entry, as the user does.
void ChooseExpandEntry(MainWindowHarness& h, const QString& entry) {
  h.window.ExpandButton()->click();
  MainWindowHarness::ProcessEvents();
  QMenu* menu = h.window.ExpandMenu();
  // An ASSERT in a void helper returns from the helper only, so the calling test keeps running
  // after a failure here.
  ASSERT_TRUE(menu->isVisible());
  QAction* action = MenuEntry(menu, entry);
  ASSERT_NE(action, nullptr) << entry.toStdString();
  // Clicking the centre of the entry's geometry triggers it, and that closes the menu.
  Click(menu, menu->actionGeometry(action).center());
  MainWindowHarness::ProcessEvents();
  EXPECT_FALSE(menu->isVisible());
}

// The page shown, by its object name.
QString ShownTitle(const MainWindowHarness& h) {
  // Empty when no page is shown yet.
  QWidget* shown = h.window.CurrentPage();
  return shown != nullptr ? shown->objectName() : QString();
}

// Until the card gives its clock, the window keeps its buttons disabled and shows the backdrop;
// after that, ready is emitted once and the connect page is shown.
TEST(MainWindowTest, PageButtonsWaitForTheCardClock) {
  MainWindowHarness h(1);
  h.Open();
  for (int page = 0; page < 4; ++page) EXPECT_FALSE(h.window.PageButton(page)->isEnabled());
  EXPECT_FALSE(h.window.ExpandButton()->isEnabled());
  EXPECT_NE(h.window.StartupBackdropWidget(), nullptr);
  EXPECT_EQ(h.window.Panel()->Text(), QStringLiteral("Initialization..."));
  EXPECT_EQ(h.window.windowTitle(), QStringLiteral("K2760"));

  h.clock.Advance(15000);  // the card keeps its clock to itself: nothing changes
  EXPECT_FALSE(h.window.PageButton(0)->isEnabled());
  // -1: no page has been chosen yet.
  EXPECT_EQ(h.controller.CurrentPage(), -1);

  int readySignals = 0;
  // Connected after Open, so the count holds only the ready signal that the clock brings.
  QObject::connect(&h.controller, &MainWindowController::ready, [&] { ++readySignals; });
  const int32_t cardTime = 1710496800;
  h.MakeCardClockKnown(cardTime);
  for (int page = 0; page < 4; ++page) EXPECT_TRUE(h.window.PageButton(page)->isEnabled());
  EXPECT_TRUE(h.window.ExpandButton()->isEnabled());
  EXPECT_EQ(readySignals, 1);
  EXPECT_EQ(h.window.StartupBackdropWidget(), nullptr);
  EXPECT_EQ(h.controller.CurrentPage(), kConnectPage);
  EXPECT_EQ(ShownTitle(h), QStringLiteral("connectPage"));
  EXPECT_TRUE(h.window.PageButton(kConnectPage)->isChecked());
  EXPECT_EQ(h.window.Panel()->Text(), QStringLiteral("UIM is Ready"));
  // The housekeeping tick that falls on the same moment may already have counted a second.
  const std::int64_t shown = h.state.cardClock.SecondsAt(h.clock.ElapsedMs());
  // For example, if the tick has already counted a second, shown is cardTime + 1 and the
  // difference is 1.
  EXPECT_LE(shown - cardTime, 1);
  EXPECT_EQ(h.window.ClockText(), StatusModel::FormatClock(shown));

  // One second on the manual clock moves the shown time on by exactly one second.
  h.clock.Advance(1000);
  EXPECT_EQ(h.window.ClockText(), StatusModel::FormatClock(shown + 1));
}

TEST(MainWindowTest, PageShownDuringStartUpWaitsBehindTheBackdrop) {
  MainWindowHarness h(1);
  h.Open();
  h.controller.ShowPage(kCallPage);  // an incoming call before the clock is known
  MainWindowHarness::ProcessEvents();
  ASSERT_NE(h.window.CurrentPage(), nullptr);
  // The call page is built but stays hidden behind the visible backdrop; once the clock arrives,
  // the connect page takes its place.
  EXPECT_FALSE(h.window.CurrentPage()->isVisible());
  EXPECT_TRUE(h.window.StartupBackdropWidget()->isVisible());
  h.MakeCardClockKnown();
  EXPECT_EQ(ShownTitle(h), QStringLiteral("connectPage"));
  EXPECT_TRUE(h.window.CurrentPage()->isVisible());
}

// The captions are read from a window that was never opened, so construction alone sets them.
TEST(MainWindowTest, ButtonCaptionsFollowTheLanguage) {
  struct Case {
    int language;
    QStringList captions;  // Connect, Call, Message, Contact, Expand, Minimize, Close
  };
  const Case cases[] = {
      {1, {"Connect", "Call", "Message", "Contact", "Expand", "Minimize", "Close"}},
      {0, {"联网", "通话", "短信", "联系人", "扩展", "最小化", "关闭"}},
      {7, {"联网", "通话", "短信", "联系人", "扩展", "最小化", "关闭"}},
  };
  for (const Case& c : cases) {
    MainWindowHarness h(c.language);
    // Language 7 is expected to give the same Chinese captions as 0.
    const QStringList shown = {h.window.PageButton(0)->text(),  h.window.PageButton(1)->text(),
                               h.window.PageButton(2)->text(),  h.window.PageButton(3)->text(),
                               h.window.ExpandButton()->text(), h.window.MinimizeButton()->text(),
                               h.window.CloseButton()->text()};
    EXPECT_EQ(shown, c.captions) << "LANGUAGE " << c.language;
  }
}

// how is used for the trace, page is the expected controller page, trigger is the user action, and
// title is the expected objectName.
struct PageSwitch {
  const char* how;
  int page;
  std::function<void(MainWindowHarness&)> trigger;
  const char* title;
};

// Each parameter pair is (language, index into PageSwitches).
class PageSwitchTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

// The first four switches click page buttons 0..3; the last two choose an Expand entry, using the
// text of the language under test.
std::vector<PageSwitch> PageSwitches(bool english) {
  auto button = [](int page) {
    return [page](MainWindowHarness& h) { h.window.PageButton(page)->click(); };
  };
  auto entry = [english](const char* inEnglish, const char* inChinese) {
    const QString text = QString::fromUtf8(english ? inEnglish : inChinese);
    return [text](MainWindowHarness& h) { ChooseExpandEntry(h, text); };
  };
  return {
      {"Connect button", kConnectPage, button(0), "connectPage"},
      {"Call button", kCallPage, button(1), "callPage"},
      {"Message button", kMessagePage, button(2), "messageWindow"},
      {"Contact button", kContactPage, button(3), "contactPage"},
      {"Net record entry", kNetRecordPage, entry("Net record(&N)", "上网记录(&R)"),
       "netRecordsPage"},
      {"Voice record entry", kVoiceRecordPage, entry("Voice record(&V)", "通话记录(&V)"),
       "callRecordsPage"},
  };
}

TEST_P(PageSwitchTest, ShowsThePageBuiltAfresh) {
  const auto [language, index] = GetParam();
  // Only language 1 picks the English entry texts; every other value picks the Chinese ones.
  const PageSwitch change = PageSwitches(language == 1)[index];
  SCOPED_TRACE(change.how);
  MainWindowHarness h(language);
  h.Open();
  h.MakeCardClockKnown();
  // Start from another page, so the switch is a real one.
  h.controller.ShowPage(change.page == kCallPage ? kMessagePage : kCallPage);
  MainWindowHarness::ProcessEvents();

  // A QPointer turns null when its widget is deleted, which is how the test sees that the page it
  // left was destroyed.
  QPointer<QWidget> before = h.window.CurrentPage();
  change.trigger(h);
  MainWindowHarness::ProcessEvents();
  EXPECT_EQ(h.controller.CurrentPage(), change.page);
  EXPECT_EQ(ShownTitle(h), QString::fromUtf8(change.title));
  EXPECT_TRUE(before.isNull()) << "the page left must be destroyed";
  ASSERT_NE(h.window.CurrentPage(), nullptr);
  EXPECT_TRUE(h.window.CurrentPage()->isVisible());
  // Only the button whose index equals the new page is checked.
  for (int button = 0; button < 4; ++button) {
    EXPECT_EQ(h.window.PageButton(button)->isChecked(), button == change.page);
  }

  // The same way again builds the page once more.
  QPointer<QWidget> first = h.window.CurrentPage();
  // Choosing the page already shown still destroys it and builds a new one.
  change.trigger(h);
  MainWindowHarness::ProcessEvents();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(ShownTitle(h), QString::fromUtf8(change.title));
}

// 2 languages × 6 switches = 12 runs.
INSTANTIATE_TEST_SUITE_P(BothLanguages, PageSwitchTest,
                         ::testing::Combine(::testing::Values(1, 0), ::testing::Range(0, 6)));

// "Setting" opens the Setting window with the pages the features bring (the modal window is
// closed by a timer as soon as it is up).
TEST(MainWindowTest, SettingEntryOpensTheSettingWindowWithTheFeaturesPages) {
  for (int language : {1, 0}) {
    MainWindowHarness h(language);
    h.Open();
    h.MakeCardClockKnown();
    QStringList titles;
    // The Setting window is modal, so ChooseExpandEntry blocks inside it. This timer fires every
    // 10 ms until it finds the visible dialog, records its menu rows, stops itself and rejects the
    // dialog, which lets the click return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<SettingsDialog*>(top);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        for (int row = 0; row < dialog->Menu()->count(); ++row) titles << dialog->Menu()->item(row)->text();
        closer.stop();
        dialog->reject();
      }
    });
    closer.start(10);
    ChooseExpandEntry(h, language == 1 ? QStringLiteral("Setting(&S)") : QStringLiteral("设置(&S)"));
    EXPECT_EQ(titles, language == 1
                          ? (QStringList{"Basic info", "Ring set", "PIN set", "Individuality",
                                         "Call forward", "Networking", "TCP/IP", "Desktop"})
                          : (QStringList{"基本信息", "铃声设置", "PIN设置", "个性选项", "电话转移",
                                         "联网设置", "TCP/IP", "桌面"}));
    EXPECT_EQ(h.controller.CurrentPage(), kConnectPage) << "the Setting window is no page";
  }
}

TEST(MainWindowTest, ShowPageIgnoresNumbersOutsideThePages) {
  MainWindowHarness h(1);
  h.Open();
  h.MakeCardClockKnown();
  QPointer<QWidget> shown = h.window.CurrentPage();
  // -1, 7 and 100 are all ignored: the page number is unchanged, and so is the widget, which is
  // not rebuilt.
  for (int page : {-1, 7, 100}) h.controller.ShowPage(page);
  MainWindowHarness::ProcessEvents();
  EXPECT_EQ(h.controller.CurrentPage(), kConnectPage);
  EXPECT_EQ(h.window.CurrentPage(), shown.data());
}

TEST(MainWindowTest, ExpandMenuListsItsFourEntries) {
  struct Case {
    int language;
    QStringList entries;
  };
  const Case cases[] = {
      {1, {"Setting(&S)", "Net record(&N)", "Voice record(&V)", "Help(&H)"}},
      {0, {"设置(&S)", "上网记录(&R)", "通话记录(&V)", "帮助(&H)"}},
  };
  for (const Case& c : cases) {
    MainWindowHarness h(c.language);
    QStringList shown;
    // The Expand menu is built with the window, so Open is not needed to read it.
    for (QAction* action : h.window.ExpandMenu()->actions()) shown << action->text();
    EXPECT_EQ(shown, c.entries);
  }
}

TEST(MainWindowTest, HelpEntryOpensTheHelpPageOfTheLanguage) {
  struct Case {
    int language;
    const char* fileName;
    const char* chapter;
  };
  const Case cases[] = {
      {1, "k2760-help-en.html", "Chapter 1 Product introduction"},
      {0, "k2760-help-zh.html", "第一章 产品介绍"},
  };
  for (const Case& c : cases) {
    MainWindowHarness h(c.language);
    h.Open();
    h.MakeCardClockKnown();
    // The browser stand-in: QDesktopServices hands file addresses to it.
    QTextBrowser browser;
    // File addresses go to the browser's setSource slot instead of an outside program; the handler
    // is removed right after the click so later tests are not affected.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "setSource");
    // Help is the last entry in both languages.
    ChooseExpandEntry(h, h.window.ExpandMenu()->actions().last()->text());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    const QUrl opened = browser.source();
    EXPECT_EQ(opened.fileName(), QString::fromLatin1(c.fileName));
    EXPECT_EQ(opened.fragment(), QStringLiteral("introduction"));
    // The help file is opened from the run's working directory, and its text must load into the
    // browser.
    EXPECT_TRUE(opened.toLocalFile().startsWith(h.facts.workDir));
    EXPECT_TRUE(browser.toPlainText().contains(QString::fromUtf8(c.chapter)));
    // No message was asked of the prompter while help opened.
    EXPECT_TRUE(h.prompter.captionedMessages.isEmpty());
    EXPECT_EQ(h.controller.CurrentPage(), kConnectPage);  // help is no page
  }
}

TEST(MainWindowTest, StatusIconsAreShownOnceAndAtMostFour) {
  MainWindowHarness h(1);
  h.Open();
  // Adding kNewMessageIcon a second time changes nothing.
  h.controller.Status().AddStatusIcon(kNewMessageIcon);
  h.controller.Status().AddStatusIcon(kIncomingCallIcon);
  h.controller.Status().AddStatusIcon(kNewMessageIcon);
  EXPECT_EQ(h.window.Panel()->ShownIcons(), (std::vector<int>{kNewMessageIcon, kIncomingCallIcon}));
  // The list holds at most four icons, so 503 is dropped.
  for (int icon : {501, 502, 503}) h.controller.Status().AddStatusIcon(icon);
  EXPECT_EQ(h.controller.Status().StatusIcons(),
            (std::vector<int>{kNewMessageIcon, kIncomingCallIcon, 501, 502}));
  h.controller.Status().RemoveStatusIcon(kIncomingCallIcon);
  EXPECT_EQ(h.controller.Status().StatusIcons(), (std::vector<int>{kNewMessageIcon, 501, 502}));
  // After the removal, the model still lists 501 and 502, but the panel is expected to show only
  // kNewMessageIcon.
  EXPECT_EQ(h.window.Panel()->ShownIcons(), (std::vector<int>{kNewMessageIcon}));
}

TEST(MainWindowTest, NewMessageIconStaysWhileMessagesAreUnread) {
  MainWindowHarness h(1);
  h.Open();
  // With two unread messages the icon survives 3 s of ticks; with none left, the next second
  // removes it.
  h.state.unreadCount = 2;
  h.controller.Status().AddStatusIcon(kNewMessageIcon);
  h.clock.Advance(3000);
  EXPECT_EQ(h.window.Panel()->ShownIcons(), std::vector<int>{kNewMessageIcon});
  h.state.unreadCount = 0;
  h.clock.Advance(1000);
  EXPECT_TRUE(h.window.Panel()->ShownIcons().empty());
}

TEST(MainWindowTest, SignalBarShowsTheCardsSignal) {
  struct Case {
    int32_t rssi;
    ModemStateValue modemState;
    int percent;
  };
  // Expected bars: rssi 94 gives 80 and rssi 105 gives 0 while the modem is ready, but the same
  // 105 gives 100 once it is online.
  const Case cases[] = {{94, kModemReady, 80}, {105, kModemReady, 0}, {105, kModemOnline, 100}};
  for (const Case& c : cases) {
    MainWindowHarness h(1);
    h.fake.rssi = c.rssi;
    h.state.modemState = c.modemState;
    h.Open();
    // Open alone is enough for the signal bar; the card clock does not need to be known.
    EXPECT_EQ(h.window.Panel()->SignalLevel(), c.percent) << "rssi " << c.rssi;
  }
}

TEST(MainWindowTest, PanelTextAfterStartUpTellsTheCardsUimStatus) {
  struct Case {
    int language;
    int uimStatus;
    const char* text;
  };
  const Case cases[] = {
      {1, 2, "UIM is Ready"},
      {1, 0, "UIM not Lock"},
      {1, 3, "Invalid!Please press the PIN to unlock"},
      {1, 4, "Please press the PUK to unlock"},
      // Blocked for good is not a PIN question.
      {1, 5, "The UIM card has been locked forever and can't be used anymore."},
      {0, 5, "UIM卡已被永久锁定,无法再使用."},
      {1, -1, "Initialization..."},
  };
  for (const Case& c : cases) {
    MainWindowHarness h(c.language);
    h.state.uimStatus = c.uimStatus;
    h.Open();
    h.MakeCardClockKnown();
    // An unknown status (-1) leaves the start-up text in place.
    EXPECT_EQ(h.window.Panel()->Text(), QString::fromUtf8(c.text)) << c.uimStatus;
  }
}

TEST(MainWindowTest, NoticeInThePanelIsNotOverwrittenWhenTheClockArrives) {
  MainWindowHarness h(1);
  h.Open();
  // A notice set before the clock arrives is kept; the UIM text does not replace it.
  h.controller.Status().SetPanelText(QStringLiteral("New message!"));
  h.MakeCardClockKnown();
  EXPECT_EQ(h.window.Panel()->Text(), QStringLiteral("New message!"));
}

TEST(MainWindowTest, MinimizeAndRestore) {
  MainWindowHarness h(1);
  h.Open();
  h.window.MinimizeButton()->click();
  MainWindowHarness::ProcessEvents();
  EXPECT_TRUE(h.controller.InTray());
  // The offscreen desktop has no notification area: the window is minimized, not lost.
  EXPECT_TRUE(h.window.isMinimized());
  h.controller.RestoreFromTray();
  MainWindowHarness::ProcessEvents();
  EXPECT_FALSE(h.controller.InTray());
  EXPECT_TRUE(h.window.isVisible());
  EXPECT_FALSE(h.window.isMinimized());
}

TEST(MainWindowTest, SoundsPlayWhenTheFileExistsAndStopOnTime) {
  MainWindowHarness h(1);
  h.Open();
  const QString sound = h.workDir.filePath(QStringLiteral("notify.wav"));
  h.controller.PlaySoundFile(h.workDir.filePath(QStringLiteral("missing.wav")));
  // A missing file starts nothing.
  EXPECT_TRUE(h.window.Sounds()->CurrentFile().isEmpty());

  // An empty file is enough, because only whether the file exists decides playing.
  QFile file(sound);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  h.controller.PlaySoundFile(sound);
  EXPECT_EQ(h.window.Sounds()->CurrentFile(), sound);
  h.controller.StopSoundAfter(15000);
  // At 14999 ms the sound is still on; the stop comes at exactly 15000.
  h.clock.Advance(14999);
  EXPECT_EQ(h.window.Sounds()->CurrentFile(), sound);
  h.clock.Advance(1);
  EXPECT_TRUE(h.window.Sounds()->CurrentFile().isEmpty());
}

TEST(MainWindowTest, NotifiersShowTheirTexts) {
  MainWindowHarness h(1);
  h.Open();
  h.controller.ShowNotifier(MainWindowController::Notifier::NewMessage,
                            QStringLiteral("Recv a New Sms!\r\n From :Li Lei"));
  // "\r\n " becomes "\n": both the carriage return and the space after the break are dropped.
  EXPECT_EQ(h.window.MessageNotifier()->Text(), QStringLiteral("Recv a New Sms!\nFrom :Li Lei"));
  EXPECT_EQ(h.window.MessageNotifier()->CurrentPhase(), NotifierPopup::Phase::kSlidingIn);
  // Only the notifier that was asked for moves; the call notifier stays hidden.
  EXPECT_EQ(h.window.CallNotifier()->CurrentPhase(), NotifierPopup::Phase::kHidden);
  h.controller.ShowNotifier(MainWindowController::Notifier::IncomingCall,
                            QStringLiteral("You have a coming call!\r\n From :Unknown Call"));
  EXPECT_EQ(h.window.CallNotifier()->Text(),
            QStringLiteral("You have a coming call!\nFrom :Unknown Call"));
}

TEST(MainWindowTest, ClickOnANotifierBringsTheWindowBackOnItsPage) {
  struct Case {
    MainWindowController::Notifier notifier;
    // A pointer to the MainWindow accessor that returns this case's popup.
    NotifierPopup* (MainWindow::*popup)() const;
    int page;
  } cases[] = {
      {MainWindowController::Notifier::IncomingCall, &MainWindow::CallNotifier, kCallPage},
      {MainWindowController::Notifier::UsageWarning, &MainWindow::UsageNotifier, kConnectPage},
  };
  for (const Case& c : cases) {
    MainWindowHarness h(1);
    h.Open();
    h.MakeCardClockKnown();
    h.controller.ShowPage(kNetRecordPage);
    // The window goes to the tray while a record page is shown, so a return to c.page is a real
    // change.
    h.controller.MinimizeToTray();
    h.controller.ShowNotifier(c.notifier, QStringLiteral("Look!"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A press alone, with no release, must restore the window and switch to the notifier's page:
    // the call notifier leads to the call page, the usage warning to the connect page.
    QApplication::sendEvent((h.window.*c.popup)(), &press);
    EXPECT_FALSE(h.controller.InTray());
    EXPECT_EQ(h.controller.CurrentPage(), c.page);
  }
}

}  // namespace
}  // namespace k2760::guitest
