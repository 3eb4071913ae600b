// The dial-up feature's one way in: it owns the dialler, the traffic meter and the connection
// manager, offers the connection's figures and its share in ending the program to the others,
// registers `connect` and `disconnect` on the command socket, the connect page (page 0) and the
// network records page (page 5), and shows the usage warnings.
#pragma once

#include <vector>

#include "net/connection_manager.h"
#include "net/net_records.h"
#include "net/online_listener.h"
#include "platform/device_channel.h"
#include "net/traffic_meter.h"
#include "platform/dialer.h"

namespace k2760 {

struct FeatureHost;

class NetFeature {
 public:
  explicit NetFeature(FeatureHost& host);

  ConnectionManager& Manager() { return manager_; }

 private:
  Dialer dialer_;
  TrafficMeter meter_;
  ConnectionManager manager_;
  NetRecords records_;
  DeviceChannel channel_;
  OnlineListener listener_;
  std::vector<int> storedWhileOnline_;  // card slots of messages stored while online
  NetRecordFilter recordsFilter_;  // the records page's last query, kept across visits
};

}  // namespace k2760
