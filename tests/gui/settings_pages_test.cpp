// The Setting window's own pages over a fake card, in both languages: the window opens at once
// with its seven pages and a call still works after it closed; the PIN page shows the card's
// counts, echoes codes as dots, empties them after Apply and switches to the PUK screen; the
// forwarding rows refuse, dial and show the card's refusal; Cancel on a save question changes
// nothing; Default and Cancel on the Ring set page leave the sounds in use alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/app_startup.h"
#include "gui_test_support.h"
#include "settings/pages/call_forward_page.h"
#include "settings/pages/individuality_page.h"
#include "settings/pages/pin_page.h"
#include "settings/pages/ring_set_page.h"
#include "settings/pages/settings_dialog.h"
#include "settings/pin_controller.h"

namespace k2760 {
namespace {

using guitest::MainWindowHarness;

// The dialog must be up within this, its pages' card reads included.
constexpr qint64 kOpenWithinMs = 100;

// Memory of the fake card, read and changed by the handlers AddPinCard installs. sent logs
// service-mode and PIN-setting writes in order, forwarded holds one "code,number,set" string per
// forwarding call, and keepCommands logs each read or write of the received-message flag.
// Defaults: card ready, 3 PIN and 10 PUK attempts, protection 0, entry 1, PIN 1234.
struct PinCardState {
  int uim = kUimReady;
  int pinAttempts = 3;
  int pukAttempts = 10;
  int protection = 0;
  int entry = 1;
  std::string pin = "1234";
  std::vector<std::string> sent;
  std::vector<std::string> forwarded;
  int forwardResult = K2760_OK;
  int received = 1;
  std::vector<std::string> keepCommands;
};

// Every handler captures s by reference, so s must stay alive as long as the card may call them.
// Reads leave the logs alone; only writes and service-mode calls are recorded.
void AddPinCard(CardLibrary& card, PinCardState& s) {
  card.At_RUIM = [&s](int32_t* status) -> int32_t {
    *status = s.uim;
    return K2760_OK;
  };
  card.At_GETPINFO = [&s](char* pin, char* puk) -> int32_t {
    std::strcpy(pin, std::to_string(s.pinAttempts).c_str());
    std::strcpy(puk, std::to_string(s.pukAttempts).c_str());
    return K2760_OK;
  };
  card.At_PINSTATUS = [&s](int32_t mode, int32_t* value) -> int32_t {
    // Mode 2 reads the protection; any other mode becomes the new protection and logs EPIN.
    if (mode == 2) *value = s.protection; else { s.sent.push_back("EPIN"); s.protection = mode; }
    return K2760_OK;
  };
  card.At_PININPUTSTATUS = [&s](int32_t mode, int32_t* value) -> int32_t {
    if (mode == 2) *value = s.entry; else { s.sent.push_back("IPIN"); s.entry = mode; }
    return K2760_OK;
  };
  card.At_SVROPEN = [&s](const char*) -> int32_t {
    s.sent.push_back("SVROPEN");
    return K2760_OK;
  };
  card.At_SVRCLOSE = [&s]() -> int32_t {
    s.sent.push_back("SVRCLOSE");
    return K2760_OK;
  };
  // A right PIN readies the card and resets the count to 3. Each wrong one counts down, and
  // reaching 0 (for example 2, then 1, then 0) leaves the card wanting its PUK.
  card.At_INPIN = [&s](const char* pin, int32_t* left) -> int32_t {
    s.sent.push_back("INPIN");
    if (pin == s.pin) {
      s.uim = kUimReady;
      *left = s.pinAttempts = 3;
    } else {
      *left = --s.pinAttempts;
      if (s.pinAttempts == 0) s.uim = kUimNeedsPuk;
    }
    return K2760_OK;
  };
  card.At_NEWPIN = [&s](const char*) -> int32_t { return K2760_OK; };
  // Every PUK is refused, so nothing here leaves the PUK screen through it.
  card.At_PUK = [&s](const char*, const char*) -> int32_t { return K2760_CARD_ERROR; };
  // Returns forwardResult, so a test can make the card refuse a forwarding row.
  card.At_FORWARD = [&s](int32_t code, const char* number, int32_t set) -> int32_t {
    s.forwarded.push_back(std::to_string(code) + "," + number + "," + std::to_string(set));
    return s.forwardResult;
  };
  // A nonzero set stores *value as the received flag; zero reads the flag back.
  card.At_RECMSTS = [&s](int32_t* value, int32_t set) -> int32_t {
    s.keepCommands.push_back(set ? "write" : "read");
    if (set) s.received = *value; else *value = s.received;
    return K2760_OK;
  };
  // The sending flag always reads 1, and writes to it are ignored.
  card.At_SNDMSTS = [](int32_t* value, int32_t set) -> int32_t {
    if (!set) *value = 1;
    return K2760_OK;
  };
}

// The parameter is 1 for English and 0 for Chinese; T picks the expected text for the language
// under test.
class SettingsPagesTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Puts the settings file in the harness's work directory before any page reads or saves it.
    h_.settings.settingsFile = h_.workDir.filePath(QStringLiteral("config/settings.ini"));
    AddPinCard(h_.card, card_);
  }
  bool English() const { return GetParam() == 1; }
  QString T(const char* english, const char* chinese) const {
    return QString::fromUtf8(English() ? english : chinese);
  }

