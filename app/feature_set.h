// Every feature of the program, each plugged in through its one entry point. The program and
// the window's tests build one over a FeatureHost.
#pragma once

#include <vector>

#include "calls/calls_feature.h"
#include "core/command_registry.h"
#include "core/status_command.h"
#include "desktop/desktop_commands.h"
#include "desktop/desktop_feature.h"
#include "net/net_commands.h"
#include "contacts/contact_commands.h"
#include "contacts/contacts_feature.h"
#include "messages/messages_feature.h"
#include "messages/send_command.h"
#include "net/net_feature.h"
#include "settings/settings_feature.h"
#include "settings/unlock_command.h"

namespace k2760 {

struct FeatureHost;

class FeatureSet {
 public:
  explicit FeatureSet(FeatureHost& host)
      : net_(host),
        calls_(host),
        messages_(host),
        contacts_(host),
        settings_(host),
        desktop_(host) {}

  // The commands of the command socket, for `k2760 --help`: core's, then each feature's.
  static std::vector<CommandUsage> CommandUsages() {
    return {kStatusUsage,     kCallUsage, kAnswerUsage,   kHangUpUsage, kConnectUsage,
            kDisconnectUsage, kSendUsage, kContactsUsage, kOpenUsage,   kUnlockUsage, kShowUsage};
  }

 private:
  NetFeature net_;
  CallsFeature calls_;
  MessagesFeature messages_;
  ContactsFeature contacts_;
  SettingsFeature settings_;
  DesktopFeature desktop_;
};

}  // namespace k2760
