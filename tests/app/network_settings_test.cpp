// The account and addressing settings behind the Networking and TCP/IP pages: which set is in
// force, what is refused before anything is stored, what a stored value reads back as, and what
// the user is told when the settings file cannot be written.
#include "net/connection_manager.h"
#include "net/network_settings.h"

#include "core/app_settings.h"
#include "core/run_facts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

namespace k2760 {
namespace {

// Each test gets an empty temporary folder as work folder, and settings_ is what loading finds
// there. No settings file exists until a save writes one.
class NetworkSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    settings_ = Reload();
  }

  // The config folder does not exist at the start.
  QString SettingsFile() const { return dir_.filePath(QStringLiteral("config/settings.ini")); }

  // The record as the program loads it at start from the settings file.
  AppSettings Reload() const {
    // A fresh record each time, so only what reached the file carries over.
    AppSettings settings;
    SettingsSources sources;
    sources.workDir = dir_.path();
    sources.settingsFile = SettingsFile();
    RunFacts facts;
    LoadSettings(settings, sources, facts);
    return settings;
  }

  QString StoredValue(const char* name) const {
    // Reads the raw stored text, so a test sees exactly what was written. A key never written
    // reads as an empty string.
    return QSettings(SettingsFile(), QSettings::IniFormat).value(QLatin1String(name)).toString();
  }

  QTemporaryDir dir_;
  AppSettings settings_;
};

// The fields are in order: number, user, password, home page, rate.
NetworkAccount Account(const char* number, const char* user, const char* password,
                       const char* homePage, const char* rate) {
  return {QString::fromUtf8(number), QString::fromUtf8(user), QString::fromUtf8(password),
          QString::fromUtf8(homePage), QString::fromUtf8(rate)};
}

// Only "" and exactly "Default" select the default set. Another case or a trailing blank selects
// the custom set.
TEST(NetworkSettingsSetTest, OnlyAnEmptyOrExactlyDefaultNetTypeSelectsTheDefaultSet) {
  const struct {
    const char* netType;
    AccountSet set;
  } cases[] = {{"", AccountSet::kDefault},        {"Default", AccountSet::kDefault},
               {"Custom", AccountSet::kCustom},   {"default", AccountSet::kCustom},
               {"Default ", AccountSet::kCustom}, {"anything", AccountSet::kCustom}};
  for (const auto& c : cases) {
    AppSettings settings;
    settings.netType = QString::fromLatin1(c.netType);
    EXPECT_EQ(SelectedSet(settings), c.set) << c.netType;
    // The page and the dialler agree on the set in force.
    settings.isp = QStringLiteral("#777");
    settings.ispCustom = QStringLiteral("#888");
    // The default set dials isp, and the custom set dials ispCustom.
    EXPECT_EQ(AccountInForce(settings).number,
              c.set == AccountSet::kDefault ? settings.isp : settings.ispCustom)
        << c.netType;
  }
}

TEST_F(NetworkSettingsTest, OutOfTheBoxThePageShowsTheDefaultSetTheDefaultValuesWouldFill) {
  const NetworkFields shown = LoadNetworkFields(settings_);
  EXPECT_EQ(shown.set, AccountSet::kDefault);
  const NetworkAccount defaults = DefaultAccount();
  EXPECT_EQ(shown.account.number, defaults.number);
  EXPECT_EQ(shown.account.user, defaults.user);
  EXPECT_EQ(shown.account.password, defaults.password);
  EXPECT_EQ(shown.account.homePage, defaults.homePage);
  // Rates read back with three decimals, so an unset rate of zero shows as "0.000".
  EXPECT_EQ(shown.account.rate, QStringLiteral("0.000")) << "no tariff until the user sets one";
  EXPECT_EQ(defaults.rate, QStringLiteral("0.005"));
  EXPECT_EQ(defaults.number, QStringLiteral("#777"));
  // An empty result means accepted, and true asks for English.
  EXPECT_FALSE(NetworkRefusal({AccountSet::kDefault, defaults}, true)) << "defaults can be saved";
}