  // The harness is built with the language parameter, so every page in it shows that language.
  MainWindowHarness h_{GetParam()};
  PinCardState card_;
};

TEST_P(SettingsPagesTest, WindowOpensAtOnceWithItsPagesAndACallStillWorksAfterwards) {
  h_.Open();
  h_.MakeCardClockKnown();
  QStringList titles;
  qint64 openedAfterMs = -1;
  QElapsedTimer elapsed;
  // A zero timer fires only while an event loop runs, here the one ShowPage spins while the dialog
  // is up. It records how long the dialog took to appear, collects the menu titles, switches to
  // the PIN page so it is built and reads the card, and rejects the dialog so ShowPage returns.
  QTimer::singleShot(0, [&] {
    openedAfterMs = elapsed.elapsed();
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<SettingsDialog*>(top);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      for (int row = 0; row < dialog->Menu()->count(); ++row) titles << dialog->Menu()->item(row)->text();
      dialog->Menu()->setCurrentRow(2);  // the PIN page: built now, reads the card
      dialog->reject();
    }
  });
  // Started just before ShowPage, so the measured time covers only the opening.
  elapsed.start();
  h_.controller.ShowPage(kSettingPage);
  EXPECT_GE(openedAfterMs, 0);
  EXPECT_LT(openedAfterMs, kOpenWithinMs);
  const QStringList expected = English()
      ? QStringList{"Basic info", "Ring set", "PIN set", "Individuality", "Call forward", "Networking", "TCP/IP"}
      : QStringList{"基本信息", "铃声设置", "PIN设置", "个性选项", "电话转移", "联网设置", "TCP/IP"};
  // Checked first so mid never compares a shorter list; titles after the seventh are allowed.
  ASSERT_GE(titles.size(), expected.size());
  EXPECT_EQ(titles.mid(0, expected.size()), expected);
  // The PIN page's reads are not logged, so an empty log means nothing was written or opened.
  EXPECT_TRUE(card_.sent.empty()) << "no change: the service mode was never opened";
  EXPECT_EQ(h_.state.modemState, kModemReady);

  const CommandEntry* call = h_.commands.Find(QStringLiteral("call"));
  ASSERT_NE(call, nullptr);
  std::optional<CommandReply> reply;
  // The number goes as the first argument; the reply comes back through the callback. This shows
  // the closed dialog left the program able to dial.
  call->handler({{QStringLiteral("13800138000")}, {}, {}}, [&](const CommandReply& r) { reply = r; });
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, kCommandDone);
  EXPECT_EQ(h_.fake.dialled, std::vector<std::string>{"13800138000"});
}

