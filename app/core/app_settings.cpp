/*
 * Loads the settings record from an INI file and writes chosen values back to it. The kFields
 * table pairs each stored name with an int, float or QString member, and std::visit picks the
 * matching parser or printer for each one. LoadSettings resets the record to its defaults and
 * settles the card's port (named, then discovered, then stored PORT). It then reads every field,
 * skipping the serial-line ones when a card was found, and keeps the command timeout in range.
 * SaveSetting and SaveSettings write through QSettings, create a missing file owner-only first and
 * set the mode to owner-only again after writing.
 */
#include "core/app_settings.h"

#include "core/run_facts.h"
#include "core/work_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <variant>
#include <vector>

namespace k2760 {
namespace {

// A value longer than this keeps the default (the stored text did not fit the 50-byte buffer
// every value was read into).
constexpr int kMaxValueLength = kMaxSettingLength;

// One text serves as both the default dial-up user name and key (see SetDefaults).
constexpr const char* kDefaultPassword = "vemo";
constexpr const char* kDefaultDialNumber = "#777";
constexpr const char* kDefaultHomePage = "https://www.chinaunicom.com.cn";
constexpr const char* kDefaultSpc = "315372";

using Member = std::variant<int AppSettings::*, float AppSettings::*, QString AppSettings::*>;

// One row of kFields; the variant lets a single table hold members of three types, and ReadField
// and FieldText branch on that type at compile time.
struct SettingField {
  const char* name;
  Member member;
  bool serialLine;  // read only when discovery did not find the card
};

// Every stored value, in reading order.
const SettingField kFields[] = {
    {"RESENDTIMES", &AppSettings::resendTimes, false},
    {"MaxCmdTimems", &AppSettings::maxCmdTimeMs, false},
    {"LANGUAGE", &AppSettings::language, false},
    {"BAUDRATE", &AppSettings::baudRate, true},
    {"OCT", &AppSettings::byteSize, true},
    {"STOPBIT", &AppSettings::stopBits, true},
    {"PARITY", &AppSettings::parity, true},
    {"PORT", &AppSettings::port, true},
    {"DEBUG_FLAG", &AppSettings::debugFlag, false},
    {"LOG_FLAG", &AppSettings::logFlag, false},
    {"DEBUG_DIR", &AppSettings::debugDir, false},
    {"LOG_DIR", &AppSettings::logDir, false},
    {"PCBOOK_DIR", &AppSettings::pcBookDir, false},
    {"PHONELOG_DIR", &AppSettings::phoneLogDir, false},
    {"SMSLOG_DIR", &AppSettings::smsLogDir, false},
    {"NETLOG_DIR", &AppSettings::netLogDir, false},
    {"DDD", &AppSettings::areaCode, false},
    {"SMS_SAVE_DAY", &AppSettings::smsSaveDay, false},
    {"TEL_SAVE_DAY", &AppSettings::telSaveDay, false},
    {"NET_SAVE_DAY", &AppSettings::netSaveDay, false},
    {"CALL_VOICE", &AppSettings::callVoice, false},
    {"SMS_VOICE", &AppSettings::smsVoice, false},
    {"CALL_VALUE", &AppSettings::callValue, false},
    {"SMS_VALUE", &AppSettings::smsValue, false},
    {"CONNECT_DECLARE", &AppSettings::connectDeclare, false},
    {"DISCONNECT_DECLARE", &AppSettings::disconnectDeclare, false},
    {"DIAL_DECLARE", &AppSettings::dialDeclare, false},
    {"NET_USER", &AppSettings::netUser, false},
    {"NET_KEY", &AppSettings::netKey, false},
    {"ISP", &AppSettings::isp, false},
    {"UNICOM", &AppSettings::homePage, false},
    {"SLEEP_SEC", &AppSettings::sleepSec, false},
    {"DISCONNECT_SEC", &AppSettings::disconnectSec, false},
    {"NETTIP", &AppSettings::netTip, false},
    {"NET_USER_CUSTOM", &AppSettings::netUserCustom, false},
    {"NET_KEY_CUSTOM", &AppSettings::netKeyCustom, false},
    {"ISP_CUSTOM", &AppSettings::ispCustom, false},
    {"UNICOM_CUSTOM", &AppSettings::homePageCustom, false},
    {"NETTIP_CUSTOM", &AppSettings::netTipCustom, false},
    {"NETTYPE", &AppSettings::netType, false},
    {"TCP_TYPE", &AppSettings::tcpType, false},
    {"TCP_IP", &AppSettings::tcpIp, false},
    {"TCP_DNS1", &AppSettings::tcpDns1, false},
    {"TCP_DNS2", &AppSettings::tcpDns2, false},
    {"AUTODIAL", &AppSettings::autoDial, false},
    {"ANYKEY_ANSWER_CALL", &AppSettings::anyKeyAnswerCall, false},
    {"DISP_SMALL_WINDOW", &AppSettings::dispSmallWindow, false},
    {"WARNING_TIME", &AppSettings::warningTime, false},
    {"WARNING_TOTAL_FLOWER", &AppSettings::warningTotalFlower, false},
    {"WARNING_FLOWER", &AppSettings::warningFlower, false},
    {"WARNING_TIME_MONTHLY", &AppSettings::warningTimeMonthly, false},
    {"WARNING_FLOWER_MONTHLY", &AppSettings::warningFlowerMonthly, false},
    {"SPC", &AppSettings::spc, false},
    {"NOTICE_STYLE", &AppSettings::noticeStyle, false},
    {"SUSPEND_COMMAND", &AppSettings::suspendCommand, false},
};

// QDir::filePath adds no trailing slash, so SetDefaults appends '/' itself for the folder
// settings.
QString InWorkDir(const QString& workDir, const char* relative) {
  return QDir(workDir).filePath(QString::fromLatin1(relative));
}

// The leading decimal number of a text ("42abc" -> 42, "x" -> 0), like C's atoi.
int ParseLeadingInteger(const QString& text) {
  // Trimming drops leading blanks, which from_chars would not skip; Latin-1 bytes give from_chars
  // plain ASCII digits.
  const QByteArray bytes = text.trimmed().toLatin1();
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  // from_chars rejects a leading '+', so it is stepped over: "+12" gives 12.
  if (begin != end && *begin == '+') ++begin;
  long long value = 0;
  // With no digits, or a number beyond long long, from_chars leaves value at 0; a value that fits
  // long long but not int is clamped, so "3000000000" gives INT_MAX.
  std::from_chars(begin, end, value);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The leading decimal fraction of a text ("0.005" -> 0.005), independent of the user's locale.
float ParseLeadingFraction(const QString& text) {
  const QByteArray bytes = text.trimmed().toLatin1();
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  // The fixed format takes no exponent ("1e3" gives 1) and ignores the locale, so "0,5" gives 0
  // rather than 0.5.
  std::from_chars(begin, end, value, std::chars_format::fixed);
  return static_cast<float>(value);
}

// Only trailing spaces and tabs are removed; leading blanks stay part of the value.
QString WithoutTrailingBlanks(QString text) {
  qsizetype length = text.size();
  while (length > 0 && (text[length - 1] == u' ' || text[length - 1] == u'\t')) --length;
  text.truncate(length);
  return text;
}

// A stored value as the text it holds; QSettings splits unquoted texts at commas.
std::optional<QString> StoredText(const QSettings& store, const char* name) {
  const QVariant value = store.value(QString::fromLatin1(name));
  // A missing key yields an invalid QVariant, and the caller then keeps the member's current
  // value.
  if (!value.isValid()) return std::nullopt;
  // An unquoted "a,b" comes back as the list ["a","b"] and is joined again into "a,b".
  QString text = value.typeId() == QMetaType::QStringList
                     ? value.toStringList().join(QLatin1Char(','))
                     : value.toString();
  // The length is checked after joining: a 50-character value returns nullopt and the default
  // stays.
  if (text.size() > kMaxValueLength) return std::nullopt;
  return text;
}

void ReadField(const QSettings& store, const SettingField& field, AppSettings& settings) {
  const std::optional<QString> text = StoredText(store, field.name);
  if (!text) return;
  std::visit(
      [&](auto member) {
        using Value = std::remove_cvref_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<Value, int>) {
          settings.*member = ParseLeadingInteger(*text);
        } else if constexpr (std::is_same_v<Value, float>) {
          settings.*member = ParseLeadingFraction(*text);
        } else {
          settings.*member = WithoutTrailingBlanks(*text);
        }
      },
      field.member);
}

QString FieldText(const AppSettings& settings, const SettingField& field) {
  return std::visit(
      [&](auto member) -> QString {
        using Value = std::remove_cvref_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<Value, int>) {
          return QString::number(settings.*member);
        } else if constexpr (std::is_same_v<Value, float>) {
          // Seven significant digits in 'g' form: 0.005f is written as "0.005", not in exponent
          // form.
          return QString::number(static_cast<double>(settings.*member), 'g', 7);
        } else {
          return settings.*member;
        }
      },
      field.member);
}

// Starts from a fresh AppSettings so every member, settingsFile included, returns to its default
// before any stored value is read.
void SetDefaults(AppSettings& settings, const QString& workDir) {
  AppSettings defaults;
  defaults.callVoice = InWorkDir(workDir, "wav/Marimba.wav");
  defaults.smsVoice = InWorkDir(workDir, "wav/notify.wav");
  defaults.netUser = QString::fromLatin1(kDefaultPassword);
  defaults.netKey = QString::fromLatin1(kDefaultPassword);
  defaults.isp = QString::fromLatin1(kDefaultDialNumber);
  defaults.homePage = QString::fromLatin1(kDefaultHomePage);
  defaults.spc = QString::fromLatin1(kDefaultSpc);
  defaults.debugDir = InWorkDir(workDir, "log/err.txt");
  defaults.logDir = InWorkDir(workDir, "log/log.txt");
  defaults.pcBookDir = InWorkDir(workDir, "pba") + QLatin1Char('/');
  defaults.phoneLogDir = InWorkDir(workDir, "tel") + QLatin1Char('/');
  defaults.smsLogDir = InWorkDir(workDir, "sms") + QLatin1Char('/');
  defaults.netLogDir = InWorkDir(workDir, "net") + QLatin1Char('/');
  // The INI switches are read before the settings and survive them.
  defaults.bMem = settings.bMem;
  // bMem and iSec are copied across so that values from an earlier LoadIniSwitches call are not
  // reset.
  defaults.iSec = settings.iSec;
  settings = std::move(defaults);
}

// A timeout of 0 or less fails every exchange at once (start-up blames the card); a huge one
// lets a silent card block the program for days.
void KeepCommandTimeoutInRange(AppSettings& settings) {
  // Both limits are inclusive: 1000 and 120000 are kept, 999 becomes 50000.
  if (settings.maxCmdTimeMs >= kMinCmdTimeMs && settings.maxCmdTimeMs <= kMaxCmdTimeMs) return;
  std::fprintf(stderr, "k2760: MaxCmdTimems %d is outside %d..%d ms; using %d\n",
               settings.maxCmdTimeMs, kMinCmdTimeMs, kMaxCmdTimeMs, kDefaultCmdTimeMs);
  settings.maxCmdTimeMs = kDefaultCmdTimeMs;
}

}  // namespace

