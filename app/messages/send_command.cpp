/*
 * Registers the socket's send command: it turns the request's arguments into a message text and a
 * one-number-a-line recipient box, hands both to the send engine, and turns the engine's outcome
 * into a status with one line of output or error. The ReadsInput test decides where the text comes
 * from, and the same function is passed in the registry entry with the handler.
 */
#include "messages/send_command.h"

#include "messages/send_engine.h"

#include <QStringList>

namespace k2760 {
namespace {

constexpr char kStandardInput[] = "-";
constexpr int kNumbersArgument = 0;
constexpr int kFirstTextArgument = 1;

// The handler reports refusals itself, so this only maps sent and failed; the last return covers a
// Kind value outside the three cases.
int StatusOf(SendOutcome::Kind kind) {
  switch (kind) {
    case SendOutcome::Kind::kSent: return kCommandDone;
    case SendOutcome::Kind::kFailed: return kCommandFailed;
    case SendOutcome::Kind::kRefused: return kCommandRefused;
  }
  return kCommandFailed;
}

// True only for exactly two arguments whose second is "-": "send 10086 -" reads the input, while
// "send 10086 - x" sends the text "- x".
bool ReadsInput(const QStringList& arguments) {
  return arguments.size() == kFirstTextArgument + 1 &&
         arguments[kFirstTextArgument] == QLatin1String(kStandardInput);
}

}  // namespace

void RegisterSendCommand(CommandRegistry& registry, SendEngine& engine) {
  CommandHandler send = [&engine](const CommandRequest& request, CommandResponder reply) {
    // Fewer than two arguments means either the numbers or the text is missing.
    if (request.arguments.size() <= kFirstTextArgument) {
      reply({kCommandRefused, {}, {QStringLiteral("usage: k2760 %1").arg(kSendUsage.synopsis)}});
      return;
    }
    QString text = ReadsInput(request.arguments)
                       ? QString::fromUtf8(request.input)
                       : request.arguments.mid(kFirstTextArgument).join(QLatin1Char(' '));
    // A file or a here-document ends with a line end that is not part of the message.
    if (ReadsInput(request.arguments)) {
      while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    }
    // The comma list becomes the box the engine parses: "10086,,10010" gives "10086\n10010", with
    // empty pieces dropped.
    const QString numbers = request.arguments[kNumbersArgument]
                                .split(QLatin1Char(','), Qt::SkipEmptyParts)
                                .join(QLatin1Char('\n'));
    engine.Send(text, numbers, [reply = std::move(reply)](const SendOutcome& outcome) {
      // The report's lines make one line for the client.
      const QString line =
          outcome.message.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
      if (outcome.kind == SendOutcome::Kind::kRefused) {
        reply({kCommandRefused, {}, {line}});
      } else {
        reply({StatusOf(outcome.kind), line, {}});
      }
    });
  };
  registry.Register(CommandEntry{kSendUsage, ReadsInput, std::move(send)});
}

}  // namespace k2760