TEST_P(SettingsPagesTest, PinPageShowsTheCardsCountsAndKeepsNoCode) {
  // The card wants its PIN, protection is on, and 2 attempts are left.
  card_.uim = kUimNeedsPin;
  card_.protection = 1;
  card_.pinAttempts = 2;
  h_.state.modemState = kModemPinNeeded;
  PinController pins(h_.context, [] {});
  PinPage page(h_.context, pins);
  EXPECT_EQ(page.AttemptsValue()->text(), "2") << "the card's count, not an assumed 3";
  EXPECT_TRUE(page.ProtectionBox()->isChecked());
  EXPECT_FALSE(page.ProtectionBox()->isEnabled()) << "a locked card only unlocks";
  EXPECT_TRUE(page.UnlockBox()->isEnabled());
  EXPECT_EQ(page.UnlockBox()->text(), T("Unlock", "开锁"));
  for (QLineEdit* edit : {page.PinEdit(), page.NewPinEdit(), page.ConfirmEdit(), page.PukEdit(),
                          page.PukNewPinEdit(), page.PukConfirmEdit()}) {
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  }

  // 9999 is wrong, so the count goes from 2 to 1. The message must give the count and never echo
  // the code.
  page.UnlockBox()->setChecked(true);
  page.PinEdit()->setText(QStringLiteral("9999"));
  page.ApplyButton()->click();
  ASSERT_EQ(h_.prompter.messages.size(), 1);
  EXPECT_TRUE(h_.prompter.messages.back().contains(English() ? "Attempts left: 1" : "还可输入1次"))
      << h_.prompter.messages.back().toStdString();
  EXPECT_FALSE(h_.prompter.messages.back().contains("9999"));
  EXPECT_TRUE(page.PinEdit()->text().isEmpty()) << "codes are emptied after Apply";
  EXPECT_EQ(page.AttemptsValue()->text(), "1");

  // Eleven digits is over the 8-digit limit, so the page refuses the code itself and the card's
  // count stays at 1.
  page.PinEdit()->setText(QStringLiteral("12345678901"));
  page.ApplyButton()->click();
  EXPECT_EQ(h_.prompter.messages.back(), T("A PIN is 4 to 8 digits.", "PIN为4到8位数字."));
  EXPECT_EQ(card_.pinAttempts, 1) << "a code that cannot be a PIN is not tried";

  // Another wrong PIN takes the count from 1 to 0, and the fake then wants the PUK. The page
  // switches screens and shows the 10 PUK attempts.
  page.PinEdit()->setText(QStringLiteral("0000"));
  page.ApplyButton()->click();
  EXPECT_TRUE(page.PukShown()) << "no PIN attempt left: the PUK screen";
  // The page is never shown, so visibility is judged relative to the page itself.
  EXPECT_TRUE(page.PukEdit()->isVisibleTo(&page));
  EXPECT_FALSE(page.PinEdit()->isVisibleTo(&page));
  EXPECT_EQ(page.AttemptsValue()->text(), "10");
  EXPECT_EQ(h_.state.modemState, kModemPukNeeded) << "the program waits for the PUK now";
}

// The right PIN 1234 turns the card ready. Unlock is then disabled and protection can be changed
// again.
TEST_P(SettingsPagesTest, RightPinMakesTheProgramReady) {
  card_.uim = kUimNeedsPin;
  card_.protection = 1;
  h_.state.modemState = kModemPinNeeded;
  PinController pins(h_.context, [] {});
  PinPage page(h_.context, pins);
  page.UnlockBox()->setChecked(true);
  page.PinEdit()->setText(QStringLiteral("1234"));
  page.ApplyButton()->click();
  EXPECT_EQ(h_.prompter.messages, QStringList{T("PIN is Pass", "已通过PIN验证")});
  EXPECT_EQ(h_.state.modemState, kModemReady);
  EXPECT_FALSE(page.UnlockBox()->isEnabled()) << "nothing left to unlock";
  EXPECT_TRUE(page.ProtectionBox()->isEnabled());
}

TEST_P(SettingsPagesTest, ProtectionOnLeavesAutomaticEntryOffAndTheServiceModeClosesOnce) {
  // With entry at 0, the page starts with automatic entry checked.
  card_.entry = 0;
  PinController pins(h_.context, [] {});
  PinPage page(h_.context, pins);
  EXPECT_TRUE(page.AutoEntryBox()->isChecked());
  // Turning protection on must disable and uncheck automatic entry before Apply.
  page.ProtectionBox()->setChecked(true);
  EXPECT_FALSE(page.AutoEntryBox()->isEnabled());
  EXPECT_FALSE(page.AutoEntryBox()->isChecked());
  page.ApplyButton()->click();
  EXPECT_EQ(h_.prompter.messages, QStringList{T("PIN protect is in use!", "已开启PIN保护")});
  // Apply opens the service mode once, then writes protection, then entry; it does not close the
  // mode.
  EXPECT_EQ(card_.sent, (std::vector<std::string>{"SVROPEN", "EPIN", "IPIN"}));
  EXPECT_FALSE(page.AutoEntryBox()->isChecked()) << "the card enters the PIN by hand now";
  // Ending twice must close the service mode only once.
  pins.EndSession();
  pins.EndSession();
  EXPECT_EQ(card_.sent.back(), "SVRCLOSE");
  EXPECT_EQ(std::count(card_.sent.begin(), card_.sent.end(), "SVRCLOSE"), 1);
}

