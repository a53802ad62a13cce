#include "platform/message.h"
#include "platform/os.h"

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
// platform's line end and none of its own, a CR or LF in the text a
// blank; a place where no file can be written is refused, and nothing is
// made there.
TEST(AppendLine, MakesAndAppendsOneLineEachOrRefuses) {
  zapline::TempDir dir;
  zapline::Os& os = zapline::SystemOs();
  const std::string log = dir.Path("zapline.log");
  EXPECT_TRUE(os.AppendLine(log, "first"));
  EXPECT_TRUE(os.AppendLine(log, "CR\rCRLF\r\nLF\nend\r"));
  EXPECT_EQ(Read(log), std::string("first") + kLineEnd + "CR CRLF  LF end " +
                           kLineEnd);

  ASSERT_TRUE(zapline::MakeFolder(dir.Path("folder")));
  const std::string refused[] = {dir.Path("missing/zapline.log"),
                                 dir.Path("folder"), ""};
  for (const std::string& path : refused) {
    EXPECT_FALSE(os.AppendLine(path, "line")) << path;
  }
  EXPECT_EQ(Read(dir.Path("missing")), "(no file)");
}

}  // namespace
