/*
 * Registers connect and disconnect on the command registry. Each handler refuses any arguments and
 * otherwise calls the matching ConnectionManager method with a completion callback. ReplyFor maps
 * the outcome kind to a reply status: done text goes to output, while failure and refusal texts go
 * to errors.
 */
#include "net/net_commands.h"

#include "net/connection_manager.h"

namespace k2760 {
namespace {

CommandReply ReplyFor(const NetOutcome& outcome) {
  CommandReply reply;
  switch (outcome.kind) {
    case NetOutcome::Kind::kDone:
      reply.status = kCommandDone;
      reply.output = outcome.text;
      break;
    case NetOutcome::Kind::kFailed:
      reply.status = kCommandFailed;
      reply.errors << outcome.text;
      break;
    case NetOutcome::Kind::kRefused:
      reply.status = kCommandRefused;
      reply.errors << outcome.text;
      break;
  }
  return reply;
}

// The member-function pointer lets one lambda serve both commands. The manager is captured by
// reference, so it must outlive the registered handlers.
CommandHandler Handler(ConnectionManager& manager, void (ConnectionManager::*operation)(NetDone)) {
  return [&manager, operation](const CommandRequest& request, CommandResponder reply) {
    if (!request.arguments.isEmpty()) {
      CommandReply refused;
      refused.status = kCommandRefused;
      refused.errors << QStringLiteral("this command takes no arguments");
      reply(refused);
      return;
    }
    (manager.*operation)([reply](const NetOutcome& outcome) { reply(ReplyFor(outcome)); });
  };
}

}  // namespace

void RegisterNetCommands(CommandRegistry& registry, ConnectionManager& manager) {
  registry.Register(CommandEntry{kConnectUsage, {}, Handler(manager, &ConnectionManager::Connect)});
  registry.Register(
      CommandEntry{kDisconnectUsage, {}, Handler(manager, &ConnectionManager::Disconnect)});
}

}  // namespace k2760
