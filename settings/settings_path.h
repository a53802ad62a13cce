#ifndef ZAPLINE_SETTINGS_SETTINGS_PATH_H_
#define ZAPLINE_SETTINGS_SETTINGS_PATH_H_

// Where the settings file is: beside the executable, with its base name.
// The lookups themselves are the application framework's (platform/). This
// room uses only the platform layer; the run sequence uses it.

#include <string>

// The settings file: the running executable's folder and base name with
// the extension ini (C:\Tools\Zapline.exe reads C:\Tools\Zapline.ini).
std::string SettingsFilePath();

// The same rule for a given executable path.
std::string SettingsFilePathFor(const std::string& module_path);

#endif  // ZAPLINE_SETTINGS_SETTINGS_PATH_H_
