// The settings record: every user setting with its default, loaded once at start-up from the
// settings file ($XDG_CONFIG_HOME/k2760/settings.ini) and the two housekeeping switches of
// tarvo.ini (section CTRL) in the working directory. Every feature reads the members directly;
// the settings pages change a member and write it back with SaveSetting().
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace k2760 {

struct RunFacts;

// The card's answer timeout (MaxCmdTimems). Under a second a slow answer counts as none; over two
// minutes a silent card holds every exchange that long. A stored value outside the limits is
// replaced by the default.
inline constexpr int kDefaultCmdTimeMs = 50000;
inline constexpr int kMinCmdTimeMs = 1000;
inline constexpr int kMaxCmdTimeMs = 120000;

// The longest value the loader takes; a longer stored value keeps its default.
inline constexpr int kMaxSettingLength = 49;

struct AppSettings {
  // Card command engine (handed to the library with InitComParam).
  int resendTimes = 3;                    // RESENDTIMES
  int maxCmdTimeMs = kDefaultCmdTimeMs;   // MaxCmdTimems

  int language = 0;           // LANGUAGE: 1 English, anything else Chinese

  // Serial line. Stored values are read only when discovery did not find the card.
  int baudRate = 230400;      // BAUDRATE (start-up opens at 115200 whatever it holds)
  int byteSize = 8;           // OCT
  int stopBits = 1;           // STOPBIT
  int parity = 0;             // PARITY
  QString port;               // PORT: a device path, or a name looked up under /dev

  QString areaCode;           // DDD
  QString callVoice;          // CALL_VOICE, default <workdir>/wav/Marimba.wav
  QString smsVoice;           // SMS_VOICE, default <workdir>/wav/notify.wav
  int callValue = 5;          // CALL_VALUE
  int smsValue = 5;           // SMS_VALUE
  int connectDeclare = 0;     // CONNECT_DECLARE
  int disconnectDeclare = 0;  // DISCONNECT_DECLARE
  int dialDeclare = 1;        // DIAL_DECLARE

  // Dial-up accounts: NETTYPE exactly "Default" selects the default set.
  QString netType;            // NETTYPE
  QString netUser;            // NET_USER, default "vemo"
  QString netKey;             // NET_KEY, default "vemo"
  QString isp;                // ISP, default "#777"
  QString homePage;           // UNICOM
  float netTip = 0;           // NETTIP, tariff per kilobyte
  QString netUserCustom;      // NET_USER_CUSTOM
  QString netKeyCustom;       // NET_KEY_CUSTOM
  QString ispCustom;          // ISP_CUSTOM
  QString homePageCustom;     // UNICOM_CUSTOM
  float netTipCustom = 0;     // NETTIP_CUSTOM
  QString tcpType;            // TCP_TYPE: "Auto" or "Custom"
  QString tcpIp;              // TCP_IP
  QString tcpDns1;            // TCP_DNS1
  QString tcpDns2;            // TCP_DNS2

  int anyKeyAnswerCall = 0;   // ANYKEY_ANSWER_CALL

  // Usage warnings (minutes, MB).
  int warningTime = 0;             // WARNING_TIME
  int warningTotalFlower = 0;      // WARNING_TOTAL_FLOWER
  int warningFlower = 0;           // WARNING_FLOWER
  int warningTimeMonthly = 0;      // WARNING_TIME_MONTHLY
  int warningFlowerMonthly = 0;    // WARNING_FLOWER_MONTHLY

  QString spc;                // SPC, default "315372"

  // Where the window's notices show: 0 the program's own notifier, 1 the desktop's
  // notifications, 2 both (the desktop's only where it has a notification service).
  int noticeStyle = 2;        // NOTICE_STYLE

  // The companion command run when the computer is about to sleep: a program and its
  // arguments, split like a shell would but never run through one. Empty: none.
  QString suspendCommand;     // SUSPEND_COMMAND

  // Kept for completeness; nothing acts on them.
  int autoDial = 0;           // AUTODIAL
  int dispSmallWindow = 1;    // DISP_SMALL_WINDOW
  int sleepSec = 180;         // SLEEP_SEC
  int disconnectSec = 0;      // DISCONNECT_SEC
  int debugFlag = 0;          // DEBUG_FLAG
  int logFlag = 0;            // LOG_FLAG
  QString debugDir;           // DEBUG_DIR, default <workdir>/log/err.txt
  QString logDir;             // LOG_DIR, default <workdir>/log/log.txt
  QString pcBookDir;          // PCBOOK_DIR, default <workdir>/pba/
  QString phoneLogDir;        // PHONELOG_DIR, default <workdir>/tel/
  QString smsLogDir;          // SMSLOG_DIR, default <workdir>/sms/
  QString netLogDir;          // NETLOG_DIR, default <workdir>/net/
  int smsSaveDay = 90;        // SMS_SAVE_DAY
  int telSaveDay = 90;        // TEL_SAVE_DAY
  int netSaveDay = 90;        // NET_SAVE_DAY

  // tarvo.ini, section CTRL.
  int bMem = 1;               // non-zero: trim the working set every iSec seconds
  int iSec = 5;               // 5..600

  QString settingsFile;       // the file the values came from and go back to (set by the loader)

  bool English() const { return language == 1; }
};

// The settings file: $XDG_CONFIG_HOME/k2760/settings.ini, default ~/.config/k2760/settings.ini.
QString DefaultSettingsFile();

// What port discovery found (serial_discovery.h fills it).
struct DiscoveredCard {
  QString port;         // device path of the card's tty
  QString productName;  // the card's USB product text
};

// Reads bMem and iSec from <workDir>/tarvo.ini, section CTRL (defaults 1 and 5), clamps iSec to
// 5..600. Returns 1.
int LoadIniSwitches(AppSettings& settings, const QString& workDir);

struct SettingsSources {
  QString workDir;
  QString settingsFile;  // empty: DefaultSettingsFile()
  // Runs port discovery; nullopt when the card was not found. Not called when namedPort is set.
  std::function<std::optional<DiscoveredCard>()> discover;
  // A port named on the command line: taken as found, discovery is skipped.
  QString namedPort;
};

// Fills the record: defaults, sound paths, port discovery, the stored values (stored serial
// values only when discovery did not find the card); and in `facts` the working directory and
// the card's port (named, discovered, or else the stored PORT). Keeps its default for every value
// that is missing or longer than 49 characters, and for a MaxCmdTimems outside
// kMinCmdTimeMs..kMaxCmdTimeMs (one line on standard error). A settings file open to its group
// or others is set to 0600 first (one line on standard error): it holds the dial-up password.
// Returns 1.
int LoadSettings(AppSettings& settings, const SettingsSources& sources, RunFacts& facts);

// Writes the named value (its settings-file name, e.g. "LANGUAGE") from the record's member to
// settings.settingsFile, as decimal text for numbers. Creates the file (mode 0600) and its
// directory (mode 0700) when missing. Returns false for an unknown name or when the file cannot
// be written.
bool SaveSetting(const AppSettings& settings, const QString& name);

// Why a write of the settings file failed: the file and the reason, for the user.
struct SettingsWriteError {
  QString file;
  QString reason;  // e.g. "Permission denied", "the file cannot be read"
};

// Writes the named values together: all of them or, on failure, none (the file is replaced in
// one step). A file that exists but cannot be read is left alone rather than replaced by these
// values alone. Returns the failure, or nothing when all were written. An unknown name is a
// failure before anything is written.
std::optional<SettingsWriteError> SaveSettings(const AppSettings& settings,
                                               const QStringList& names);

}  // namespace k2760
