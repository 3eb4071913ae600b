/*
 * Wraps the call controller's Dial, Answer and HangUp as three command handlers and registers them
 * with the usage entries declared alongside. Each handler first checks the exact argument count.
 * It then calls the controller with a CallDone built by ReplyWith, which turns the controller's
 * outcome into the client's reply: the fixed success line on kDone, otherwise the mapped status
 * and the controller's message.
 */
#include "calls/call_commands.h"

#include "calls/call_controller.h"
#include "calls/call_number.h"
#include "core/app_context.h"

namespace k2760 {
namespace {

// Maps the outcome's kind to the reply status; the return after the switch covers a value outside
// the three enumerators.
int StatusOf(CallOutcome::Kind kind) {
  switch (kind) {
    case CallOutcome::Kind::kDone:
      return kCommandDone;
    case CallOutcome::Kind::kRefused:
      return kCommandRefused;
    case CallOutcome::Kind::kFailed:
      return kCommandFailed;
  }
  return kCommandFailed;
}

// Answers the client with `doneLine` when the operation was done, else with its message.
CallDone ReplyWith(CommandResponder reply, QString doneLine) {
  return [reply = std::move(reply), doneLine = std::move(doneLine)](const CallOutcome& outcome) {
    if (outcome.kind == CallOutcome::Kind::kDone) {
      reply({kCommandDone, doneLine, {}});
    } else {
      reply({StatusOf(outcome.kind), {}, {outcome.message}});
    }
  };
}

// A refusal of the request itself: its usage.
bool RefusedUsage(const CommandRequest& request, int arguments, const CommandUsage& usage,
                  const CommandResponder& reply) {
  // The count must match exactly: one for call, none for answer and hangup. Any other count gets
  // the usage line and the handler stops.
  if (request.arguments.size() == arguments) return false;
  reply({kCommandRefused, {}, {QStringLiteral("usage: k2760 %1").arg(usage.synopsis)}});
  return true;
}

}  // namespace

void RegisterCallCommands(CommandRegistry& registry, CallController& controller,
                          const AppContext& context) {
  CommandHandler call = [&controller, &context](const CommandRequest& request,
                                                CommandResponder reply) {
    if (RefusedUsage(request, 1, kCallUsage, reply)) return;
    const QString number = request.arguments.first();
    // The number's form is checked here before it reaches the controller, whose Dial refuses only
    // an empty number.
    if (!IsDiallableNumber(number)) {
      const QString text =
          context.Text("Not a phone number: %1 (1 to 29 of digits, *, # and +, with a digit)",
                       "不是电话号码: %1 (1 到 29 个数字、*、#、+, 至少一个数字)");
      reply({kCommandRefused, {}, {text.arg(number)}});
      return;
    }
    const QString calling = QStringLiteral("Calling %1").arg(number);
    controller.Dial(number, ReplyWith(std::move(reply), calling));
  };
  CommandHandler answer = [&controller](const CommandRequest& request, CommandResponder reply) {
    if (RefusedUsage(request, 0, kAnswerUsage, reply)) return;
    controller.Answer(ReplyWith(std::move(reply), QStringLiteral("Answered")));
  };
  CommandHandler hangUp = [&controller](const CommandRequest& request, CommandResponder reply) {
    if (RefusedUsage(request, 0, kHangUpUsage, reply)) return;
    // The wording is picked from the phase before the hang-up is sent, because once the call
    // closes the phase is idle again.
    const bool ringing = controller.CurrentPhase() == CallController::Phase::kRinging;
    const QString ended = ringing ? QStringLiteral("Call rejected") : QStringLiteral("Call ended");
    controller.HangUp(ReplyWith(std::move(reply), ended));
  };
  registry.Register(CommandEntry{kCallUsage, {}, std::move(call)});
  registry.Register(CommandEntry{kAnswerUsage, {}, std::move(answer)});
  registry.Register(CommandEntry{kHangUpUsage, {}, std::move(hangUp)});
}

}  // namespace k2760