// Blanks may surround the number, and a dot may stand at either end. A sign, an exponent, a comma,
// a second dot, hex, words, an inner blank or a value too big for a float is refused.
TEST(NetworkSettingsRateTest, AcceptsOnlyDecimalsOfZeroOrMore) {
  const struct {
    const char* text;
    std::optional<double> rate;
  } cases[] = {
      {"0.005", 0.005}, {" 12 ", 12.0},   {"3.", 3.0},       {".5", 0.5},       {"0", 0.0},
      {"007.250", 7.25}, {"", {}},        {"   ", {}},       {".", {}},         {"-1", {}},
      {"+1", {}},       {"1e3", {}},      {"abc", {}},       {"0,5", {}},       {"1.2.3", {}},
      {"nan", {}},      {"inf", {}},      {"1 2", {}},       {"0x10", {}},      {"5$", {}},
      {"1000000000000000000000000000000000000000000", {}},  // past a float: the record holds one
  };
  for (const auto& c : cases) {
    const std::optional<double> rate = ParseRate(QString::fromLatin1(c.text));
    ASSERT_EQ(rate.has_value(), c.rate.has_value()) << '"' << c.text << '"';
    if (rate) {
      // The comparison allows for decimals such as 0.005 having no exact binary form.
      EXPECT_DOUBLE_EQ(*rate, *c.rate) << c.text;
    }
  }
}

// Each case is checked for both sets and both languages. An accepted case needs no refusal in
// either language. A refused one gets an English message starting with the given text and a
// different Chinese one.
TEST(NetworkSettingsRefusalTest, RefusesWhatCannotBeDialledOrStoredInEitherLanguage) {
  const struct {
    NetworkAccount account;
    const char* englishStart;  // empty: accepted
  } cases[] = {
      {Account("#777", "vemo", "vemo", "http://x", "0.005"), ""},
      {Account("#777  ", "vemo ", "vemo\t", "http://x  ", " 0.005 "), ""},  // blanks trimmed
      {Account("", "vemo", "vemo", "", "0"), "The number to dial"},
      {Account("#777\nATH", "vemo", "vemo", "", "0"), "The number to dial"},
      {Account("777 1", "vemo", "vemo", "", "0"), "The number to dial"},
      {Account("#777", "ve mo", "vemo", "", "0"), "The user name"},
      {Account("#777", "ve\"mo", "vemo", "", "0"), "The user name"},
      {Account("#777", "", "vemo", "", "0"), "The user name"},
      {Account("#777", "vemo", "ve\nmo", "", "0"), "The password"},
      {Account("#777", "vemo", "vemo", "http://example.com/a-home-page-address-past-49-chars",
               "0"),
       "Each value"},
      {Account("#777", "vemo", "vemo", "", "-0.5"), "The flow rate"},
      {Account("#777", "vemo", "vemo", "", "cheap"), "The flow rate"},
      {Account("#777", "vemo", "vemo", "", ""), "The flow rate"},
  };
  for (const auto& c : cases) {
    for (AccountSet set : {AccountSet::kDefault, AccountSet::kCustom}) {
      const std::optional<QString> english = NetworkRefusal({set, c.account}, true);
      const std::optional<QString> chinese = NetworkRefusal({set, c.account}, false);
      const QString expected = QString::fromLatin1(c.englishStart);
      // A refusal exactly when an English start is given.
      ASSERT_EQ(english.has_value(), !expected.isEmpty()) << c.account.number.toStdString() << '/'
                                                          << c.account.user.toStdString();
      ASSERT_EQ(chinese.has_value(), english.has_value());
      if (!english) continue;
      EXPECT_TRUE(english->startsWith(expected)) << english->toStdString();
      EXPECT_NE(*chinese, *english);
      // The Chinese message does not start with the English text.
      EXPECT_FALSE(chinese->startsWith(expected)) << chinese->toStdString();
    }
  }
}

