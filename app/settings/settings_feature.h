// The settings feature's one way in: PIN, call forwarding, sounds and warnings. Until its dialog
// is built it claims the Setting page.
#pragma once

namespace k2760 {

struct FeatureHost;

class SettingsFeature {
 public:
  explicit SettingsFeature(FeatureHost& host);
};

}  // namespace k2760
