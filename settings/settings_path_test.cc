/*
 * Checks how the settings path follows from the executable's path: a fake operating system reports
 * a module file name, and SettingsFilePath() must turn it into the expected .ini path.
 */
#include "settings/settings_path.h"

#include <gtest/gtest.h>

#include "testing/fake_os.h"

namespace {

TEST(SettingsFilePath, FollowsTheExecutable) {
  const struct {
    const char* module;
    const char* settings;
  } cases[] = {
      {"C:\\Tools\\Zapline.exe", "C:\\Tools\\Zapline.ini"},
      {"C:\\Tools\\Renamed.exe", "C:\\Tools\\Renamed.ini"},
      {"C:\\Tools\\Zapline", "C:\\Tools\\Zapline.ini"},
      {"C:\\My.Tools\\Zapline", "C:\\My.Tools\\Zapline.ini"},
      {"C:\\Tools\\zap.line.exe", "C:\\Tools\\zap.line.ini"},
      {"/usr/local/bin/zapline", "/usr/local/bin/zapline.ini"},
      {"/opt/v1.2/zapline", "/opt/v1.2/zapline.ini"},
      {"C:\\Tools\\Zapline.", "C:\\Tools\\Zapline.ini"},
      {"C:/Tools/zap.exe", "C:/Tools/zap.ini"},
      {"/opt/.zapline", "/opt/.ini"},
  };
  for (const auto& c : cases) {
    // Must exist before the call, since SettingsFilePath() takes no argument and asks CurrentOs()
    // for the path.
    zapline::FakeOs os;
    os.module_file_name = c.module;
    EXPECT_EQ(SettingsFilePath(), c.settings) << c.module;
  }
}

TEST(SettingsFilePath, HasNoLengthLimit) {
  // Each turn adds 26 characters, so the folder ends at 1016, far beyond the 260 of MAX_PATH.
  std::string folder = "C:";
  while (folder.size() < 1000) folder += "\\a-rather-long-folder-name";
  zapline::FakeOs os;
  os.module_file_name = folder + "\\Zapline.exe";
  EXPECT_EQ(SettingsFilePath(), folder + "\\Zapline.ini");
}

}  // namespace
