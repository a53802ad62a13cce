#ifndef ZAPLINE_SETTINGS_SETTINGS_PATH_H_
#define ZAPLINE_SETTINGS_SETTINGS_PATH_H_

#include <string>

// The settings file: the running executable's folder and base name with
// the extension ini (C:\Tools\Zapline.exe reads C:\Tools\Zapline.ini).
std::string SettingsFilePath();

// The same rule for a given executable path.
std::string SettingsFilePathFor(const std::string& module_path);

#endif  // ZAPLINE_SETTINGS_SETTINGS_PATH_H_
