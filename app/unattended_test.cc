// The settings for runs nobody watches: every message also in the log file
// that LogFile names, and a box that closes by itself after MessageTimeout
// seconds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zapline_app.h"
#include "settings/settings_path.h"
#include "testing/fake_components.h"
#include "testing/fake_os.h"
#include "testing/temp_dir.h"

namespace {

namespace fake = zapline::fake;
using zapline::JoinPath;
using zapline::TempDir;

#ifdef _WIN32
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif
// The fake clock's time, as a log line begins with it.
const char kNow[] = "2026-03-07 18:05:09 ";

std::string Read(const std::string& path) {
  std::string bytes;
  return zapline::ReadFileBytes(path, &bytes) ? bytes : "(no file)";
}

bool Exists(const std::string& path) {
  std::string bytes;
  return zapline::ReadFileBytes(path, &bytes);
}

// One message from the application of `program` in `dir`, whose settings
// file holds `settings`.
void ShowOne(zapline::FakeOs& os, const TempDir& dir, const char* program,
             const std::string& settings, const std::string& text) {
  os.module_file_name = dir.Path(program);
  dir.WriteFile(SettingsFilePathFor(program), settings);
  CZaplineApp app;
  app.SetProfileName(SettingsFilePath());
  AfxMessageBox(text, MB_OK, 0);
  EXPECT_EQ(app.ExitInstance(), 1);
}

// A relative path is beside the settings file, whatever the current
// folder; the line carries the time, the program's name and the text,
// which loses its line breaks; what the file held stays.
TEST(LogFile, EveryMessageIsAppendedAsOneLine) {
  const struct {
    const char* name;
    const char* program;
    std::string log_file;  // {dir} is the test's folder
    const char* log;       // where the line lands, in the test's folder
    const char* before;    // what the log held before; null: no file
    const char* text;
    std::string line;
  } cases[] = {
      {"beside the settings", "Zapline.exe", "zapline.log", "zapline.log",
       nullptr, "Usage: Zapline ButtonsToSend",
       "Zapline: Usage: Zapline ButtonsToSend"},
      {"a folder below it", "Zapline.exe", "logs/box.log", "logs/box.log",
       nullptr, "x", "Zapline: x"},
      {"a renamed copy signs with its name", "Tuner.exe", "tuner.log",
       "tuner.log", nullptr, "x", "Tuner: x"},
      {"a full path", "Zapline.exe", JoinPath("{dir}", "elsewhere.log"),
       "elsewhere.log", nullptr, "x", "Zapline: x"},
      {"appended", "Zapline.exe", "zapline.log", "zapline.log",
       "an earlier line\n", "x", "Zapline: x"},
      {"line breaks", "Zapline.exe", "zapline.log", "zapline.log", nullptr,
       "first\r\nsecond\nthird", "Zapline: first  second third"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    zapline::MakeFolder(dir.Path("logs"));
    if (c.before) dir.WriteFile(c.log, c.before);
    std::string log_file = c.log_file;
    if (log_file.find("{dir}") == 0) log_file.replace(0, 5, dir.path());
    zapline::FakeOs os;
    ShowOne(os, dir, c.program, "[General]\r\nLogFile=" + log_file + "\r\n",
            c.text);
    EXPECT_EQ(Read(dir.Path(c.log)),
              std::string(c.before ? c.before : "") + kNow + c.line + kLineEnd);
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, c.text);  // the box as without a log
  }
}

// Whole runs: a good one writes nothing, each failed one one line.
TEST(LogFile, HasOneLinePerFailedRunAndNoneForAGoodOne) {
  TempDir dir;
  dir.WriteFile("Zapline.ini",
                "[General]\r\nPort=1\r\nLogFile=zapline.log\r\n"
                "[Buttons]\r\n1=one\r\n");
  const std::string log = dir.Path("zapline.log");
  const std::string missing = "Failed to find the button definition 2 in "
                              "the ini file \"" + dir.Path("Zapline.ini") +
                              "\"";
  const struct {
    const char* list;
    int status;
    std::string log;
  } runs[] = {
      {"1,DELAY,1", 0, "(no file)"},
      {"1,2", 1, kNow + ("Zapline: " + missing) + kLineEnd},
      {"1", 0, kNow + ("Zapline: " + missing) + kLineEnd},
      {"2", 1, kNow + ("Zapline: " + missing) + kLineEnd + kNow + "Zapline: " +
                   missing + kLineEnd},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.list);
    fake::Config config;
    config.ports = {1};
    fake::Scenario scenario(config);
    scenario.os.module_file_name = dir.Path("Zapline.exe");
    scenario.os.arguments = {run.list};
    CZaplineApp app;
    app.InitInstance();
    EXPECT_EQ(app.ExitInstance(), run.status);
    EXPECT_EQ(Read(log), run.log);
  }
}

// A log that cannot be written changes nothing but the message, which
// says so in one sentence more.
TEST(LogFile, ThatCannotBeWrittenIsNamedInTheMessage) {
  const struct {
    const char* name;
    const char* log_file;
    bool appendable;  // false: the system refuses every write
  } cases[] = {
      {"a folder that is not there", "missing/zapline.log", true},
      {"a folder", "logs", true},
      {"the system refuses", "zapline.log", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    zapline::MakeFolder(dir.Path("logs"));
    zapline::FakeOs os;
    os.appendable = c.appendable;
    ShowOne(os, dir, "Zapline.exe",
            std::string("[General]\r\nLogFile=") + c.log_file + "\r\n",
            "Usage: Zapline ButtonsToSend");
    const std::string path = dir.Path(c.log_file);
    EXPECT_EQ(os.Texts(), std::vector<std::string>{
                              "Usage: Zapline ButtonsToSend This message "
                              "could not be added to the log file \"" +
                              path + "\"."});
    if (!c.appendable) {
      EXPECT_FALSE(Exists(path));
    }
  }
}

TEST(MessageTimeout, IsHowLongTheBoxWaitsForOk) {
  const struct {
    const char* setting;  // null: no such line
    DWORD timeout_ms;
  } cases[] = {
      {nullptr, 0},           {"0", 0},         {"1", 1000},
      {"30", 30000},          {" 2 ", 2000},    {"-5", 0},
      {"soon", 0},            {"", 0},
      // The longest a timer waits, about 24 days.
      {"99999999", 2147483000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(none)");
    TempDir dir;
    zapline::FakeOs os;
    std::string settings = "[General]\r\nPort=1\r\n";
    if (c.setting)
      settings += std::string("MessageTimeout=") + c.setting + "\r\n";
    ShowOne(os, dir, "Zapline.exe", settings, "x");
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].timeout_ms, c.timeout_ms);
    EXPECT_EQ(os.messages[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(os.appended.empty());
  }
}

}  // namespace
