// The contacts feature's one way in: contacts on the PC, the UIM card and the card. Until they are
// built it claims the Contact page.
#pragma once

namespace k2760 {

struct FeatureHost;

class ContactsFeature {
 public:
  explicit ContactsFeature(FeatureHost& host);
};

}  // namespace k2760
