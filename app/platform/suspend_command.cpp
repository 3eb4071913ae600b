/*
 * Splits the command with QProcess quoting rules into a program and its arguments, then starts it
 * detached without a shell.
 */
#include "platform/suspend_command.h"

#include <QProcess>
#include <QStringList>

namespace k2760 {

bool RunSuspendCommand(const QString& command) {
  // A blank command gives no words.
  QStringList words = QProcess::splitCommand(command);
  if (words.isEmpty()) return false;
  const QString program = words.takeFirst();
  return QProcess::startDetached(program, words);
}

}  // namespace k2760
