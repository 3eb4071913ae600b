// The settings feature's one way in: the Setting window (the Expand menu's "Setting" and page
// 4) with its own pages (Basic info, Ring set, PIN set, Individuality, Call forward) and the
// pages the other features provide through FeatureLinks (Networking and TCP/IP); the PIN work
// shared by the PIN page and `k2760 unlock`.
#pragma once

#include "settings/pin_controller.h"

#include <memory>
#include <optional>

namespace k2760 {

class MainWindowController;
struct AppContext;
struct FeatureHost;
struct FeatureLinks;

class SettingsFeature {
 public:
  explicit SettingsFeature(FeatureHost& host);
  ~SettingsFeature();

  PinController& Pins() { return pins_; }

 private:
  void OpenSettings();

  AppContext& context_;
  const FeatureLinks& links_;
  MainWindowController& window_;
  PinController pins_;
  std::optional<int> nextLanguage_;  // LANGUAGE saved for the next start in this run
};

}  // namespace k2760
