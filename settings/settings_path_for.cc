#include "settings/settings_path.h"

// Apart from SettingsFilePath, which asks the system, so that the Linux
// transmitter components can name the settings file the program read.
std::string SettingsFilePathFor(const std::string& module_path) {
  // The extension is what follows the last dot of the file name itself; a
  // dot in a folder name is not one.
  const std::string::size_type name_start = module_path.find_last_of("\\/");
  const std::string::size_type first = name_start == std::string::npos ? 0 : name_start + 1;
  std::string::size_type dot = module_path.rfind('.');
  if (dot == std::string::npos || dot < first) dot = module_path.size();
  return module_path.substr(0, dot) + ".ini";
}
