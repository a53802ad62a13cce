#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/message.h"
#include "testing/fake_os.h"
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
// in open() for ever (the test would hang); a device that takes no byte
// fails the write, and the line is not reported as written.
TEST(PosixAppendLine, RefusesAFifoNobodyReadsAndAFailedWrite) {
  zapline::TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(zapline::SystemOs().AppendLine(fifo, "line"));
  EXPECT_FALSE(zapline::SystemOs().AppendLine("/dev/full", "line"));
}

std::string Contents(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(zapline::ReadFileBytes(path, &bytes)) << path;
  return bytes;
}

using namespace std::string_literals;

// What a message may carry from outside: terminal commands, a NUL, line
// breaks, and the Unicode controls that reorder or break a line.
const std::string kHostile =
    "said: \x1b]0;owned\x07\x1b[2J\xc2\x9b"
    "1m\0 after\r\nnext \xe2\x80\xae"
    "desrever\xe2\x81\xa6 \xe2\x80\xa8 \xd8\x9c"s;
const std::string kShown =
    "said: \\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b1m\\x00 after  next "
    "\\xe2\\x80\\xaedesrever\\xe2\\x81\\xa6 \\xe2\\x80\\xa8 \\xd8\\x9c";

// An Os whose file system takes every write, and keeps it, or refuses it.
class RecordingFiles : public zapline::FakeOs {
 public:
  bool AppendToFile(const std::string& path,
                    const std::string& bytes) override {
    written.push_back(path + ": " + bytes);
    return writes;
  }
  std::vector<std::string> written;
  bool writes = true;
};

// The log holds the message as standard error shows it, with a line feed;
// a write the file system refuses is a line not written.
TEST(PosixAppendLine, WritesTheEscapedLineOnceOrSaysItCouldNot) {
  RecordingFiles os;
  EXPECT_TRUE(os.AppendLine("/logs/z.log", kHostile));
  os.writes = false;
  EXPECT_FALSE(os.AppendLine("/logs/z.log", "x"));
  EXPECT_EQ(os.written, (std::vector<std::string>{
                            "/logs/z.log: " + kShown + "\n",
                            "/logs/z.log: x\n"}));
}

// Whatever a message carries, it leaves as one line without control
// characters, on standard error and in the log file alike, and a message
// made huge by what it quotes keeps its start and its end.
TEST(PosixMessage, LeavesAsOneLineWithoutControlCharacters) {
  zapline::TempDir dir;
  const std::string errors = dir.Path("errors"), log = dir.Path("log");
  std::fflush(stderr);
  const int saved = dup(2);
  const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, 2);
  close(file);
  zapline::ShowSystemMessage("zapline", kHostile, 0, 0);
  zapline::ShowSystemMessage("zapline", "start " + std::string(100000, 'x') +
                                            " end",
                             0, 0);
  dup2(saved, 2);
  close(saved);
  ASSERT_TRUE(zapline::SystemOs().AppendLine(log, kHostile));
  EXPECT_EQ(Contents(log), kShown + "\n");
  std::istringstream lines(Contents(errors));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "zapline: " + kShown);
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_LT(line.size(), 8000u);
  EXPECT_EQ(line.rfind("zapline: start xxx", 0), 0u);
  EXPECT_NE(line.find(" bytes left out) ... xxx"), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 4), " end");
  EXPECT_FALSE(std::getline(lines, line));
}

// A log line's time: the clock's seconds as the date and time of the
// environment's time zone, the month and the day from 1.
TEST(PosixLocalTimeAt, IsTheDateAndTimeInTheTimeZone) {
  const char* zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  const struct {
    const char* zone;
    long long seconds;
    zapline::LocalTime time;
  } cases[] = {
      {"UTC0", 1772906709, {2026, 3, 7, 18, 5, 9}},
      {"UTC0", 1709251199, {2024, 2, 29, 23, 59, 59}},
      {"UTC0", 946684799, {1999, 12, 31, 23, 59, 59}},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1709251199, {2024, 3, 1, 0, 59, 59}},
      {"EST5", 0, {1969, 12, 31, 19, 0, 0}},
  };
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    const zapline::LocalTime t = zapline::LocalTimeAt(c.seconds);
    const int got[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    const int expected[] = {c.time.year, c.time.month,  c.time.day,
                            c.time.hour, c.time.minute, c.time.second};
    EXPECT_EQ(std::vector<int>(got, got + 6),
              std::vector<int>(expected, expected + 6))
        << c.zone << " " << c.seconds;
  }
  if (zone) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
