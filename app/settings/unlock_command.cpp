#include "settings/unlock_command.h"

#include "settings/pin_controller.h"
#include "settings/pin_texts.h"

#include <algorithm>


namespace k2760 {
namespace {

// The codes a request carries: its lines without line ends, blank ones left out.
QStringList CodeLines(const QByteArray& input) {
  QStringList lines;
  for (const QByteArray& line : input.split('\n')) {
    const QByteArray code = line.trimmed();
    if (!code.isEmpty()) lines << QString::fromLatin1(code);
  }
  return lines;
}

// A reply is one line: the card's messages may hold line breaks.
QString OneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\n', u' ');
  return text;
}

int StatusOf(UnlockOutcome::Kind kind) {
  switch (kind) {
    case UnlockOutcome::Kind::kUnlocked:
      return kCommandDone;
    case UnlockOutcome::Kind::kRefused:
      return kCommandRefused;
    case UnlockOutcome::Kind::kWrong:
    case UnlockOutcome::Kind::kFailed:
      return kCommandFailed;
  }
  return kCommandFailed;
}

}  // namespace

void RegisterUnlockCommand(CommandRegistry& registry, PinController& pins) {
  CommandHandler unlock = [&pins](const CommandRequest& request, CommandResponder reply) {
    // A code on the command line is seen by every user of the computer (ps) and kept in the
    // shell's history: refused without repeating it.
    if (!request.arguments.isEmpty()) {
      reply({kCommandRefused, {},
             {QStringLiteral("usage: k2760 %1 (the codes are read from standard input, one a "
                             "line: the PIN, or the PUK and then the new PIN)")
                  .arg(QLatin1String(kUnlockUsage.synopsis))}});
      return;
    }
    const QStringList lines = CodeLines(request.input);
    if (lines.isEmpty()) {
      reply({kCommandRefused, {}, {pins.Say(pin_text::kInputPin)}});
      return;
    }
    if (lines.size() > 2 || !std::all_of(lines.begin(), lines.end(), IsCardCode)) {
      reply({kCommandRefused, {}, {pins.Say(pin_text::kCodeFormat)}});
      return;
    }
    UnlockCodes codes;
    codes.pin = lines.first();
    codes.puk = lines.first();
    if (lines.size() == 2) codes.newPin = lines.at(1);
    pins.Unlock(codes, [reply = std::move(reply)](const UnlockOutcome& outcome) {
      const QString line = OneLine(outcome.message);
      if (outcome.kind == UnlockOutcome::Kind::kUnlocked) {
        reply({kCommandDone, line, {}});
      } else {
        reply({StatusOf(outcome.kind), {}, {line}});
      }
    });
  };
  registry.Register(CommandEntry{kUnlockUsage,
                                 [](const QStringList& arguments) { return arguments.isEmpty(); },
                                 std::move(unlock)});
}

}  // namespace k2760
