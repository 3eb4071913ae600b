// The settings feature's one way in: the Setting window (the Expand menu's "Setting" and page
// 4) with the pages the features provide through FeatureLinks (Networking and TCP/IP so far).
#pragma once

namespace k2760 {

struct AppContext;
struct FeatureHost;
struct FeatureLinks;

class SettingsFeature {
 public:
  explicit SettingsFeature(FeatureHost& host);

 private:
  void OpenSettings();

  AppContext& context_;
  const FeatureLinks& links_;
};

}  // namespace k2760
