// What the program found out when it started, as opposed to what the user set: where its data
// lives and which port the card is on. Filled by start-up, read by everyone.
#pragma once

#include <QDir>
#include <QString>

namespace k2760 {

struct RunFacts {
  QString workDir;      // the program's data directory
  QString cardPort;     // the card's tty: named on the command line, discovered, or stored
  QString cardName;     // the card's USB product text, when discovery found it
  bool cardFound = false;

  // The sounds no setting overrides, in the data directory's wav/ folder.
  QString DialSoundPath() const { return QDir(workDir).filePath(QStringLiteral("wav/dial.wav")); }
  QString ConnectSoundPath() const { return QDir(workDir).filePath(QStringLiteral("wav/conn.wav")); }
  QString DisconnectSoundPath() const {
    return QDir(workDir).filePath(QStringLiteral("wav/disconn.wav"));
  }
};

}  // namespace k2760
