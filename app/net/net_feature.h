// The dial-up feature's one way in: the connection, the traffic meter and its warnings, the
// connection records and the network settings. Until they are built it claims its pages, Connect
// and Net record.
#pragma once

namespace k2760 {

struct FeatureHost;

class NetFeature {
 public:
  explicit NetFeature(FeatureHost& host);
};

}  // namespace k2760
