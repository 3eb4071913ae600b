/*
 * Builds a fake USB device tree under a root directory, made of directories, attribute files and
 * symlinks, and records every path it creates so that Remove can undo exactly that much. Create
 * stops at the first failing step and then removes what it had already made. SetPortReachable
 * later swaps the modem's dev link in place. Remove unlinks files and links first, then removes
 * the recorded directories, deepest first.
 */
#include "device_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace k2760sim {
namespace {

// The device directory relative to the root; kUsbDeviceFromTtyEntry reaches the same directory
// from ROOT/sys/class/tty/<tty>/, where three levels up is ROOT/sys.
constexpr const char* kUsbDevice = "sys/devices/pci0000:00/usb1/1-1";
constexpr const char* kUsbDeviceFromTtyEntry = "../../../devices/pci0000:00/usb1/1-1/";

struct UsbInterface {
  const char* tty;
  const char* directory;
  const char* number;  // bInterfaceNumber, two hex digits as the kernel writes it
};
constexpr UsbInterface kModemInterface{DeviceRoot::kTtyName, "1-1:1.0", "00"};
constexpr UsbInterface kChannelInterface{DeviceRoot::kChannelTtyName, "1-1:1.1", "01"};

// Where the port link points while the card refuses to be opened.
constexpr const char* kUnreachableTarget = "/nonexistent/k2760-port-refused";

}  // namespace

bool DeviceRoot::Create(const std::string& pty_path, const std::string& channel_pty_path) {
  pty_path_ = pty_path;
  // Each directory of the path, made when missing and remembered for removal.
  auto make_dirs = [this](const std::string& relative) {
    // Creates each prefix in turn: "sys/devices/pci0000:00" tries "sys", then "sys/devices", then
    // the whole path; for "dev", find gives npos and substr takes the whole string. A directory
    // that already exists (EEXIST) is accepted but not recorded, so Remove never deletes it.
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
    // The stream state is checked after the write, and the path is recorded only when both opening
    // and writing succeeded.
    std::ofstream out(path, std::ios::trunc);
    out << text << "\n";
    if (!out) return false;
    created_files_.push_back(path);
    return true;
  };
  auto link = [this](const std::string& target, const std::string& path) {
    // Any existing entry is removed first, because symlink fails when the path already exists.
    unlink(path.c_str());
    if (symlink(target.c_str(), path.c_str()) != 0) return false;
    created_files_.push_back(path);
    return true;
  };

  // Directories come before the file and links placed inside them; a failure in any step
  // short-circuits the rest.
  auto make_interface = [&](const UsbInterface& interface, const std::string& pty) {
    const std::string usb = std::string(kUsbDevice) + "/" + interface.directory;
    const std::string tty_dir = std::string("sys/class/tty/") + interface.tty;
    return make_dirs(usb) && make_dirs(tty_dir) &&
           write_file(root_ + "/" + usb + "/bInterfaceNumber", interface.number) &&
           link(std::string(kUsbDeviceFromTtyEntry) + interface.directory, root_ + "/" + tty_dir + "/device") &&
           link(pty, root_ + "/dev/" + interface.tty);
  };

  // The root itself is never recorded, so Remove leaves it in place; its result is not checked,
  // and a missing root makes the first make_dirs fail.
  mkdir(root_.c_str(), 0755);
  const std::string usb = root_ + "/" + kUsbDevice;
  const bool made =
      make_dirs("dev") && make_dirs(kUsbDevice) && write_file(usb + "/idVendor", "067b") &&
      write_file(usb + "/idProduct", "2760") && write_file(usb + "/product", "Tarvo-K2760 Wireless Modem") &&
      write_file(usb + "/manufacturer", "Tarvo") && make_interface(kModemInterface, pty_path) &&
      make_interface(kChannelInterface, channel_pty_path);
  // Undoes a partial tree, so a failed Create leaves only directories that existed before.
  if (!made) Remove();
  return made;
}

void DeviceRoot::SetPortReachable(bool reachable) {
  // An empty file list means Create has not succeeded or Remove already ran, so there is no link
  // to replace; an unchanged state is skipped too.
  if (created_files_.empty() || reachable == port_reachable_) return;
  port_reachable_ = reachable;
  // Replaced in one step: an opener never finds the port missing in between.
  const std::string path = DevicePath();
  // The new link is made beside the old one and renamed over it, since rename replaces the target
  // in one step.
  const std::string next = path + ".next";
  unlink(next.c_str());
  if (symlink(reachable ? pty_path_.c_str() : kUnreachableTarget, next.c_str()) == 0) {
    rename(next.c_str(), path.c_str());
  }
}

void DeviceRoot::Remove() {
  for (const auto& path : created_files_) unlink(path.c_str());
  created_files_.clear();
  // Reverse order removes children before their parents; rmdir fails on a directory that is not
  // empty, which is then left.
  for (auto it = created_dirs_.rbegin(); it != created_dirs_.rend(); ++it) rmdir(it->c_str());
  created_dirs_.clear();
}

}  // namespace k2760sim
