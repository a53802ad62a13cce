// Bad input only Linux can be given: settings paths that are pipes,
// devices or symbolic-link loops, and text that is not UTF-8 (this
// platform's multibyte text) on its way to a component.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/bad_input_test.h"
#include "app/zapline_app.h"
#include "testing/fake_components.h"
#include "testing/temp_dir.h"
#include "testing/without_root.h"

namespace {

using Lines = std::vector<std::string>;
namespace fake = zapline::fake;

// Where the settings file should be, something that reads as no file:
// every lookup gives its default, so the RedRat2 on port 1 finds no
// definition for the button. Nothing blocks, nothing reads forever.
TEST(BadInput, SettingsThatAreNoPlainFileGiveEveryDefault) {
  const struct {
    const char* name;
    std::function<bool(const std::string& path)> make;
    bool unprivileged = false;  // root reads files whatever their mode
  } cases[] = {
      {"a pipe, which no one writes",
       [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
      {"a device that never ends",
       [](const std::string& path) {
         return symlink("/dev/zero", path.c_str()) == 0;
       }},
      {"a symbolic link to itself",
       [](const std::string& path) {
         return symlink(path.c_str(), path.c_str()) == 0;
       }},
      {"a file its user may not read",
       [](const std::string& path) {
         return zapline::WriteFileBytes(path, "[Buttons]\n1=d1\n") &&
                chmod(path.c_str(), 0) == 0;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zapline::TempDir dir;
    const std::string settings = dir.Path("Zapline.ini");
    ASSERT_TRUE(c.make(settings));
    if (c.unprivileged) {
      zapline::RunWithoutRootsRights(dir.path(),
                                     [&] { zapline::ExpectEveryDefault(dir); });
    } else {
      zapline::ExpectEveryDefault(dir);
    }
  }
}

// Bytes that are not UTF-8 still go out: each one that begins no character,
// and a character cut short, becomes U+FFFD, as the system's conversion
// does on Windows.
TEST(BadInput, TextThatIsNotUtf8ReachesTheComponentsAsReplacementCharacters) {
  zapline::TempDir dir;
  dir.WriteFile("Zapline.ini",
                "[General]\nRedRat3Name=RR3\nSignalDatabase=db\xFF.txt\n"
                "DeviceName=Box\xC3\n");
  fake::Scenario scenario;
  scenario.os.module_file_name = dir.Path("Zapline.exe");
  scenario.os.arguments = {"\xE2\x82,ok"};
  CZaplineApp app;
  app.InitInstance();
  EXPECT_EQ(scenario.os.Texts(), Lines{});
  const Lines log = scenario.Log();
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "database#0.LoadFile(\"db" + replacement + ".txt\")"),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "device#0.SendSignal(\"Box" + replacement + "\", \"" +
                          replacement + "\")"),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "device#0.SendSignal(\"Box" + replacement + "\", \"ok\")"),
            log.end());
}

}  // namespace
