/*
 * `open` refuses anything but exactly one argument, with the usage line, and otherwise hands back
 * LinkOpener's reply unchanged.
 */
#include "desktop/desktop_commands.h"

#include "desktop/link_opener.h"

namespace k2760 {

void RegisterDesktopCommands(CommandRegistry& registry, LinkOpener& opener) {
  CommandHandler open = [&opener](const CommandRequest& request, CommandResponder reply) {
    if (request.arguments.size() != 1) {
      reply({kCommandRefused, {}, {QStringLiteral("usage: k2760 %1").arg(kOpenUsage.synopsis)}});
      return;
    }
    reply(opener.Open(request.arguments.first()));
  };
  registry.Register(CommandEntry{kOpenUsage, {}, std::move(open)});
}

}  // namespace k2760
