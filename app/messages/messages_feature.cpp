#include "messages/messages_feature.h"

#include "core/feature_host.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"
#include "core/startup_steps.h"

namespace k2760 {

MessagesFeature::MessagesFeature(FeatureHost& host) : sweep_(host.context) {
  host.startup.Add(SweepStartupStep(sweep_));
  host.pages.SetTitlePage(kMessagePage);
}

}  // namespace k2760
