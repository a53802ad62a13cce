#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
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

std::string Contents(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(zapline::ReadFileBytes(path, &bytes)) << path;
  return bytes;
}

// Whatever a message carries, it leaves as one line without control
// characters, on standard error and in the log file alike, and a message
// made huge by what it quotes keeps its start and its end.
TEST(PosixMessage, LeavesAsOneLineWithoutControlCharacters) {
  using namespace std::string_literals;
  zapline::TempDir dir;
  const std::string errors = dir.Path("errors"), log = dir.Path("log");
  const std::string text =
      "said: \x1b]0;owned\x07\x1b[2J\xc2\x9b" "1m\0 after\r\nnext"s;
  std::fflush(stderr);
  const int saved = dup(2);
  const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, 2);
  close(file);
  zapline::ShowSystemMessage("zapline", text, 0, 0);
  zapline::ShowSystemMessage("zapline", "start " + std::string(100000, 'x') +
                                            " end",
                             0, 0);
  dup2(saved, 2);
  close(saved);
  const std::string shown =
      "said: \\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b1m\\x00 after  next";
  ASSERT_TRUE(zapline::AppendLineToFile(log, text));
  EXPECT_EQ(Contents(log), shown + "\n");
  std::istringstream lines(Contents(errors));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "zapline: " + shown);
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_LT(line.size(), 8000u);
  EXPECT_EQ(line.rfind("zapline: start xxx", 0), 0u);
  EXPECT_NE(line.find(" bytes left out) ... xxx"), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 4), " end");
  EXPECT_FALSE(std::getline(lines, line));
}

// The date of a log line is today's: the clock's, read here in UTC and
// turned into a date by counting days from 1 January 1970 (March-based
// years, so that a leap day is a year's last), the month from 1.
TEST(PosixLocalTimeNow, IsTheClocksDateAndTime) {
  const char* zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  zapline::LocalTime now{};
  time_t clock = 0;
  // Again should a second turn over between the two readings.
  for (int attempt = 0; attempt < 5; ++attempt) {
    clock = time(nullptr);
    now = zapline::LocalTimeNow();
    if (time(nullptr) == clock) break;
  }
  if (zone) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  const long long seconds = clock;
  const long long days = seconds / 86400;  // the clock is past 1970
  const long long shifted = days + 719468;  // from 1 March of the year 0
  const long long era = shifted / 146097;
  const long long day_of_era = shifted - era * 146097;
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 -
       day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long march_month = (5 * day_of_year + 2) / 153;  // 0: March
  const int day = static_cast<int>(day_of_year - (153 * march_month + 2) / 5 + 1);
  const int month = static_cast<int>(march_month < 10 ? march_month + 3
                                                      : march_month - 9);
  const int year =
      static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  EXPECT_EQ(now.year, year);
  EXPECT_EQ(now.month, month);
  EXPECT_EQ(now.day, day);
  EXPECT_EQ(now.hour, static_cast<int>(seconds % 86400 / 3600));
  EXPECT_EQ(now.minute, static_cast<int>(seconds % 3600 / 60));
  EXPECT_EQ(now.second, static_cast<int>(seconds % 60));
}

}  // namespace
