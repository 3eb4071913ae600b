// The command socket's `open URL`: what a second start with a link hands the running program.
// A tel: link opens the call page with the number (not dialled), an sms: link the composer with
// the number and text (not sent); anything else is refused and nothing is opened.
//
//   $ k2760 open 'tel:+86 138-0013-8000'    stdout "Call page: +8613800138000"       exit 0
//   $ k2760 open 'sms:10086?body=hi%20you'  stdout "Composer: 10086"                 exit 0
//   $ k2760 open mailto:li@example.com      stderr "Not a tel: or sms: link: ..."    exit 2
#pragma once

#include "core/command_registry.h"

namespace k2760 {

class LinkOpener;

inline constexpr CommandUsage kOpenUsage{
    "open", "open URL",
    "show a tel: link on the call page, an sms:NUMBER?body=TEXT link in the composer"};

// `opener` must outlive the registry's use.
void RegisterDesktopCommands(CommandRegistry& registry, LinkOpener& opener);

}  // namespace k2760
