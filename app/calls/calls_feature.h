// The voice-call feature's one way in: call control, the call page and the call records. Until
// they are built it claims its pages, Call and Voice record.
#pragma once

namespace k2760 {

struct FeatureHost;

class CallsFeature {
 public:
  explicit CallsFeature(FeatureHost& host);
};

}  // namespace k2760
