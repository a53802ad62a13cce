// A device that cannot be opened, in whole runs of the real program: its
// message says which settings file was looked for and what chose the
// device, so that settings which were not picked up (no file, a misspelt
// section or key) do not pass for a missing transmitter.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "components/program_prefix.h"
#include "components/program_settings.h"
#include "ir/test_files.h"
#include "testing/without_root.h"

namespace zapline::ir {
namespace {

namespace fs = std::filesystem;

// The run of `program` with the list "1" ends with one message holding
// `expected`.
void ExpectOneMessageHolding(const std::string& program,
                             const std::string& errors,
                             const std::string& expected) {
  const ProgramRun run = RunProgram({program, "1"}, errors);
  EXPECT_EQ(run.status, 1);
  EXPECT_PRED_FORMAT2(::testing::IsSubstring, expected, run.errors);
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1)
      << run.errors;
}

bool AnyDevice(std::initializer_list<const char*> paths) {
  for (const char* path : paths)
    if (fs::exists(path)) return true;
  return false;
}

TEST(DeviceChoice, NamesTheSettingsFileAndWhatChoseTheDevice) {
  if (AnyDevice({"/dev/lirc1", "/dev/lirc2", "/dev/lirc7"}))
    GTEST_SKIP() << "this machine has the LIRC devices the cases expect gone";
  const char kFamily2[] = "RedRat2 COM Exception, Error:80070002, ";
  const char kFamily3[] = "RedRat3 COM Exception, Error:80070002, ";
  const struct {
    std::optional<std::string> settings;  // none: no settings file
    std::string expected;                 // FILE stands for its path
  } cases[] = {
      {std::nullopt,
       std::string(kFamily2) + "no IR transmitter at /dev/lirc1 (Port 1, the "
           "default, as there is no settings file FILE): plug it in"},
      // A RedRat3 user's misspelt section: the RedRat2 family runs.
      {"[Genral]\nRedRat3Name=lirc7\n",
       "no IR transmitter at /dev/lirc1 (Port 1, the default, as FILE has no "
       "Port value and no RedRat3Name in [General]): "},
      {"[General]\nRedRat3Nmae=lirc7\nSignalDatabase=/db\nDeviceName=box\n",
       "in [General], though it has the RedRat3 family's SignalDatabase or "
       "DeviceName: is RedRat3Name spelt so?): "},
      {"[General]\nPort=2s\n",
       "no IR transmitter at /dev/lirc2 (Port=2s in [General] of FILE): "},
      {"[General]\nRedRat3Name=lirc7\nSignalDatabase=/db\nDeviceName=box\n",
       std::string(kFamily3) + "no IR transmitter at /dev/lirc7 "
           "(RedRat3Name=lirc7 in [General] of FILE): plug it in"},
      {"[General]\nRedRat3Name=box\nSignalDatabase=/db\nDeviceName=box\n",
       "no RedRat3 called \"box\": name a LIRC device (lirc0 or /dev/lirc0)"},
      {"[General]\nRedRat3Name=box\nSignalDatabase=/db\nDeviceName=box\n",
       "(RedRat3Name=box in [General] of FILE)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.value_or("(no settings file)"));
    TempFolder folder;
    const std::string program = LayOutProgram(folder.Path());
    const std::string file = fs::canonical(folder / "bin").string() +
                             "/zapline.ini";
    if (c.settings) WriteFile(file, *c.settings);
    std::string expected = c.expected;
    const size_t at = expected.find("FILE");
    if (at != std::string::npos) expected.replace(at, 4, file);
    ExpectOneMessageHolding(program, folder / "errors.txt", expected);
  }
}

// The name the program was started by chooses the file, so a link called
// box2 names box2.ini, not the zapline.ini beside it.
TEST(DeviceChoice, ALinkNamesItsOwnSettingsFile) {
  if (AnyDevice({"/dev/lirc1"})) GTEST_SKIP() << "/dev/lirc1 is there";
  TempFolder folder;
  LayOutProgram(folder.Path(), "[General]\nPort=3\n");
  fs::create_symlink("zapline", folder / "bin/box2");
  ExpectOneMessageHolding(
      folder / "bin/box2", folder / "errors.txt",
      "box2: RedRat2 COM Exception, Error:80070002, no IR transmitter at "
      "/dev/lirc1 (Port 1, the default, as there is no settings file " +
          fs::canonical(folder / "bin").string() + "/box2.ini): ");
}

// A file the user may not read is told from a missing one: both leave
// every setting at its default.
TEST(DeviceChoice, ASettingsFileThatCannotBeReadIsSaidSo) {
  if (AnyDevice({"/dev/lirc1"})) GTEST_SKIP() << "/dev/lirc1 is there";
  TempFolder folder;
  LayOutProgram(folder.Path(), "[General]\nRedRat3Name=lirc7\n",
                Runtime::kCopiedForAll);
  const std::string file = fs::canonical(folder / "bin").string() +
                           "/zapline.ini";
  CloseToTheCheck(file);
  fs::create_directories(folder / "out");
  chmod((folder / "out").c_str(), 0777);
  RunWithoutRootsRights(folder.Path(), [&] {
    ExpectOneMessageHolding(
        folder / "bin/zapline", folder / "out/errors",
        "no IR transmitter at /dev/lirc1 (Port 1, the default, as the "
        "settings file " + file + " cannot be read (Permission denied)): ");
  });
}

// Another host process, or a number its settings do not give, gets no
// note: it would explain a choice the settings did not make.
TEST(DeviceChoice, ANumberTheSettingsDoNotGiveGetsNoNote) {
  TempFolder folder;
  const std::string file = folder / "zapline.ini";
  EXPECT_EQ(component::PortChoice(4, file), "");  // no file: Port 1
  WriteFile(file, "[General]\nPort=3\n");
  EXPECT_EQ(component::PortChoice(4, file), "");
  EXPECT_EQ(component::PortChoice(1, file), "");
  EXPECT_EQ(component::PortChoice(3, file), "Port=3 in [General] of " + file);
  WriteFile(file, "[General]\nRedRat3Name=lirc2\n");
  EXPECT_EQ(component::RedRat3NameChoice("lirc3", file), "");
}

}  // namespace
}  // namespace zapline::ir
