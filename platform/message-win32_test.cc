#include <gtest/gtest.h>

#include <string>

#include "platform/message.h"
#include "platform/os.h"
#include "testing/temp_dir.h"

namespace {

TEST(Win32PathBeside, RelativePathsAreInTheSettingsFolder) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"zapline.log", "C:\\Tools\\zapline.log"},
      {"Logs\\zapline.log", "C:\\Tools\\Logs\\zapline.log"},
      {"Logs/zapline.log", "C:\\Tools\\Logs/zapline.log"},
      {"..\\zapline.log", "C:\\Tools\\..\\zapline.log"},
      // Places of their own: a drive, a drive's current folder, a share,
      // the current drive's root.
      {"D:\\Logs\\zapline.log", "D:\\Logs\\zapline.log"},
      {"D:zapline.log", "D:zapline.log"},
      {"\\\\server\\logs\\zapline.log", "\\\\server\\logs\\zapline.log"},
      {"\\Logs\\zapline.log", "\\Logs\\zapline.log"},
      {"/Logs/zapline.log", "/Logs/zapline.log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zapline::PathBeside("C:\\Tools\\Zapline.ini", c.path),
              c.expected)
        << c.path;
  }
}

// A settings file in a folder deeper than MAX_PATH has its log beside it.
TEST(Win32AppendLineToFile, ReachesAFolderPastMaxPath) {
  zapline::TempDir dir;
  std::string folder = dir.path();
  while (folder.size() < 300) folder += "\\a folder of some depth";
  ASSERT_TRUE(zapline::MakeFolders(folder));
  const std::string log = folder + "\\zapline.log";
  EXPECT_TRUE(zapline::SystemOs().AppendLine(log, "deep"));
  std::string bytes;
  EXPECT_TRUE(zapline::ReadFileBytes(log, &bytes));
  EXPECT_EQ(bytes, "deep\r\n");
}

}  // namespace
