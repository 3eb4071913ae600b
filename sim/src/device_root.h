// The entries that make the simulated card visible under a root directory the way a plugged-in
// card is visible on a real system: ROOT/dev/ttyK2760 (a link to the pty) and a sysfs imitation
// that discovery recognises by its USB ids and product string:
//   ROOT/sys/devices/pci0000:00/usb1/1-1/{idVendor,idProduct,product,manufacturer}
//   ROOT/sys/devices/pci0000:00/usb1/1-1/1-1:1.0/            (the serial interface)
//   ROOT/sys/class/tty/ttyK2760/device -> the interface directory
#pragma once

#include <string>
#include <vector>

namespace k2760sim {

class DeviceRoot {
 public:
  static constexpr const char* kTtyName = "ttyK2760";

  explicit DeviceRoot(std::string root) : root_(std::move(root)) {}
  ~DeviceRoot() { Remove(); }
  DeviceRoot(const DeviceRoot&) = delete;
  DeviceRoot& operator=(const DeviceRoot&) = delete;

  // Creates the entries for the pty at `pty_path`; false (and nothing left behind) on failure.
  bool Create(const std::string& pty_path);
  // Removes what Create made, as a pulled-out card disappears; safe to call twice.
  void Remove();

  std::string DevicePath() const { return root_ + "/dev/" + kTtyName; }

 private:
  std::string root_;
  std::vector<std::string> created_files_;  // files and links, removed first
  std::vector<std::string> created_dirs_;   // in creation order, removed in reverse when empty
};

}  // namespace k2760sim
