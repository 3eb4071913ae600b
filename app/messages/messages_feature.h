// The short-message feature's one way in: receiving, the composer and the mailboxes. It sweeps the
// messages waiting on the card into the inbox at start-up; until its pages are built it claims the
// Message page.
#pragma once

#include "messages/startup_sweep.h"

namespace k2760 {

struct FeatureHost;

class MessagesFeature {
 public:
  explicit MessagesFeature(FeatureHost& host);

 private:
  StartupSweep sweep_;
};

}  // namespace k2760
