// The call page in the main window over a scripted card: keys and the number display, the
// volume slider, a ringing call with its sound, notifier, icon and blinking caller, and the
// recent calls with their actions.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <cstring>

#include "calls/pages/call_page.h"
#include "gui_test_support.h"
#include "ui/notifier_popup.h"
#include "ui/status_panel.h"

namespace k2760 {
namespace {

using guitest::MainWindowHarness;

// Opens the window, makes the card clock known, switches to the call page and drains events.
// Returns null when the current page is not a CallPage, which each test asserts against.
CallPage* OpenCallPage(MainWindowHarness& h) {
  h.Open();
  h.MakeCardClockKnown();
  h.controller.ShowPage(kCallPage);
  MainWindowHarness::ProcessEvents();
  return qobject_cast<CallPage*>(h.window.CurrentPage());
}

// Sends only a KeyPress, with no release, synchronously through sendEvent.
void PressKey(QWidget* page, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(page, &press);
}

TEST(CallPageTest, KeypadAndKeyboardTypeTheNumberAndShiftGivesHashAndStar) {
  MainWindowHarness h(1);
  // Creates an empty file at the dial sound path before the page opens, and records every
  // soundRequested path for counting.
  QDir(h.workDir.path()).mkpath(QStringLiteral("wav"));
  QFile click(h.facts.DialSoundPath());
  ASSERT_TRUE(click.open(QIODevice::WriteOnly));
  click.close();
  QStringList sounds;
  QObject::connect(&h.controller, &MainWindowController::soundRequested,
                   [&](const QString& path) { sounds << path; });
  CallPage* page = OpenCallPage(h);
  ASSERT_NE(page, nullptr);
  // Seven keys in all: three keypad clicks, then keyboard 0, Shift+3 giving '#', Shift+8 giving
  // '*', and keypad 5. That yields "1380#*5" and one click sound each.
  for (QChar key : QStringLiteral("138")) page->Key(key)->click();
  PressKey(page, Qt::Key_0);
  PressKey(page, Qt::Key_3, Qt::ShiftModifier);
  PressKey(page, Qt::Key_8, Qt::ShiftModifier);
  PressKey(page, Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(page->NumberDisplay()->text(), QStringLiteral("1380#*5"));
  EXPECT_EQ(sounds, QStringList(7, h.facts.DialSoundPath())) << "a click for every key taken";
  PressKey(page, Qt::Key_Backspace);
  EXPECT_EQ(page->NumberDisplay()->text(), QStringLiteral("1380#*"));

  // Escape clears the whole number. The later Call then dials only what was typed after it,
  // "10086", and puts the modem in the call state.
  PressKey(page, Qt::Key_Escape);
  EXPECT_EQ(page->NumberDisplay()->text(), QString());
  for (QChar key : QStringLiteral("10086")) page->Key(key)->click();
  page->CallButton()->click();
  EXPECT_EQ(h.fake.dialled, std::vector<std::string>{"10086"});
  EXPECT_EQ(h.state.modemState, kModemInCall);
}

// The card's speaker level maps onto the slider as the asserts show: level 3 is 99 and level 2 is
// 66. Setting 50 picks level 2, and the slider then moves to 66.
TEST(CallPageTest, SliderLevelStaysWhereItWasPut) {
  MainWindowHarness h(1);
  h.fake.speaker = 3;
  CallPage* page = OpenCallPage(h);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->VolumeSlider()->value(), 99) << "the card's own level, not a forced one";
  page->VolumeSlider()->setValue(50);
  EXPECT_EQ(h.fake.speaker, 2);
  EXPECT_EQ(page->VolumeSlider()->value(), 66);
  // Showing level 2 at 66 must not pick level 3 (66 / 20) by itself.
  EXPECT_EQ(h.fake.speaker, 2);

  // Switching off sets level 0. Switching on again restores the level held before, 2, rather than
  // a default.
  page->SpeakerSwitch()->click();
  EXPECT_EQ(h.fake.speaker, 0);
  EXPECT_FALSE(page->SpeakerSwitch()->isChecked());
  page->SpeakerSwitch()->click();
  EXPECT_EQ(h.fake.speaker, 2) << "back on at its own level";
}

TEST(CallPageTest, RingingCallComesToTheFrontAndBlinksItsCaller) {
  // Runs in both languages, 1 giving the English texts and 0 the Chinese ones.
  for (int language : {1, 0}) {
    MainWindowHarness h(language);
    CallPage* typing = OpenCallPage(h);
    ASSERT_NE(typing, nullptr);
    // A half-typed "555" on the call page, then another page and the tray. The ring must bring the
    // window back, switch to the call page and replace the typed number with the caller's.
    for (QChar key : QStringLiteral("555")) typing->Key(key)->click();
    h.controller.ShowPage(kMessagePage);
    h.controller.MinimizeToTray();
    // The event carries the caller's number by the address of this buffer, passed as a qintptr.
    char caller[21] = "13800138000";
    h.controller.Dispatch().OnCardEvent(K2760_EV_RINGING, reinterpret_cast<qintptr>(caller));
    MainWindowHarness::ProcessEvents();
    EXPECT_FALSE(h.controller.InTray());
    EXPECT_EQ(h.controller.CurrentPage(), kCallPage);
    EXPECT_EQ(h.window.CallNotifier()->Text(),
              language == 1 ? QStringLiteral("You have a coming call!\nFrom :13800138000")
                            : QStringLiteral("您有来电!\n来自:13800138000"));
    auto* page = qobject_cast<CallPage*>(h.window.CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->CallLabel()->text(), language == 1 ? "Answer Call!" : "请接听来电!");
    EXPECT_EQ(page->NumberDisplay()->text(), QStringLiteral("13800138000"));
    const std::vector<int> icons = h.controller.Status().StatusIcons();
    EXPECT_NE(std::find(icons.begin(), icons.end(), kIncomingCallIcon), icons.end());
    const QString shown = h.window.Panel()->Text();
    // 400 ms on the manual clock is enough for the panel text to change.
    h.clock.Advance(400);
    EXPECT_NE(h.window.Panel()->Text(), shown) << "the caller blinks";

    // The ring repeats every three seconds: one notifier, one ring handling.
    std::strcpy(caller, "13800138000");
    h.controller.Dispatch().OnCardEvent(K2760_EV_RINGING, reinterpret_cast<qintptr>(caller));
    // One hang-up reaches the card even though the ring event came twice. Afterwards the panel
    // shows the ready text and the incoming-call icon is gone.
    page->HangupButton()->click();
    EXPECT_EQ(h.fake.hangUps, 1);
    MainWindowHarness::ProcessEvents();
    EXPECT_EQ(h.window.Panel()->Text(), language == 1 ? "UIM is Ready" : "UIM卡已就绪");
    const std::vector<int> after = h.controller.Status().StatusIcons();
    EXPECT_EQ(std::find(after.begin(), after.end(), kIncomingCallIcon), after.end());
  }
}

TEST(CallPageTest, RecentCallsShowAHiddenCallerAndRingBackTakesTheRowsNumber) {
  MainWindowHarness h(1);
  ASSERT_EQ(h.database.Open(h.workDir.filePath(QStringLiteral("k2760.db"))), 0);
  // Dates come from strlen + 1: the empty number gets day 01 and "10086" gets day 06. The asserts
  // show the newer row listed first and the empty number shown as "Unknown Call".
  for (const char* tel : {"", "10086"}) {
    ASSERT_EQ(h.database.Execute(QStringLiteral("INSERT INTO TelLog (dtDate,cTel,iAction,iErrCode,"
                                                "iTime) VALUES (?,?,2,0,5)"),
                                 {QStringLiteral("24-03-0%1 10:00:00").arg(std::strlen(tel) + 1),
                                  QString::fromLatin1(tel)}),
              0);
  }
  CallPage* page = OpenCallPage(h);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->RecentList()->rowCount(), 2);
  EXPECT_EQ(page->RecentList()->item(0, 0)->text(), "10086");
  EXPECT_EQ(page->RecentList()->item(1, 0)->text(), "Unknown Call");

  // RingBack only fills the number display. The hidden caller's row leaves it empty, and nothing
  // is dialled until the Call button.
  page->RecentList()->selectRow(1);
  page->RingBack();
  EXPECT_EQ(page->NumberDisplay()->text(), QString()) << "a hidden caller has no number";
  page->RecentList()->selectRow(0);
  page->RingBack();
  EXPECT_EQ(page->NumberDisplay()->text(), "10086");
  EXPECT_TRUE(h.fake.dialled.empty()) << "nothing is dialled until Call";

  // The single queued answer confirms the deletion, so one of the two rows remains.
  h.prompter.answers = {true};
  page->DeleteSelected();
  EXPECT_EQ(h.prompter.questions.back(), "Are you sure to delete this record?");
  EXPECT_EQ(page->RecentList()->rowCount(), 1);
}

}  // namespace
}  // namespace k2760
