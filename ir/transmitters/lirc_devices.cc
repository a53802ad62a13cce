/*
 * Walks two levels of sysfs folders, turns each well-formed lirc name into a device node path and
 * keeps the paths that the caller's predicate accepts. A folder or uevent file that cannot be read
 * yields an empty result, not an error, so a machine without such devices gets an empty list.
 */
#include "ir/transmitters/lirc_devices.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>

#include "ir/transmitters/lirc_transmitter.h"

namespace zapline::ir::transmitters {

namespace {

// Names equal to the prefix are left out, so each result has at least one character after it. The
// order is readdir's, which is unspecified.
std::vector<std::string> Entries(const std::string& folder,
                                 const std::string& prefix) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) == 0 &&
        name.size() > prefix.size())
      names.push_back(name);
  }
  closedir(dir);
  return names;
}

// The number N of a name "lircN", or -1.
int LircNumber(const std::string& name) {
  // Needs a name of four characters or more, or substr throws; the "lirc" filter in Entries
  // ensures that.
  const std::string digits = name.substr(4);
  // Six digits at most keep std::stoi within int: "lirc12" gives 12, "lirc12x" gives -1.
  if (digits.empty() || digits.size() > 6 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoi(digits);
}

std::string DevName(const std::string& folder) {
  std::ifstream uevent(folder + "/uevent");
  std::string line;
  const std::string key = "DEVNAME=";
  while (std::getline(uevent, line)) {
    if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
  }
  return std::string();
}

}  // namespace

std::vector<LircDevice> ListLircDevices(
    const std::string& class_rc, const std::string& dev,
    const std::function<bool(const std::string& path)>& usable) {
  std::vector<LircDevice> found;
  for (const std::string& rc : Entries(class_rc, "rc")) {
    const std::string rc_folder = class_rc + "/" + rc;
    for (const std::string& lirc : Entries(rc_folder, "lirc")) {
      const int number = LircNumber(lirc);
      if (number < 0) continue;
      std::string name = DevName(rc_folder + "/" + lirc);
      if (name.empty()) name = lirc;
      const std::string path = dev + "/" + name;
      if (usable(path)) found.push_back({number, path});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const LircDevice& a, const LircDevice& b) {
              return a.number < b.number;
            });
  // std::unique drops only neighbouring equals, so the sort must come first.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<LircDevice> ListTransmitters() {
  return ListLircDevices("/sys/class/rc", "/dev", CanSendPulses);
}

}  // namespace zapline::ir::transmitters
