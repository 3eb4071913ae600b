// The command socket's `contacts export` and `contacts import`: the Contact page's Export and
// Import, through the same store, checks and messages. The file's extension picks the format.
//
//   $ k2760 contacts export /tmp/uim.vcf --from uim   stdout "Exported 37 contacts from UIM Card to /tmp/uim.vcf"   exit 0
//   $ k2760 contacts import /tmp/uim.vcf              stdout "Imported 35 of 37 contacts into PC"                   exit 1
//                                                     stderr "Li Lei (13800138000): already in PC" (one a skip)
//   $ k2760 contacts import /tmp/a.vcf --to uim       stderr "PIN locked.Please open PIN first!"                    exit 2
#pragma once

#include "core/command_registry.h"

namespace k2760 {

class ContactStore;
struct AppContext;

inline constexpr CommandUsage kContactsUsage{
    "contacts", "contacts export FILE [--from pc|uim|card] | contacts import FILE [--to pc|uim|card]",
    "write a place's contacts to FILE, or add FILE's contacts to a place (.vcf or .csv; default pc)"};

// Registers `contacts`. `store` and `context` must outlive the registry's use; `changed` runs
// after an import changed a place.
void RegisterContactCommands(CommandRegistry& registry, ContactStore& store,
                             const AppContext& context, std::function<void(int place)> changed);

}  // namespace k2760
