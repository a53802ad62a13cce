// Which settings a run reads, and when: a lookup has no effect of its own
// to see, so the tests' operating system records them. The settings of a
// message (LogFile, MessageTimeout) are read only when there is one, just
// before it is shown: "(message)" marks the message among the lookups.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/zapline_app.h"
#include "testing/fake_components.h"
#include "testing/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
namespace fake = zapline::fake;

const char kRedRat2Settings[] =
    "[General]\r\nPort=1\r\nLogFile=zapline.log\r\nMessageTimeout=5\r\n"
    "[Buttons]\r\n1=one\r\n3=three\r\n";
const char kRedRat3Settings[] =
    "[General]\r\nRedRat3Name=RR3\r\nSignalDatabase=db.xml\r\n"
    "DeviceName=Box\r\nLogFile=zapline.log\r\nMessageTimeout=5\r\n"
    "[Buttons]\r\n1=one\r\n";
// What a message reads, and the message.
const char kLogFile[] = "General/LogFile";
const char kTimeout[] = "General/MessageTimeout";
const char kMessage[] = "(message)";

TEST(SettingsReads, EachKeyOnlyWhenTheRunNeedsIt) {
  const struct {
    const char* name;
    std::string settings;
    const char* list;
    fake::Config config;
    Lines lookups;
  } cases[] = {
      {"usage: no setting at all", kRedRat2Settings, "", {}, {kMessage}},
      {"redrat2: every token once, when reached, never DELAY",
       kRedRat2Settings,
       "1,DELAY,3,1",
       [] { fake::Config c; c.ports = {1}; return c; }(),
       {"General/RedRat3Name", "General/Port", "Buttons/1", "Buttons/3",
        "Buttons/1"}},
      {"redrat2: nothing after the missing definition",
       kRedRat2Settings,
       "1,2,3",
       [] { fake::Config c; c.ports = {1}; return c; }(),
       {"General/RedRat3Name", "General/Port", "Buttons/1", "Buttons/2",
        kLogFile, kTimeout, kMessage}},
      {"redrat2: no connections object, no Port",
       kRedRat2Settings,
       "1",
       [] { fake::Config c; c.redrat2_connections.registered = false; return c; }(),
       {"General/RedRat3Name", kLogFile, kTimeout, kMessage}},
      {"redrat3: both General keys, Buttons never",
       kRedRat3Settings,
       "1,DELAY,2",
       {},
       {"General/RedRat3Name", "General/SignalDatabase", "General/DeviceName"}},
      {"redrat3: no DeviceName without a SignalDatabase",
       "[General]\r\nRedRat3Name=RR3\r\nDeviceName=Box\r\nLogFile=z.log\r\n",
       "1",
       {},
       {"General/RedRat3Name", "General/SignalDatabase", kLogFile, kTimeout,
        kMessage}},
      {"redrat3: a failed GetDevice comes before the settings",
       kRedRat3Settings,
       "1",
       [] {
         fake::Config c;
         c.outcomes = {fake::Fails(fake::Op::kGetDevice, 1, E_FAIL)};
         return c;
       }(),
       {"General/RedRat3Name", kLogFile, kTimeout, kMessage}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zapline::TempDir dir;
    dir.WriteFile("Zapline.ini", c.settings);
    fake::Scenario scenario(c.config);
    scenario.os.module_file_name = dir.Path("Zapline.exe");
    if (*c.list) scenario.os.arguments = {c.list};
    const auto logged = scenario.os.on_message;
    scenario.os.on_message = [&](const std::string& text) {
      scenario.os.lookups.push_back(kMessage);
      logged(text);
    };
    CZaplineApp app;
    app.InitInstance();
    EXPECT_EQ(scenario.os.lookups, c.lookups);
    // Each message that read LogFile is logged; a good run has nothing
    // to log.
    const auto logs = std::count(c.lookups.begin(), c.lookups.end(),
                                 std::string(kLogFile));
    EXPECT_EQ(scenario.os.appended.size(), static_cast<size_t>(logs));
    // The file is opened once per run, however many lookups follow, and
    // not at all for a run that looks nothing up.
    const bool looked_up = std::any_of(
        c.lookups.begin(), c.lookups.end(),
        [](const std::string& key) { return key != kMessage; });
    EXPECT_EQ(scenario.os.opened, looked_up ? 1 : 0);
  }
}

}  // namespace
