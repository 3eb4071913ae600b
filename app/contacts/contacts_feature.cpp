#include "contacts/contacts_feature.h"

#include "core/feature_host.h"
#include "core/feature_links.h"
#include "core/main_window_controller.h"
#include "core/pages/page_factory.h"

namespace k2760 {

ContactsFeature::ContactsFeature(FeatureHost& host) : names_(host.context) {
  host.links.names = &names_;
  host.pages.SetTitlePage(kContactPage);
}

}  // namespace k2760
