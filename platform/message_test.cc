#include "platform/message.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/temp_dir.h"

namespace {

#ifdef _WIN32
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif

std::string Read(const std::string& path) {
  std::string bytes;
  return zapline::ReadFileBytes(path, &bytes) ? bytes : "(no file)";
}

// The log file: made when missing, appended to, each line with the
// platform's line end; a place where no file can be written is refused,
// and nothing is made there.
TEST(AppendLineToFile, MakesAndAppendsOrRefuses) {
  zapline::TempDir dir;
  const std::string log = dir.Path("zapline.log");
  EXPECT_TRUE(zapline::AppendLineToFile(log, "first"));
  EXPECT_TRUE(zapline::AppendLineToFile(log, "second"));
  EXPECT_EQ(Read(log), std::string("first") + kLineEnd + "second" + kLineEnd);

  ASSERT_TRUE(zapline::MakeFolder(dir.Path("folder")));
  const std::string refused[] = {dir.Path("missing/zapline.log"),
                                 dir.Path("folder"), ""};
  for (const std::string& path : refused) {
    EXPECT_FALSE(zapline::AppendLineToFile(path, "line")) << path;
  }
  EXPECT_EQ(Read(dir.Path("missing")), "(no file)");
}

}  // namespace
