/*
 * Turns the program's arguments into a CommandLine and builds the --help text. The parse walks the
 * words after the program name: options set flags or take a value, a link ends the walk, and the
 * first word without a leading "-" makes it and every later word the client command. The first
 * error stops the walk, and a client command is then checked against the program's own options.
 * The usage text lists the options, aligns the registered commands' synopses, and tells where the
 * command socket is.
 */
#include "core/command_line.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace k2760 {
namespace {

// "--name VALUE" or "--name=VALUE" at arguments[*index]; advances *index past a separate value.
bool TakeValue(const QStringList& arguments, qsizetype* index, const QString& name,
               QString* value, QString* error) {
  const QString& argument = arguments[*index];
  if (argument.startsWith(name + QLatin1Char('='))) {
    *value = argument.mid(name.size() + 1);
  } else if (argument == name) {
    // "--port" as the last word has no value to take, and the index stays where it is.
    if (*index + 1 >= arguments.size()) {
      *error = QStringLiteral("%1 needs a value").arg(name);
      return true;
    }
    *value = arguments[++*index];
  } else {
    return false;
  }
  if (value->isEmpty() && error->isEmpty()) *error = QStringLiteral("%1 needs a value").arg(name);
  // Returns true whenever the word was this option, error or not, so the caller tries no other
  // option; an empty value, as in "--port=", is refused unless an error is already set.
  return true;
}

// The options that set up a program run; a client command does not start one.
QString ProgramOptionGiven(const CommandLine& line) {
  if (line.simulate) return QStringLiteral("--simulate");
  if (line.exitWhenReady) return QStringLiteral("--exit-when-ready");
  if (line.tray) return QStringLiteral("--tray");
  if (!line.workDir.isEmpty()) return QStringLiteral("--workdir");
  if (!line.port.isEmpty()) return QStringLiteral("--port");
  return {};
}

constexpr qsizetype kUsageGap = 2;  // blanks between a synopsis and its summary

// A word that starts with a URL scheme ("tel:", "sms:", "mailto:") is a link for the program to
// open (the desktop entry hands them over), never a command's name: those hold no ":".
bool IsLink(const QString& word) {
  // A letter, then letters, digits, "+", "." or "-", then a colon: "tel:123" matches, and an
  // option never does because it starts with "-".
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  return scheme.match(word).hasMatch();
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  // The loop condition checks the error, so the first bad word ends the parse.
  for (qsizetype i = 1; i < arguments.size() && line.error.isEmpty(); ++i) {
    const QString& argument = arguments[i];
    // A link must be the last word: "sms:1 extra" sets an error naming "extra".
    if (IsLink(argument)) {
      line.link = argument;
      if (i + 1 < arguments.size()) {
        line.error = QStringLiteral("nothing may follow the link: %1").arg(arguments[i + 1]);
      }
      break;
    }
    // Any word without a leading "-", an empty word included, starts the client command, so in
    // "k2760 send -x" the "-x" belongs to send.
    if (!argument.startsWith(QLatin1Char('-'))) {
      line.clientCommand = arguments.mid(i);
      break;
    }
    if (argument == QLatin1String("--simulate")) {
      line.simulate = true;
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      line.help = true;
    } else if (argument == QLatin1String("--version")) {
      line.version = true;
    } else if (argument == QLatin1String("--exit-when-ready")) {
      line.exitWhenReady = true;
    } else if (argument == QLatin1String("--tray")) {
      line.tray = true;
    } else if (TakeValue(arguments, &i, QStringLiteral("--workdir"), &line.workDir, &line.error) ||
               TakeValue(arguments, &i, QStringLiteral("--port"), &line.port, &line.error)) {
      // TakeValue has already moved i onto a separate value, so the loop's ++i steps past it:
      // "--port ttyUSB0 x" goes on with "x".
      continue;
    } else {
      line.error = QStringLiteral("unknown argument: %1").arg(argument);
    }
  }
  // On an error or without a client command there is nothing more to check.
  if (!line.error.isEmpty() || line.clientCommand.isEmpty()) return line;
  if (line.clientCommand.first().isEmpty()) {
    line.error = QStringLiteral("empty command name");
  } else if (const QString option = ProgramOptionGiven(line); !option.isEmpty()) {
    line.error = QStringLiteral("%1 has no meaning with the command %2")
                     .arg(option, line.clientCommand.first());
  }
  return line;
}

QStringList CommandUsageLines(const std::vector<CommandUsage>& commands) {
  qsizetype width = 0;
  for (const CommandUsage& usage : commands) {
    // The width is the longest synopsis, counted in UTF-16 units after decoding from UTF-8.
    width = std::max(width, QString::fromUtf8(usage.synopsis).size());
  }
  QStringList lines;
  for (const CommandUsage& usage : commands) {
    // Each synopsis is padded to the width plus two blanks: with a width of 10, "show" becomes 12
    // characters before its summary.
    lines << QStringLiteral("  %1%2")
                 .arg(QString::fromUtf8(usage.synopsis).leftJustified(width + kUsageGap),
                      QString::fromUtf8(usage.summary));
  }
  return lines;
}

QString RuntimeDirectoryNote() {
  // The same test as SingleInstance::RuntimeDirectory(): a relative value names no folder.
  if (QDir::isAbsolutePath(qEnvironmentVariable("XDG_RUNTIME_DIR"))) return {};
  return QStringLiteral("XDG_RUNTIME_DIR is not set: a private folder of this user");
}

QString CommandLineUsage(const std::vector<CommandUsage>& commands, const QString& socketPath) {
  QString text = QStringLiteral(
      "Usage: k2760 [--simulate] [--workdir DIR] [--port NAME] [--tray] [--help] [--version] "
      "[--exit-when-ready] [LINK]\n"
      "       k2760 COMMAND [ARGUMENTS...]\n"
      "  --simulate         run against a simulated card (k2760-sim)\n"
      "  --workdir DIR      data directory (default $K2760_HOME, else $XDG_DATA_HOME/k2760)\n"
      "  --port NAME        the card's tty (a path, or a name under /dev); skips discovery\n"
      "  --help             show this text\n"
      "  --version          show the program's version\n"
      "  --exit-when-ready  end as soon as the card is ready\n"
      "  --tray             start with the window in the tray\n"
      "  LINK               tel:NUMBER or sms:NUMBER?body=TEXT: the call page or the composer,\n"
      "                     filled in (handed to the running k2760 when there is one)\n"
      "Commands (handed to the running k2760):\n");
  for (const QString& line : CommandUsageLines(commands)) text += line + QLatin1Char('\n');
  const QString note = RuntimeDirectoryNote();
  // Without a note the line reads "The running k2760 listens on PATH."; with one, the note follows
  // the path in parentheses.
  text += QStringLiteral("The running k2760 listens on %1%2.\n")
              .arg(socketPath, note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(note));
  return text;
}

}  // namespace k2760
