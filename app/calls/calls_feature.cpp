#include "calls/calls_feature.h"

#include "core/feature_host.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"

namespace k2760 {

CallsFeature::CallsFeature(FeatureHost& host) {
  host.pages.SetTitlePage(kCallPage);
  host.pages.SetTitlePage(kVoiceRecordPage);
}

}  // namespace k2760
