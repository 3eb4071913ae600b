#include "net/net_feature.h"

#include "core/feature_host.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"

namespace k2760 {

NetFeature::NetFeature(FeatureHost& host) {
  host.pages.SetTitlePage(kConnectPage);
  host.pages.SetTitlePage(kNetRecordPage);
}

}  // namespace k2760
