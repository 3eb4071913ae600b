// The Setting window with the Networking and TCP/IP pages, in both languages: the menu switches
// pages, the account radios and Undo refill the chosen set, saving asks first and refuses bad
// input with a message, and the two address choices go together.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "gui_test_support.h"
#include "net/network_settings.h"
#include "net/pages/network_settings_page.h"
#include "net/pages/tcpip_settings_page.h"
#include "settings/pages/settings_dialog.h"

namespace k2760 {
namespace {

using guitest::MainWindowHarness;

// Each test starts with both account sets filled in, Default and Custom, and with no network type
// chosen.
class SettingsDialogTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Saves go to a settings file inside the test's work directory.
    h_.settings.settingsFile = h_.workDir.filePath(QStringLiteral("config/settings.ini"));
    h_.settings.netType.clear();  // as out of the box
    h_.settings.isp = QStringLiteral("#777");
    h_.settings.netUser = QStringLiteral("vemo");
    h_.settings.netKey = QStringLiteral("vemo");
    h_.settings.netTip = 0.005f;
    h_.settings.ispCustom = QStringLiteral("*99#");
    h_.settings.netUserCustom = QStringLiteral("me@carrier");
    h_.settings.netKeyCustom = QStringLiteral("pw");
    h_.settings.netTipCustom = 0.25f;
  }

  bool English() const { return GetParam() == 1; }

  MainWindowHarness h_{GetParam()};
};

TEST_P(SettingsDialogTest, TheMenuShowsThePageChosenAndCloseEndsTheWindow) {
  SettingsDialog dialog(English());
  EXPECT_EQ(dialog.windowTitle(), English() ? "Setting" : "设置");
  // The pages are created with new and handed to AddPage, which puts them under the page stack, so
  // the dialog deletes them.
  auto* network = new NetworkSettingsPage(h_.context);
  auto* tcpIp = new TcpIpSettingsPage(h_.context);
  // AddPage returns the index of the page just added: 0, then 1.
  EXPECT_EQ(dialog.AddPage(English() ? "Networking" : "联网设置", network), 0);
  EXPECT_EQ(dialog.AddPage(QStringLiteral("TCP/IP"), tcpIp), 1);
  ASSERT_EQ(dialog.Menu()->count(), 2);
  EXPECT_EQ(dialog.Menu()->item(0)->text(), English() ? "Networking" : "联网设置");
  EXPECT_EQ(dialog.Pages()->currentWidget(), network) << "the first page opens";

  dialog.Menu()->setCurrentRow(1);
  EXPECT_EQ(dialog.Pages()->currentWidget(), tcpIp);
  // An index with no page is ignored.
  dialog.ShowPage(7);  // no such page: nothing changes
  EXPECT_EQ(dialog.Pages()->currentWidget(), tcpIp);
  dialog.ShowPage(0);
  EXPECT_EQ(dialog.Pages()->currentWidget(), network);
  EXPECT_EQ(network->parentWidget(), dialog.Pages()) << "the dialog owns its pages";

  dialog.show();
  // The Close button comes from the dialog's button box; clicking it hides the dialog as Rejected.
  auto* close = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), English() ? "Close" : "关闭");
  close->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_P(SettingsDialogTest, RadiosAndUndoRefillTheSetThatIsSelected) {
  NetworkSettingsPage page(h_.context);
  EXPECT_TRUE(page.DefaultRadio()->isChecked()) << "an empty NETTYPE is the default set";
  EXPECT_EQ(page.NumberEdit()->text(), "#777");
  // Rates are shown with three decimals: 0.005 here, and 0.25 from the custom set shows as
  // "0.250".
  EXPECT_EQ(page.RateEdit()->text(), "0.005");
  EXPECT_EQ(page.SaveButton()->text(), English() ? "Save" : "保存");
  EXPECT_EQ(page.CustomRadio()->text(), English() ? "Custom" : "自定义");

  page.UserEdit()->setText(QStringLiteral("typed"));
  // Choosing a radio refills the fields from the stored set, dropping the typed user name.
  page.CustomRadio()->click();
  EXPECT_TRUE(page.CustomRadio()->isChecked());
  EXPECT_EQ(page.NumberEdit()->text(), "*99#");
  EXPECT_EQ(page.UserEdit()->text(), "me@carrier") << "unsaved edits are dropped";
  EXPECT_EQ(page.RateEdit()->text(), "0.250");

  page.UserEdit()->setText(QStringLiteral("typed"));
  // Undo refills from the set whose radio is checked.
  page.UndoButton()->click();
  EXPECT_TRUE(page.CustomRadio()->isChecked());
  EXPECT_EQ(page.UserEdit()->text(), "me@carrier") << "Undo refills the custom set, not Default";
  EXPECT_EQ(page.NumberEdit()->text(), "*99#");

  page.DefaultRadio()->click();
  EXPECT_EQ(page.UserEdit()->text(), "vemo");

  page.CustomRadio()->click();
  // Default values checks Default and refills the default set.
  page.DefaultValuesButton()->click();
  EXPECT_TRUE(page.DefaultRadio()->isChecked());
  EXPECT_EQ(page.NumberEdit()->text(), "#777");
  EXPECT_EQ(page.RateEdit()->text(), "0.005");
  EXPECT_EQ(page.PasswordEdit()->text(), "vemo");
  EXPECT_EQ(h_.settings.ispCustom, "*99#") << "nothing is stored until the user saves";
  EXPECT_TRUE(h_.prompter.questions.isEmpty());
}