QString DefaultSettingsFile() {
  // An unset or empty XDG_CONFIG_HOME falls back to ~/.config.
  QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (configHome.isEmpty()) configHome = QDir::home().filePath(QStringLiteral(".config"));
  return QDir(configHome).filePath(QStringLiteral("k2760/settings.ini"));
}

int LoadIniSwitches(AppSettings& settings, const QString& workDir) {
  const QSettings ini(QDir(workDir).filePath(QStringLiteral("tarvo.ini")), QSettings::IniFormat);
  const auto read = [&](const char* key, int fallback) {
    const QVariant value = ini.value(QStringLiteral("CTRL/") + QLatin1String(key));
    // A missing tarvo.ini or key gives an invalid value and the fallback is used.
    return value.isValid() ? ParseLeadingInteger(value.toString()) : fallback;
  };
  settings.bMem = read("bMem", 1);
  // Only iSec is clamped: "2" gives 5 and "9999" gives 600; bMem takes any integer.
  settings.iSec = std::clamp(read("iSec", 5), 5, 600);
  return 1;
}

int LoadSettings(AppSettings& settings, const SettingsSources& sources, RunFacts& facts) {
  SetDefaults(settings, sources.workDir);
  // Set after SetDefaults, which clears settingsFile along with every other member.
  settings.settingsFile =
      sources.settingsFile.isEmpty() ? DefaultSettingsFile() : sources.settingsFile;
  facts.workDir = sources.workDir;
  // Cleared on every call, so a name from an earlier load does not remain when this one discovers
  // nothing.
  facts.cardName.clear();

  bool discovered = false;
  // A named port wins, and discover is then never called.
  if (!sources.namedPort.isEmpty()) {
    facts.cardPort = sources.namedPort;
    discovered = true;
  } else if (sources.discover) {
    // The branch above already checked that discover holds a callable; an empty std::function is
    // skipped.
    if (const std::optional<DiscoveredCard> found = sources.discover()) {
      facts.cardPort = found->port;
      facts.cardName = found->productName;
      discovered = true;
    }
  }

  RestrictToOwner(settings.settingsFile, "settings file");
  if (QFileInfo(settings.settingsFile).isReadable()) {
    const QSettings store(settings.settingsFile, QSettings::IniFormat);
    for (const SettingField& field : kFields) {
      // With the card found, BAUDRATE, OCT, STOPBIT, PARITY and PORT keep their defaults.
      if (field.serialLine && discovered) continue;
      ReadField(store, field, settings);
    }
  }
  // Runs after reading so that a stored out-of-range MaxCmdTimems is replaced too.
  KeepCommandTimeoutInRange(settings);
  // A port the user stored is taken as the card's when discovery found none: a card that
  // reports itself differently still works once its port is set.
  if (!discovered) facts.cardPort = settings.port;
  // cardFound only means a port text is set; nothing here opens the port.
  facts.cardFound = !facts.cardPort.isEmpty();
  return 1;
}

