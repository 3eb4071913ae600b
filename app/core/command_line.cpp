#include "core/command_line.h"

namespace k2760 {
namespace {

// "--name VALUE" or "--name=VALUE" at arguments[*index]; advances *index past a separate value.
bool TakeValue(const QStringList& arguments, qsizetype* index, const QString& name,
               QString* value, QString* error) {
  const QString& argument = arguments[*index];
  if (argument.startsWith(name + QLatin1Char('='))) {
    *value = argument.mid(name.size() + 1);
  } else if (argument == name) {
    if (*index + 1 >= arguments.size()) {
      *error = QStringLiteral("%1 needs a value").arg(name);
      return true;
    }
    *value = arguments[++*index];
  } else {
    return false;
  }
  if (value->isEmpty() && error->isEmpty()) *error = QStringLiteral("%1 needs a value").arg(name);
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  for (qsizetype i = 1; i < arguments.size() && line.error.isEmpty(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--simulate")) {
      line.simulate = true;
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      line.help = true;
    } else if (argument == QLatin1String("--version")) {
      line.version = true;
    } else if (argument == QLatin1String("--exit-when-ready")) {
      line.exitWhenReady = true;
    } else if (TakeValue(arguments, &i, QStringLiteral("--workdir"), &line.workDir, &line.error) ||
               TakeValue(arguments, &i, QStringLiteral("--port"), &line.port, &line.error)) {
      continue;
    } else {
      line.error = QStringLiteral("unknown argument: %1").arg(argument);
    }
  }
  return line;
}

QString CommandLineUsage() {
  return QStringLiteral(
      "Usage: k2760 [--simulate] [--workdir DIR] [--port NAME] [--help] [--version] "
      "[--exit-when-ready]\n"
      "  --simulate         run against a simulated card (k2760-sim)\n"
      "  --workdir DIR      data directory (default $K2760_HOME, else $XDG_DATA_HOME/k2760)\n"
      "  --port NAME        the card's tty (a path, or a name under /dev); skips discovery\n"
      "  --help             show this text\n"
      "  --version          show the program's version\n"
      "  --exit-when-ready  end as soon as the card is ready\n");
}

}  // namespace k2760
