// The entries that make the simulated card visible under a root directory the way a plugged-in
// card is visible on a real system: ROOT/dev/ttyK2760 (a link to the pty) and a sysfs imitation
// that discovery recognises by its USB ids and product string:
//   ROOT/sys/devices/pci0000:00/usb1/1-1/{idVendor,idProduct,product,manufacturer}
//   ROOT/sys/devices/pci0000:00/usb1/1-1/1-1:1.0/            (the modem port, interface 0)
//   ROOT/sys/devices/pci0000:00/usb1/1-1/1-1:1.1/            (the device channel, interface 1)
//   ROOT/sys/class/tty/ttyK2760/device -> the interface 0 directory
//   ROOT/sys/class/tty/ttyK2760s/device -> the interface 1 directory
// and ROOT/dev/ttyK2760s, a link to the second pty.
#pragma once

#include <string>
#include <vector>

namespace k2760sim {

class DeviceRoot {
 public:
  static constexpr const char* kTtyName = "ttyK2760";
  static constexpr const char* kChannelTtyName = "ttyK2760s";

  explicit DeviceRoot(std::string root) : root_(std::move(root)) {}
  ~DeviceRoot() { Remove(); }
  DeviceRoot(const DeviceRoot&) = delete;
  DeviceRoot& operator=(const DeviceRoot&) = delete;

  // Creates the entries for the modem pty and the device channel pty; false (and nothing left
  // behind) on failure.
  bool Create(const std::string& pty_path, const std::string& channel_pty_path);
  // Removes what Create made, as a pulled-out card disappears; safe to call twice.
  void Remove();

  // Points ROOT/dev/ttyK2760 at the pty, or at nothing so that opening it fails.
  void SetPortReachable(bool reachable);

  std::string DevicePath() const { return root_ + "/dev/" + kTtyName; }
  std::string ChannelPath() const { return root_ + "/dev/" + kChannelTtyName; }

 private:
  std::string root_;
  std::string pty_path_;
  bool port_reachable_ = true;  // ROOT/dev/ttyK2760 leads to the pty
  std::vector<std::string> created_files_;  // files and links, removed first
  std::vector<std::string> created_dirs_;   // in creation order, removed in reverse when empty
};

}  // namespace k2760sim
