#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/message.h"
#include "testing/temp_dir.h"

namespace {

TEST(PosixPathBeside, RelativePathsAreInTheSettingsFolder) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"zapline.log", "/opt/box/zapline.log"},
      {"logs/zapline.log", "/opt/box/logs/zapline.log"},
      {"../zapline.log", "/opt/box/../zapline.log"},
      {"/var/log/zapline.log", "/var/log/zapline.log"},
      // Windows' forms name files here like any other.
      {"C:\\logs\\z.log", "/opt/box/C:\\logs\\z.log"},
      {"\\z.log", "/opt/box/\\z.log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zapline::PathBeside("/opt/box/zapline.ini", c.path), c.expected)
        << c.path;
  }
  EXPECT_EQ(zapline::PathBeside("zapline.ini", "z.log"), "z.log");
}

// A FIFO that nobody reads is refused at once, rather than holding the run
// in open() for ever (the test would hang).
TEST(PosixAppendLineToFile, RefusesAFifoNobodyReads) {
  zapline::TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(zapline::AppendLineToFile(fifo, "line"));
}

}  // namespace
