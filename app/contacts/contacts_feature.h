// The contacts feature's one way in: contacts on the PC, the UIM card and the card. It offers the
// look-up of a number's name (and a name's number) to the other features; until its pages are
// built it claims the Contact page.
#pragma once

#include "contacts/number_lookup.h"

namespace k2760 {

struct FeatureHost;

class ContactsFeature {
 public:
  explicit ContactsFeature(FeatureHost& host);

 private:
  NumberLookup names_;
};

}  // namespace k2760