// A linear, case-sensitive search: "language" finds nothing, "LANGUAGE" finds the row.
const SettingField* FindField(const QString& name) {
  for (const SettingField& candidate : kFields) {
    if (name == QLatin1String(candidate.name)) return &candidate;
  }
  return nullptr;
}

bool SaveSetting(const AppSettings& settings, const QString& name) {
  const SettingField* field = FindField(name);
  if (field == nullptr || settings.settingsFile.isEmpty()) return false;

  const QFileInfo info(settings.settingsFile);
  if (!CreatePrivateDirectory(info.absolutePath())) return false;
  const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  // NewOnly fails if the file appears between the check and the open, and the save then returns
  // false.
  if (!info.exists()) {
    QFile file(settings.settingsFile);
    // The file holds the dial-up password: readable by its owner only, from the start.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) return false;
  }

  // QSettings rewrites the whole file, keeping every other key already in it.
  QSettings store(settings.settingsFile, QSettings::IniFormat);
  store.setValue(QLatin1String(field->name), FieldText(settings, *field));
  store.sync();
  // The mode is set after sync because the write may leave a file with a different mode behind.
  QFile::setPermissions(settings.settingsFile, ownerOnly);
  // Only the status after sync is reported; an error from setPermissions is not checked.
  return store.status() == QSettings::NoError;
}

