#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/os.h"
#include "settings/settings_path.h"
#include "testing/temp_dir.h"

// Run only by the deep_folder test, from a copy of this program in a folder
// whose path is over 1000 characters long, beside a settings file it
// wrote; that test names both paths in the environment. Their suite's
// name says so where ctest lists them as not run (disabled): unit.
// RunByTheTestDeepFolder.DISABLED_* run as the test deep_folder.

namespace zapline {
namespace {

TEST(RunByTheTestDeepFolder, DISABLED_ModuleAndSettingsPathsAreWhole) {
  const char* module = std::getenv("ZAPLINE_DEEP_MODULE");
  const char* settings = std::getenv("ZAPLINE_DEEP_SETTINGS");
  ASSERT_TRUE(module && settings) << "run this through the deep_folder test";
  ASSERT_GT(std::string(module).size(), 1000u);

  EXPECT_EQ(SystemOs().ModuleFileName(), module);
  EXPECT_EQ(SettingsFilePath(), settings);

  std::string bytes, error;
  EXPECT_TRUE(ReadFileBytes(SettingsFilePath(), &bytes, &error)) << error;
  EXPECT_EQ(bytes, "[Deep]\r\nFound=yes\r\n");
  EXPECT_EQ(OpenProfile(SettingsFilePath())->GetString("Deep", "Found", ""),
            "yes");
}

}  // namespace
}  // namespace zapline