TEST_F(NetworkSettingsTest, SavingTheCustomSetLeavesTheDefaultSetAndPutsTheCustomSetInForce) {
  const NetworkAccount before = StoredAccount(settings_, AccountSet::kDefault);
  const NetworkFields custom{AccountSet::kCustom,
                             Account("*99#  ", "me@carrier", "s3cret ", "http://home  ", " 0.25")};
  // An empty result means saved. Otherwise it holds the message for the user.
  EXPECT_FALSE(StoreNetworkFields(settings_, custom));

  // The default set is untouched.
  EXPECT_EQ(StoredAccount(settings_, AccountSet::kDefault), before);
  EXPECT_EQ(StoredValue("NETTYPE"), QStringLiteral("Custom"));
  // Stored values are trimmed: "*99#  " is written as "*99#" and "s3cret " as "s3cret".
  EXPECT_EQ(StoredValue("ISP_CUSTOM"), QStringLiteral("*99#"));
  EXPECT_EQ(StoredValue("NET_KEY_CUSTOM"), QStringLiteral("s3cret"));
  EXPECT_TRUE(StoredValue("ISP").isEmpty()) << "the default set is not written";

  // What the next start loads and the next dial uses.
  const AppSettings next = Reload();
  EXPECT_EQ(SelectedSet(next), AccountSet::kCustom);
  EXPECT_EQ(StoredAccount(next, AccountSet::kCustom),
            Account("*99#", "me@carrier", "s3cret", "http://home", "0.250"));
  const DialAccount dial = AccountInForce(next);
  EXPECT_EQ(dial.number, QStringLiteral("*99#"));
  EXPECT_EQ(dial.user, QStringLiteral("me@carrier"));
  EXPECT_EQ(dial.password, QStringLiteral("s3cret"));
  EXPECT_FLOAT_EQ(next.netTipCustom, 0.25f);
  // The default rate stays at zero.
  EXPECT_FLOAT_EQ(next.netTip, 0.0f) << "only the custom rate changed";
}

TEST_F(NetworkSettingsTest, SavingTheDefaultSetStoresItsRateForTheCharges) {
  const NetworkFields fields{AccountSet::kDefault, Account("#777", "vemo", "vemo", "", "0.005")};
  EXPECT_FALSE(StoreNetworkFields(settings_, fields));
  const AppSettings next = Reload();
  // Saving the default set stores netType as exactly "Default".
  EXPECT_EQ(next.netType, QStringLiteral("Default"));
  EXPECT_FLOAT_EQ(next.netTip, 0.005f);
  // An emptied home page is not filled with the default one on reload.
  EXPECT_TRUE(next.homePage.isEmpty()) << "an emptied home page stays empty";
}

TEST_F(NetworkSettingsTest, ARefusedSaveChangesNothingInMemoryOrOnDisk) {
  const AppSettings before = settings_;
  // A rate of -1 is refused.
  const NetworkFields fields{AccountSet::kCustom, Account("#888", "me", "pw", "", "-1")};
  const std::optional<QString> refusal = StoreNetworkFields(settings_, fields);
  ASSERT_TRUE(refusal);
  // With language untouched, messages come in Chinese.
  EXPECT_TRUE(refusal->contains(QStringLiteral("流量费率"))) << "the language in force: Chinese";
  EXPECT_TRUE(settings_.ispCustom.isEmpty());
  EXPECT_EQ(settings_.netType, before.netType);
  // No file is created.
  EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
}

TEST_F(NetworkSettingsTest, AFailedWriteIsReportedAndTheValuesHoldForThisRun) {
  // A regular file where the settings folder should be: nothing can be created under it.
  const QString blocker = dir_.filePath(QStringLiteral("blocked"));
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The path runs through the regular file, so the folder cannot be made.
  settings_.settingsFile = blocker + QStringLiteral("/k2760/settings.ini");

  // 1 asks for English and 0 for Chinese.
  for (int language : {1, 0}) {
    settings_.language = language;
    const NetworkFields fields{AccountSet::kCustom, Account("#888", "me", "pw", "", "1")};
    const std::optional<QString> failure = StoreNetworkFields(settings_, fields);
    ASSERT_TRUE(failure) << "a write that failed is not reported as saved";
    // The message names the file that could not be written.
    EXPECT_TRUE(failure->contains(settings_.settingsFile)) << failure->toStdString();
    EXPECT_EQ(failure->startsWith(QStringLiteral("The settings")), language == 1);
    // Even so, the values are taken in memory and the custom set is in force.
    EXPECT_EQ(settings_.ispCustom, QStringLiteral("#888"));
    EXPECT_EQ(SelectedSet(settings_), AccountSet::kCustom);

    const std::optional<QString> tcpFailure =
        StoreTcpIpFields(settings_, {false, QStringLiteral("10.0.0.2"), {}, {}});
    ASSERT_TRUE(tcpFailure);
    // A failed TCP/IP save reports the same message and still keeps the address in memory.
    EXPECT_EQ(*tcpFailure, *failure);
    EXPECT_EQ(settings_.tcpIp, QStringLiteral("10.0.0.2"));
  }
}

