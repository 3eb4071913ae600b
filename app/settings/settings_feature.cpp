#include "settings/settings_feature.h"

#include "core/feature_host.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"

namespace k2760 {

SettingsFeature::SettingsFeature(FeatureHost& host) {
  host.pages.SetTitlePage(kSettingPage);
}

}  // namespace k2760