TEST_P(SettingsDialogTest, SavingAsksFirstAndRefusesABadRateWithAMessage) {
  NetworkSettingsPage page(h_.context);
  page.CustomRadio()->click();
  // The trailing spaces of the number are trimmed on save, giving "#888".
  page.NumberEdit()->setText(QStringLiteral("#888  "));
  page.RateEdit()->setText(QStringLiteral("-1"));

  h_.prompter.answers = {false};
  // With No, only the question is asked: no message and nothing stored.
  page.SaveButton()->click();
  ASSERT_EQ(h_.prompter.questions.size(), 1);
  EXPECT_EQ(h_.prompter.questions.back(),
            English() ? "Do you want to Save Change?" : "您是否要保存当前的设置值?");
  EXPECT_TRUE(h_.prompter.messages.isEmpty());

  h_.prompter.answers = {true};
  // With Yes and a rate of -1, a message naming the flow rate appears, and neither the custom set
  // nor the network type changes.
  page.SaveButton()->click();
  ASSERT_EQ(h_.prompter.messages.size(), 1);
  EXPECT_TRUE(h_.prompter.messages.back().contains(English() ? "flow rate" : "流量费率"))
      << h_.prompter.messages.back().toStdString();
  EXPECT_EQ(h_.settings.ispCustom, "*99#");
  EXPECT_TRUE(h_.settings.netType.isEmpty());

  // A leading space is accepted; the rate is stored as 0.5 and shown as "0.500".
  page.RateEdit()->setText(QStringLiteral(" 0.5"));
  h_.prompter.answers = {true};
  page.SaveButton()->click();
  EXPECT_EQ(h_.prompter.messages.size(), 1) << h_.prompter.messages.back().toStdString();
  EXPECT_EQ(h_.settings.netType, "Custom");
  EXPECT_EQ(h_.settings.ispCustom, "#888");
  EXPECT_FLOAT_EQ(h_.settings.netTipCustom, 0.5f);
  // Saving the custom set leaves the default set untouched.
  EXPECT_EQ(h_.settings.isp, "#777");
  EXPECT_EQ(page.NumberEdit()->text(), "#888") << "the page shows what was stored";
  EXPECT_EQ(page.RateEdit()->text(), "0.500");

  // A page built afresh reads the stored type Custom and opens on that radio.
  NetworkSettingsPage reopened(h_.context);
  EXPECT_TRUE(reopened.CustomRadio()->isChecked());
}

