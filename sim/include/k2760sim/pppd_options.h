// The command line of k2760-sim-pppd: the part of pppd's options the dialler acts on, and the
// rest of pppd's common unprivileged options accepted and ignored, so the program's Dialer can
// run it exactly as it runs pppd.
//
//   k2760-sim-pppd /dev/ttyK2760 115200 nodetach user vemo plugin passwordfd.so passwordfd 3
//                  [remotenumber #777 | connect "... ATD#777 ..."] [noauth defaultroute ...]
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace k2760sim {

inline constexpr const char* kDefaultDialNumber = "#777";

struct PppdOptions {
  std::string device;  // as given: a path, or a name under the device directory
  int speed = 0;
  bool nodetach = false;
  std::string user;
  int password_fd = -1;  // -1: no passwordfd option
  std::string number = kDefaultDialNumber;
};

struct PppdParse {
  std::optional<PppdOptions> options;
  std::string error;  // pppd-like message when options is empty
};

PppdParse ParsePppdOptions(const std::vector<std::string>& args);

}  // namespace k2760sim
