#include "settings/settings_feature.h"

#include "core/app_context.h"
#include "core/feature_host.h"
#include "core/feature_links.h"
#include "core/main_window_controller.h"
#include "settings/pages/settings_dialog.h"

#include <QApplication>

namespace k2760 {

SettingsFeature::SettingsFeature(FeatureHost& host) : context_(host.context), links_(host.links) {
  host.window.SetWindowOpener(kSettingPage, [this] { OpenSettings(); });
}

void SettingsFeature::OpenSettings() {
  const bool english = context_.settings.English();
  SettingsDialog dialog(english, QApplication::activeWindow());
  for (const SettingsPageEntry& page : links_.settingsPages) {
    dialog.AddPage(Pick(page.title, english), page.create(nullptr));
  }
  dialog.exec();
}

}  // namespace k2760
