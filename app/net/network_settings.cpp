/*
 * Loads, checks and stores the values of the Networking and TCP/IP pages over the AppSettings
 * record. The Load functions turn stored values into page text: the rate goes through RateText,
 * and each address is parsed and printed again, so a bad stored one shows empty. The Store
 * functions first run the checks whose refusals the page shows. Only then do they update the
 * record and write the changed names with SaveSetting, so a write failure still leaves the record
 * holding the values for this run. ParseRate both refuses and converts, so a rate that passes
 * NetworkRefusal parses again in StoreNetworkFields.
 */
#include "net/network_settings.h"

#include "net/dial_arguments.h"

#include <QStringList>

#include <cmath>
#include <initializer_list>

namespace k2760 {
namespace {

// NETTYPE values. When read back, any value other than empty or "Default" selects the custom set
// (SelectedSet).
const QString kDefaultSetName = QStringLiteral("Default");
const QString kCustomSetName = QStringLiteral("Custom");
// TCP_TYPE values. LoadTcpIpFields treats anything but kFixedAddressing as automatic, so "Auto"
// and an empty value read the same.
const QString kAutoAddressing = QStringLiteral("Auto");
const QString kFixedAddressing = QStringLiteral("Custom");

constexpr const char* kDefaultPassword = "vemo";
constexpr const char* kDefaultDialNumber = "#777";
constexpr const char* kDefaultHomePage = "https://www.chinaunicom.com.cn";

// The loader keeps its default for a stored value longer than this, so a longer one would be
// lost at the next start.
constexpr int kMaxStoredLength = 49;
constexpr int kRateDecimals = 3;
constexpr int kAddressParts = 4;
constexpr int kMaxAddressPartDigits = 3;
constexpr int kMaxAddressPart = 255;

// Both literals are read as UTF-8, which the Chinese texts need.
QString Choose(bool english, const char* englishText, const char* chineseText) {
  return QString::fromUtf8(english ? englishText : chineseText);
}

// Only trailing whitespace goes; leading blanks are kept and stored. Example: "#777  " becomes
// "#777", and " ab " becomes " ab".
QString WithoutTrailingBlanks(QString text) {
  qsizetype length = text.size();
  while (length > 0 && text[length - 1].isSpace()) --length;
  text.truncate(length);
  return text;
}

// The names of one set's values, in the order they are written.
struct SetNames {
  const char* number;
  const char* user;
  const char* password;
  const char* homePage;
  const char* rate;
};
// The setting names of each set. StoreNetworkFields writes one set's names together with NETTYPE,
// so the chosen set and its values are saved in one pass.
constexpr SetNames kDefaultNames{"ISP", "NET_USER", "NET_KEY", "UNICOM", "NETTIP"};
constexpr SetNames kCustomNames{"ISP_CUSTOM", "NET_USER_CUSTOM", "NET_KEY_CUSTOM", "UNICOM_CUSTOM",
                                "NETTIP_CUSTOM"};

// Writes each named value; false when any of them could not be written (the others still are).
bool SaveAll(const AppSettings& settings, std::initializer_list<const char*> names) {
  bool saved = true;
  // The call comes before the &&, so every name is still written after one fails; with saved
  // first, short-circuiting would skip the rest.
  for (const char* name : names) saved = SaveSetting(settings, QString::fromLatin1(name)) && saved;
  return saved;
}

// %1 becomes the file name from settingsFile.
QString WriteFailure(const AppSettings& settings) {
  return Choose(settings.English(),
                "The settings could not be written to %1. They apply until the program ends.",
                "无法将设置写入 %1。设置仅在本次运行中有效。")
      .arg(settings.settingsFile);
}

// True for empty text, so callers that need digits check for emptiness themselves. Only the ASCII
// digits 0-9 count.
bool AllDigits(const QString& text) {
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

}  // namespace

AccountSet SelectedSet(const AppSettings& settings) {
  return settings.netType.isEmpty() || settings.netType == kDefaultSetName ? AccountSet::kDefault
                                                                           : AccountSet::kCustom;
}

// The stored float rate becomes three-decimal text: 0.005 shows as "0.005", and a rate never set
// shows as "0.000".
NetworkAccount StoredAccount(const AppSettings& settings, AccountSet set) {
  if (set == AccountSet::kDefault) {
    return {settings.isp, settings.netUser, settings.netKey, settings.homePage,
            RateText(settings.netTip)};
  }
  return {settings.ispCustom, settings.netUserCustom, settings.netKeyCustom,
          settings.homePageCustom, RateText(settings.netTipCustom)};
}

NetworkFields LoadNetworkFields(const AppSettings& settings) {
  const AccountSet set = SelectedSet(settings);
  return {set, StoredAccount(settings, set)};
}

// The same default text fills both the user name and the password.
NetworkAccount DefaultAccount() {
  const QString password = QString::fromLatin1(kDefaultPassword);
  return {QString::fromLatin1(kDefaultDialNumber), password, password,
          QString::fromLatin1(kDefaultHomePage), RateText(kDefaultRate)};
}

// Fixed notation with three decimals: 2 gives "2.000".
QString RateText(double rate) { return QString::number(rate, 'f', kRateDecimals); }

// Traces: " 12 " trims to "12", one part of digits, accepted. "3." splits into "3" and "", and an
// empty fraction counts as digits. "1.2.3" has three parts, and "-1" or "1e5" have a non-digit;
// all three are refused.
std::optional<double> ParseRate(const QString& text) {
  const QString trimmed = text.trimmed();
  const QStringList parts = trimmed.split(u'.');
  if (parts.size() > 2 || !AllDigits(parts[0]) || (parts.size() == 2 && !AllDigits(parts[1]))) {
    return std::nullopt;
  }
  // A lone "." or empty text has digits in neither part and is refused. ".5" passes through its
  // fraction and "3." through its whole part.
  if (parts[0].isEmpty() && (parts.size() == 1 || parts[1].isEmpty())) return std::nullopt;
  bool ok = false;
  const double value = trimmed.toDouble(&ok);  // C locale: '.' is the decimal point
  // The record holds the rate as a float.
  if (!ok || !std::isfinite(static_cast<float>(value))) return std::nullopt;
  // The float check above means the later narrowing to float stays finite; a 40-digit whole number
  // would become infinite and is refused.
  return value;
}

// The checks run in order and the first failure is the answer: the dial checks on the
// blank-stripped number, user and password, then the length limit on those three and the home
// page, then the rate. Lengths are counted after trailing blanks go, since that is what gets
// stored.
std::optional<QString> NetworkRefusal(const NetworkFields& fields, bool english) {
  const NetworkAccount& account = fields.account;
  const DialAccount dial{WithoutTrailingBlanks(account.number), WithoutTrailingBlanks(account.user),
                         WithoutTrailingBlanks(account.password)};
  if (std::optional<QString> refusal = RefusalOf(dial, english)) return refusal;
  for (const QString& text : {dial.number, dial.user, dial.password,
                              WithoutTrailingBlanks(account.homePage)}) {
    // Exactly 49 characters passes. The number in the message text must stay in step with
    // kMaxStoredLength.
    if (text.size() > kMaxStoredLength) {
      return Choose(english, "Each value may hold at most 49 characters.",
                    "每一项最多只能有 49 个字符。");
    }
  }
  if (!ParseRate(account.rate)) {
    return Choose(english, "The flow rate must be a decimal number of 0 or more, such as 0.005.",
                  "流量费率必须是大于或等于 0 的十进制数,例如 0.005。");
  }
  return std::nullopt;
}

// A refusal changes nothing in the record. Past it, NETTYPE and the chosen set's fields are
// overwritten, while the other set's fields stay as they were.
std::optional<QString> StoreNetworkFields(AppSettings& settings, const NetworkFields& fields) {
  if (std::optional<QString> refusal = NetworkRefusal(fields, settings.English())) return refusal;
  const NetworkAccount& account = fields.account;
  const bool isDefault = fields.set == AccountSet::kDefault;
  // The dereference holds, since NetworkRefusal has just accepted this same text through
  // ParseRate.
  const float rate = static_cast<float>(*ParseRate(account.rate));
  settings.netType = isDefault ? kDefaultSetName : kCustomSetName;
  (isDefault ? settings.isp : settings.ispCustom) = WithoutTrailingBlanks(account.number);
  (isDefault ? settings.netUser : settings.netUserCustom) = WithoutTrailingBlanks(account.user);
  (isDefault ? settings.netKey : settings.netKeyCustom) = WithoutTrailingBlanks(account.password);
  (isDefault ? settings.homePage : settings.homePageCustom) =
      WithoutTrailingBlanks(account.homePage);
  (isDefault ? settings.netTip : settings.netTipCustom) = rate;

  const SetNames& names = isDefault ? kDefaultNames : kCustomNames;
  // A failure on any one name is reported, but the record already holds the new values.
  if (!SaveAll(settings,
               {"NETTYPE", names.user, names.password, names.number, names.homePage, names.rate})) {
    return WriteFailure(settings);
  }
  return std::nullopt;
}

std::optional<Ipv4Address> ParseDottedAddress(const QString& text) {
  const QStringList parts = text.trimmed().split(u'.');
  if (parts.size() != kAddressParts) return std::nullopt;
  Ipv4Address address{};
  for (int i = 0; i < kAddressParts; ++i) {
    const QString& part = parts[i];
    if (part.isEmpty() || part.size() > kMaxAddressPartDigits || !AllDigits(part)) {
      return std::nullopt;
    }
    const int value = part.toInt();
    if (value > kMaxAddressPart) return std::nullopt;
    address[i] = static_cast<std::uint8_t>(value);
  }
  return address;
}

QString DottedText(const Ipv4Address& address) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(address[0])
      .arg(address[1])
      .arg(address[2])
      .arg(address[3]);
}

TcpIpFields LoadTcpIpFields(const AppSettings& settings) {
  const auto shown = [](const QString& stored) {
    const std::optional<Ipv4Address> address = ParseDottedAddress(stored);
    return address ? DottedText(*address) : QString();
  };
  return {settings.tcpType != kFixedAddressing, shown(settings.tcpIp), shown(settings.tcpDns1),
          shown(settings.tcpDns2)};
}

std::optional<QString> StoreTcpIpFields(AppSettings& settings, const TcpIpFields& fields) {
  if (fields.automatic) {
    settings.tcpType = kAutoAddressing;
    if (!SaveAll(settings, {"TCP_TYPE"})) return WriteFailure(settings);
    return std::nullopt;
  }
  // Blank entries stay empty and are stored empty. One bad address refuses the whole save before
  // the record is touched.
  std::array<QString, 3> dotted;
  const std::array<const QString*, 3> typed{&fields.ip, &fields.dns1, &fields.dns2};
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i]->trimmed().isEmpty()) continue;
    const std::optional<Ipv4Address> address = ParseDottedAddress(*typed[i]);
    if (!address) {
      return Choose(settings.English(),
                    "Each address must be four numbers from 0 to 255 separated by dots, such as "
                    "192.168.0.1.",
                    "每个地址必须是用点分隔的四个 0 至 255 的数字,例如 192.168.0.1。");
    }
    dotted[i] = DottedText(*address);
  }
  // Reached only when every typed address parsed, so the four values change together.
  settings.tcpType = kFixedAddressing;
  settings.tcpIp = dotted[0];
  settings.tcpDns1 = dotted[1];
  settings.tcpDns2 = dotted[2];
  if (!SaveAll(settings, {"TCP_TYPE", "TCP_IP", "TCP_DNS1", "TCP_DNS2"})) {
    return WriteFailure(settings);
  }
  return std::nullopt;
}

}  // namespace k2760
