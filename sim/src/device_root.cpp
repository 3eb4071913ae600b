#include "device_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace k2760sim {
namespace {

constexpr const char* kUsbDevice = "sys/devices/pci0000:00/usb1/1-1";
constexpr const char* kInterface = "1-1:1.0";

}  // namespace

bool DeviceRoot::Create(const std::string& pty_path) {
  // Each directory of the path, made when missing and remembered for removal.
  auto make_dirs = [this](const std::string& relative) {
    std::size_t at = 0;
    for (;;) {
      const std::size_t slash = relative.find('/', at);
      const std::string path = root_ + "/" + relative.substr(0, slash);
      if (mkdir(path.c_str(), 0755) == 0)
        created_dirs_.push_back(path);
      else if (errno != EEXIST)
        return false;
      if (slash == std::string::npos) return true;
      at = slash + 1;
    }
  };
  auto write_file = [this](const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text << "\n";
    if (!out) return false;
    created_files_.push_back(path);
    return true;
  };
  auto link = [this](const std::string& target, const std::string& path) {
    unlink(path.c_str());
    if (symlink(target.c_str(), path.c_str()) != 0) return false;
    created_files_.push_back(path);
    return true;
  };

  mkdir(root_.c_str(), 0755);
  const std::string usb = root_ + "/" + kUsbDevice;
  const std::string tty_dir = root_ + "/sys/class/tty/" + kTtyName;
  const bool made =
      make_dirs("dev") && make_dirs(std::string(kUsbDevice) + "/" + kInterface) &&
      make_dirs(std::string("sys/class/tty/") + kTtyName) && write_file(usb + "/idVendor", "067b") &&
      write_file(usb + "/idProduct", "2760") && write_file(usb + "/product", "Tarvo-K2760 Wireless Modem") &&
      write_file(usb + "/manufacturer", "Tarvo") &&
      write_file(usb + "/" + kInterface + "/bInterfaceNumber", "00") &&
      link(std::string("../../../devices/pci0000:00/usb1/1-1/") + kInterface, tty_dir + "/device") &&
      link(pty_path, DevicePath());
  if (!made) Remove();
  return made;
}

void DeviceRoot::Remove() {
  for (const auto& path : created_files_) unlink(path.c_str());
  created_files_.clear();
  for (auto it = created_dirs_.rbegin(); it != created_dirs_.rend(); ++it) rmdir(it->c_str());
  created_dirs_.clear();
}

}  // namespace k2760sim
