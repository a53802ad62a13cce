/*
 * Applies the naming rule to the running executable's own path.
 */
#include "settings/settings_path.h"

#include "platform/os.h"

std::string SettingsFilePath() {
  return SettingsFilePathFor(zapline::CurrentOs().ModuleFileName());
}