TEST_P(SettingsPagesTest, ForwardingRowsRefuseDialAndShowTheCardsRefusal) {
  h_.Open();
  h_.MakeCardClockKnown();
  CallForwardPage page(h_.context, h_.links.callPage);
  // An empty number is refused with a prompt and reaches no card.
  page.SetButton(0)->click();
  EXPECT_EQ(h_.prompter.messages.back(),
            T("Please input the call forward phone number!", "请输入呼叫转移的电话号码!"));
  page.NumberEdit(0)->setText(QStringLiteral("0"));
  page.SetButton(0)->click();
  EXPECT_TRUE(card_.forwarded.empty()) << "\"0\" is no number and no cancel";

  // Spaces are stripped before sending: row 0 sends code 90 with set 1, the edit shows the cleaned
  // number, and success moves to the call page.
  page.NumberEdit(0)->setText(QStringLiteral("138 0013 8000"));
  page.SetButton(0)->click();
  EXPECT_EQ(card_.forwarded, std::vector<std::string>{"90,13800138000,1"});
  EXPECT_EQ(page.NumberEdit(0)->text(), "13800138000");
  EXPECT_EQ(h_.controller.CurrentPage(), kCallPage);

  // Starting from the connect page with the card refusing, row 4's cancel sends code 74 with an
  // empty number and set 0. One message appears and the page stays put.
  h_.controller.ShowPage(kConnectPage);
  card_.forwardResult = K2760_CARD_ERROR;
  const int messages = h_.prompter.messages.size();
  page.CancelButton(4)->click();
  EXPECT_EQ(card_.forwarded.back(), "74,,0");
  EXPECT_EQ(h_.prompter.messages.size(), messages + 1);
  EXPECT_EQ(h_.controller.CurrentPage(), kConnectPage) << "a refusal leaves the page where it is";

  // Online, no row sends anything, so the count stays at 2.
  h_.state.modemState = kModemOnline;
  page.CancelButton(3)->click();
  EXPECT_EQ(card_.forwarded.size(), 2u) << "no row dials while online";
  EXPECT_EQ(page.SetButton(4)->text(), T("Setting", "设置"));
  EXPECT_EQ(page.CancelButton(4)->text(), T("Cancel", "清除"));
}

TEST_P(SettingsPagesTest, CancelOnTheSaveQuestionChangesNothing) {
  IndividualityPage page(h_.context, nullptr);
  // The threshold is saved to warningFlower and the box to the card's received flag, but only on a
  // yes.
  page.ThresholdEdit(0)->setText(QStringLiteral("50"));
  page.KeepReceivedBox()->setChecked(false);
  h_.prompter.answers = {false};
  page.SaveButton()->click();
  EXPECT_EQ(h_.prompter.questions.back(), T("Do you want to Save Change?", "您是否要保存当前的设置值?"));
  EXPECT_EQ(h_.settings.warningFlower, 0);
  EXPECT_TRUE(card_.keepCommands.empty()) << "the card's flags are left alone";
  EXPECT_TRUE(h_.state.keepReceived);

  // On yes, 50 is stored, the flag is written as 0, and the box is re-read from the card.
  h_.prompter.answers = {true};
  page.SaveButton()->click();
  EXPECT_EQ(h_.settings.warningFlower, 50);
  EXPECT_FALSE(h_.state.keepReceived);
  EXPECT_EQ(card_.received, 0);
  EXPECT_FALSE(page.KeepReceivedBox()->isChecked()) << "the box shows what the card holds";
}

TEST_P(SettingsPagesTest, RingDefaultThenCancelKeepsTheSoundsInUse) {
  h_.settings.smsVoice = QStringLiteral("/my/sounds/sms.wav");
  QStringList played;
  // The player records each path it is given; the chooser always returns /chosen/ring.wav.
  RingSetPage page(h_.context, [&](const QString& path) { played << path; }, [](const QString&) {
    return QStringLiteral("/chosen/ring.wav");
  });
  // Default fills the edits with the work directory's sounds; only Save would change the settings.
  page.DefaultButton()->click();
  EXPECT_EQ(page.SmsVoiceEdit()->text(), h_.facts.workDir + "/wav/notify.wav");
  EXPECT_EQ(h_.settings.smsVoice, "/my/sounds/sms.wav") << "nothing in use changes before Save";
  page.CancelButton()->click();
  EXPECT_EQ(page.SmsVoiceEdit()->text(), "/my/sounds/sms.wav");

  // The first browse and listen buttons belong to the call ring: browse fills its edit and listen
  // plays that path.
  page.findChildren<QPushButton*>(QStringLiteral("browse")).first()->click();
  EXPECT_EQ(page.CallVoiceEdit()->text(), "/chosen/ring.wav");
  page.findChildren<QPushButton*>(QStringLiteral("listen")).first()->click();
  EXPECT_EQ(played, QStringList{"/chosen/ring.wav"});
  h_.prompter.answers = {true};
  page.SaveButton()->click();
  // This page asks its own question, and its Chinese wording differs from the Individuality
  // page's.
  EXPECT_EQ(h_.prompter.questions.back(), T("Do you want to Save Change?", "您是否要保存目前的设置?"));
  EXPECT_EQ(h_.settings.callVoice, "/chosen/ring.wav");
}

// Each test runs in English first, then in Chinese.
INSTANTIATE_TEST_SUITE_P(BothLanguages, SettingsPagesTest, ::testing::Values(1, 0));

}  // namespace
}  // namespace k2760
