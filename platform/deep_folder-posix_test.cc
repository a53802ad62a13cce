#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/profile.h"

// Here the settings reader opens a file at any depth; Windows' own profile
// functions open none whose path is MAX_PATH characters or longer.

namespace zapline {
namespace {

TEST(RunByTheTestDeepFolder, DISABLED_SettingsAreRead) {
  const char* settings = std::getenv("ZAPLINE_DEEP_SETTINGS");
  ASSERT_TRUE(settings) << "run this through the deep_folder test";
  EXPECT_EQ(OpenProfile(settings)->GetString("Deep", "Found", "no"), "yes");
}

}  // namespace
}  // namespace zapline