TEST(NetworkSettingsAddressTest, ParsesOnlyFourDottedBytes) {
  const struct {
    const char* text;
    const char* dotted;  // empty: refused
  } cases[] = {
      {"192.168.0.1", "192.168.0.1"},
      {" 8.8.4.4 ", "8.8.4.4"},
      {"010.000.0.255", "10.0.0.255"},
      {"0.0.0.0", "0.0.0.0"},
      {"256.1.1.1", ""},
      {"1.2.3", ""},
      {"1.2.3.4.5", ""},
      {"1..2.3", ""},
      {"1.2.3.", ""},
      {"", ""},
      {"a.b.c.d", ""},
      {"1.2.3.4x", ""},
      {"-1.2.3.4", ""},
      {"+1.2.3.4", ""},
      {"1234.1.1.1", ""},
      {"1. 2.3.4", ""},
      {"١.٢.٣.٤", ""},  // digits of another script
  };
  for (const auto& c : cases) {
    const std::optional<Ipv4Address> address = ParseDottedAddress(QString::fromUtf8(c.text));
    const QString expected = QString::fromLatin1(c.dotted);
    ASSERT_EQ(address.has_value(), !expected.isEmpty()) << '"' << c.text << '"';
    if (address) {
      EXPECT_EQ(DottedText(*address), expected);
    }
  }
}

TEST(NetworkSettingsAddressTest, StoredAddressesThatDoNotParseShowEmpty) {
  const struct {
    const char* tcpType;
    bool automatic;
  } types[] = {{"", true}, {"Auto", true}, {"Custom", false}, {"custom", true}};
  for (const auto& t : types) {
    AppSettings settings;
    settings.tcpType = QString::fromLatin1(t.tcpType);
    settings.tcpIp = QStringLiteral("999.1.1.1");
    settings.tcpDns1 = QStringLiteral("10.1.2");
    settings.tcpDns2 = QStringLiteral("10.1.2.3");
    const TcpIpFields fields = LoadTcpIpFields(settings);
    EXPECT_EQ(fields.automatic, t.automatic) << t.tcpType;
    // Stored addresses that do not parse show empty, while the good dns2 shows as stored.
    EXPECT_TRUE(fields.ip.isEmpty());
    EXPECT_TRUE(fields.dns1.isEmpty());
    EXPECT_EQ(fields.dns2, QStringLiteral("10.1.2.3"));
  }
}

TEST_F(NetworkSettingsTest, SavingAutomaticAddressingKeepsTheFixedAddresses) {
  EXPECT_FALSE(StoreTcpIpFields(
      settings_, {false, QStringLiteral("010.0.0.2"), QStringLiteral("8.8.8.8"), QString()}));
  EXPECT_EQ(StoredValue("TCP_TYPE"), QStringLiteral("Custom"));
  // A leading zero is dropped before storing, and an empty second DNS is stored empty.
  EXPECT_EQ(StoredValue("TCP_IP"), QStringLiteral("10.0.0.2"));
  EXPECT_EQ(StoredValue("TCP_DNS2"), QString());

  // Saving automatic with empty fields keeps the fixed addresses already stored.
  EXPECT_FALSE(StoreTcpIpFields(settings_, {true, QString(), QString(), QString()}));
  const AppSettings next = Reload();
  EXPECT_EQ(next.tcpType, QStringLiteral("Auto"));
  EXPECT_EQ(next.tcpIp, QStringLiteral("10.0.0.2"));
  EXPECT_EQ(next.tcpDns1, QStringLiteral("8.8.8.8"));
  const TcpIpFields shown = LoadTcpIpFields(next);
  EXPECT_TRUE(shown.automatic);
  // The page still shows the kept address with automatic on.
  EXPECT_EQ(shown.ip, QStringLiteral("10.0.0.2"));
}

TEST_F(NetworkSettingsTest, ABadFixedAddressIsRefusedAndNothingIsStored) {
  settings_.language = 1;
  const std::optional<QString> refusal = StoreTcpIpFields(
      settings_, {false, QStringLiteral("10.0.0.2"), QStringLiteral("8.8.8"), QString()});
  ASSERT_TRUE(refusal);
  // The bad first DNS "8.8.8" is refused with "Each address".
  EXPECT_TRUE(refusal->startsWith(QStringLiteral("Each address"))) << refusal->toStdString();
  EXPECT_TRUE(settings_.tcpType.isEmpty());
  // Nothing reached memory, so the check comes before any value is taken.
  EXPECT_TRUE(settings_.tcpIp.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
}

}  // namespace
}  // namespace k2760
