#include "platform/desktop_autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace k2760 {
namespace {

const QString kEntryGroup = QStringLiteral("[Desktop Entry]");
// The characters an Exec argument may hold only inside double quotes.
const QString kReservedInExec = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
// Inside the quotes these four take a backslash.
const QString kEscapedInQuotes = QStringLiteral("\"`$\\");

// The keys by which desktops turn an autostart entry off without deleting it.
struct OffSwitch {
  const char* key;
  const char* offValue;
};
const OffSwitch kOffSwitches[] = {
    {"Hidden", "true"},
    {"X-GNOME-Autostart-enabled", "false"},
};

}  // namespace

QString AutostartEntryPath() {
  QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative value names no folder (the base directory rules say to ignore it).
  if (!QDir::isAbsolutePath(configHome))
    configHome = QDir::home().filePath(QStringLiteral(".config"));
  return QDir(configHome).filePath(QStringLiteral("autostart/k2760.desktop"));
}

QString DesktopExecArgument(const QString& argument) {
  bool quote = argument.isEmpty();
  for (const QChar c : argument) quote = quote || kReservedInExec.contains(c);
  QString text;
  if (quote) {
    for (const QChar c : argument) {
      if (kEscapedInQuotes.contains(c)) text.append(u'\\');
      text.append(c);
    }
    text = QStringLiteral("\"%1\"").arg(text);
  } else {
    text = argument;
  }
  // The value's own escaping comes on top: a backslash is written twice, and "%" starts a field
  // code unless doubled.
  return text.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("%%"));
}

QString AutostartEntryText(const QString& program) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=K2760\n"
             "Comment=Starts the K2760 card's manager in the tray\n"
             "Comment[zh_CN]=登录时在托盘中启动 K2760 上网卡管理程序\n"
             "Exec=%1 %2\n"
             "Icon=k2760\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(DesktopExecArgument(program), QString::fromLatin1(kTrayOption));
}

bool AutostartEnabled(const QString& entryPath) {
  QFile file(entryPath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  bool inEntry = false;
  for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      inEntry = line == kEntryGroup;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (!inEntry || equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    for (const OffSwitch& off : kOffSwitches) {
      if (key == QLatin1String(off.key) && value == QLatin1String(off.offValue)) return false;
    }
  }
  return true;
}

std::optional<QString> SetAutostart(const QString& entryPath, bool enabled,
                                    const QString& program) {
  if (!enabled) {
    QFile entry(entryPath);
    if (!entry.exists() || entry.remove()) return std::nullopt;
    return QStringLiteral("%1: %2").arg(entryPath, entry.errorString());
  }
  const QString folder = QFileInfo(entryPath).absolutePath();
  if (!QDir().mkpath(folder)) return QStringLiteral("%1: cannot be created").arg(folder);
  QSaveFile entry(entryPath);
  const QByteArray text = AutostartEntryText(program).toUtf8();
  if (!entry.open(QIODevice::WriteOnly) || entry.write(text) != text.size() || !entry.commit()) {
    return QStringLiteral("%1: %2").arg(entryPath, entry.errorString());
  }
  return std::nullopt;
}

}  // namespace k2760