TEST_P(SettingsDialogTest, TheAddressChoicesGoTogether) {
  h_.settings.tcpType = QStringLiteral("Custom");
  h_.settings.tcpIp = QStringLiteral("10.0.0.300");  // edited by hand: shown empty
  h_.settings.tcpDns1 = QStringLiteral("8.8.8.8");
  TcpIpSettingsPage page(h_.context);
  // The stored type Custom opens with both a fixed address and fixed DNS.
  EXPECT_TRUE(page.FixedIpRadio()->isChecked());
  EXPECT_TRUE(page.FixedDnsRadio()->isChecked());
  EXPECT_TRUE(page.IpEdit()->text().isEmpty());
  EXPECT_EQ(page.Dns1Edit()->text(), "8.8.8.8");
  EXPECT_EQ(page.AutoDnsRadio()->text(),
            English() ? "Obtain DNS server address automatically" : "自动获得DNS服务器地址");

  // Choosing automatic DNS forces an automatic address and disables all three address fields.
  page.AutoDnsRadio()->click();
  EXPECT_TRUE(page.AutoIpRadio()->isChecked());
  EXPECT_FALSE(page.FixedIpRadio()->isChecked());
  for (QLineEdit* edit : {page.IpEdit(), page.Dns1Edit(), page.Dns2Edit()}) {
    EXPECT_FALSE(edit->isEnabled());
  }
  // Choosing a fixed address forces fixed DNS and enables the fields again.
  page.FixedIpRadio()->click();
  EXPECT_TRUE(page.FixedDnsRadio()->isChecked());
  EXPECT_FALSE(page.AutoDnsRadio()->isChecked());
  EXPECT_TRUE(page.Dns2Edit()->isEnabled());

  // An address of only three parts is refused with a message.
  page.IpEdit()->setText(QStringLiteral("10.0.0"));
  h_.prompter.answers = {true};
  page.SaveButton()->click();
  ASSERT_EQ(h_.prompter.messages.size(), 1);
  EXPECT_EQ(h_.settings.tcpIp, "10.0.0.300") << "a refused save stores nothing";

  page.IpEdit()->setText(QStringLiteral("10.0.0.02"));
  h_.prompter.answers = {true};
  page.SaveButton()->click();
  EXPECT_EQ(h_.prompter.messages.size(), 1);
  EXPECT_EQ(h_.settings.tcpIp, "10.0.0.2");
  EXPECT_EQ(page.IpEdit()->text(), "10.0.0.2");

  page.AutoIpRadio()->click();
  h_.prompter.answers = {true};
  page.SaveButton()->click();
  // An automatic address saves the type "Auto" but keeps the stored fixed address.
  EXPECT_EQ(h_.settings.tcpType, "Auto");
  EXPECT_EQ(h_.settings.tcpIp, "10.0.0.2") << "the fixed address stays for next time";
}

TEST_P(SettingsDialogTest, APageGivenAsAFunctionIsBuiltWhenFirstChosenAndOnlyOnce) {
  SettingsDialog dialog(English());
  int built = 0;
  QWidget* second = nullptr;
  dialog.AddPage(QStringLiteral("first"), new QWidget);
  // This page is given as a function; the dialog calls it the first time the page is shown and
  // keeps the widget it returns.
  dialog.AddPage(QStringLiteral("second"), [&] {
    ++built;
    second = new QWidget;
    return second;
  });
  EXPECT_EQ(built, 0) << "not built while another page is shown";
  dialog.ShowPage(1);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(dialog.Pages()->currentWidget(), second);
  EXPECT_EQ(dialog.Pages()->count(), 2);
  dialog.ShowPage(0);
  dialog.ShowPage(1);
  EXPECT_EQ(built, 1) << "kept for the life of the window";
  EXPECT_EQ(dialog.Page(1), second);
  // Page with an index that has no page gives null.
  EXPECT_EQ(dialog.Page(2), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SettingsDialogTest, ::testing::Values(1, 0));

}  // namespace
}  // namespace k2760