std::optional<SettingsWriteError> SaveSettings(const AppSettings& settings,
                                               const QStringList& names) {
  const QString path = settings.settingsFile;
  const auto failure = [&path](const QString& reason) {
    return std::optional<SettingsWriteError>(SettingsWriteError{path, reason});
  };
  std::vector<const SettingField*> fields;
  // Every name is looked up before the disk is touched, so an unknown name leaves the file
  // unchanged.
  for (const QString& name : names) {
    const SettingField* field = FindField(name);
    if (field == nullptr) return failure(QStringLiteral("unknown setting %1").arg(name));
    fields.push_back(field);
  }
  if (path.isEmpty()) return failure(QStringLiteral("no settings file"));

  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  if (!CreatePrivateDirectory(folder)) {
    return failure(QStringLiteral("the folder %1 cannot be created").arg(folder));
  }
  // QSettings would read an unreadable file as empty and write back only these values: every
  // other setting (the dial-up password among them) would be lost.
  if (info.exists() && (!info.isFile() || !info.isReadable())) {
    return failure(QStringLiteral("the file cannot be read"));
  }
  // The new file is written beside the old one and renamed over it, so the folder must take it.
  if (!QFileInfo(folder).isWritable()) return failure(QString::fromLocal8Bit(std::strerror(EACCES)));
  if (info.exists() && !info.isWritable()) return failure(QString::fromLocal8Bit(std::strerror(EACCES)));

  const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (!info.exists()) {
    QFile file(path);
    // Private from the start: the replacement keeps the mode of the file it replaces.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
      return failure(file.errorString());
    }
  }
  {
    QSettings store(path, QSettings::IniFormat);
    for (const SettingField* field : fields) {
      store.setValue(QLatin1String(field->name), FieldText(settings, *field));
    }
    store.sync();
    if (store.status() != QSettings::NoError) {
      // A FormatError means existing content could not be parsed; any other error is reported with
      // the text for EIO.
      return failure(store.status() == QSettings::FormatError
                         ? QStringLiteral("the file is not a settings file")
                         : QString::fromLocal8Bit(std::strerror(EIO)));
    }
  }
  // The file holds the dial-up password: readable by its owner only.
  QFile::setPermissions(path, ownerOnly);
  return std::nullopt;
}

}  // namespace k2760
