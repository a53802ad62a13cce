// The real program sending through Debian's real LIRC daemon, started by
// each test in a folder of its own with the file driver: a whole run sends
// what irsend SEND_ONCE sends for the same buttons, on the socket and over
// the network, with the pauses between; and each way a run meets trouble
// (a typing error, settings that cannot work together, a daemon that is
// not there, ends, stops answering, or refuses this user) ends it with one
// message, before anything is sent when it can be known before.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "components/program_prefix.h"
#include "components/run_buttons.h"
#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"
#include "testing/lircd_daemon.h"
#include "testing/without_root.h"

namespace zapline::ir {
namespace {

using std::chrono::milliseconds;
using peers::LircdDaemon;

const char kMceusb[] = "/usr/share/lirc/remotes/mceusb/lircd.conf.mceusb";
// Its second remote: min_repeat 1 and a toggle bit mask.
const char kRemote[] = "mceusb_hauppauge";

#define EXPECT_HAS(text, part) \
  EXPECT_PRED_FORMAT2(::testing::IsSubstring, part, text)

std::string Settings(const std::string& name, const std::string& database,
                     const std::string& device = kRemote) {
  return "[General]\nRedRat3Name=" + name + "\nSignalDatabase=" + database +
         "\nDeviceName=" + device + "\n";
}

// The program laid out in a folder of its own with `settings`.
struct Program {
  explicit Program(const std::string& settings) {
    LayOutProgram(folder.Path(), settings);
  }
  ProgramRun Run(const std::string& buttons) const {
    return RunProgram({folder / "bin/zapline", buttons}, folder / "errors");
  }
  TempFolder folder;
};

// The one line of a failed run: status 1 and the RedRat3 family's prefix
// with `hresult`.
void ExpectOneMessage(const ProgramRun& run, const std::string& hresult) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors.rfind("zapline: RedRat3 COM Exception, Error:" +
                                 hresult + ", ",
                             0),
            0u)
      << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1)
      << run.errors;
}

TEST(LircdDaemonProgram, ARunSendsWhatIrsendSendsWithThePausesBetween) {
  ASSERT_TRUE(peers::LircdInstalled()) << "tools/setup-debian installs lirc";
  const struct {
    const char* name;
    bool network;
    bool environment;  // RedRat3Name=lircd, the socket from LIRC_SOCKET_PATH
  } cases[] = {
      {"lircd:/path/to/socket", false, false},
      {"lircd:HOST:PORT", true, false},
      {"lircd with LIRC_SOCKET_PATH", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder, theirs;
    LircdDaemon::Options options;
    options.listen = c.network;
    LircdDaemon ours_lircd(folder.Path(), kMceusb, options);
    LircdDaemon their_lircd(theirs.Path(), kMceusb);
    ASSERT_TRUE(ours_lircd.Running() && their_lircd.Running());
    std::string name = "lircd:" + ours_lircd.Socket();
    if (c.network)
      name = "lircd:127.0.0.1:" + std::to_string(ours_lircd.Port());
    if (c.environment) {
      name = "lircd";
      setenv("LIRC_SOCKET_PATH", ours_lircd.Socket().c_str(), 1);
    }
    // The database names the same daemon, or leaves it to the device.
    Program program(Settings(name, c.network ? name : "lircd"));
    const ProgramRun run =
        program.Run("Power, DELAY,DELAY,DELAY ,Power,Play,DELAY,Ok");
    unsetenv("LIRC_SOCKET_PATH");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    ASSERT_EQ(their_lircd.Irsend(kRemote, {"Power", "Power", "Play", "Ok"}),
              0);
    const std::vector<uint32_t> sent = ours_lircd.Sent();
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(sent, their_lircd.Sent());

    const std::vector<LircdDaemon::Command> commands = ours_lircd.Commands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].text, "SEND_ONCE mceusb_hauppauge Power");
    EXPECT_EQ(commands[2].text, "SEND_ONCE mceusb_hauppauge Play");
    // Three pauses of 100 ms, then one, each after lircd's answer.
    EXPECT_GE(commands[1].micros - commands[0].micros, 300000);
    EXPECT_GE(commands[3].micros - commands[2].micros, 100000);
  }
}

TEST(LircdDaemonProgram, TheExampleSettingsSendThroughLircd) {
  ASSERT_TRUE(peers::LircdInstalled());
  TempFolder folder;
  LircdDaemon lircd(folder.Path(), kMceusb);
  ASSERT_TRUE(lircd.Running());
  Program program(WithRedRat3Name(
      ReadFile(ZAPLINE_SOURCE_DIR "/examples/linux/zapline-lircd.ini"),
      "lircd:" + lircd.Socket()));
  const ProgramRun run = program.Run("KEY_1,KEY_0,DELAY,KEY_OK");
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<LircdDaemon::Command> commands = lircd.Commands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[2].text, "SEND_ONCE mceusb KEY_OK");
}

// Errors of the settings and the list found before the first press.
TEST(LircdDaemonProgram, WhatCannotWorkIsRefusedBeforeAnythingIsSent) {
  ASSERT_TRUE(peers::LircdInstalled());
  TempFolder folder;
  LircdDaemon lircd(folder.Path(), kMceusb);
  ASSERT_TRUE(lircd.Running());
  const std::string daemon = "lircd:" + lircd.Socket();
  const std::string at = "lircd at " + lircd.Socket();
  const struct {
    const char* name;
    std::string settings;
    const char* buttons;
    std::string message;  // after the prefix
  } cases[] = {
      {"a typing error in the last button",
       Settings(daemon, "lircd"), "Power,DELAY,Ok,Powr",
       "remote \"mceusb_hauppauge\" of " + at +
           " has no button \"Powr\": it has "},
      {"a remote lircd does not have", Settings(daemon, "lircd", "tv"),
       "Power",
       at + " has no remote \"tv\" (DeviceName): it has mceusb, "
            "mceusb_hauppauge, vista_mce; nothing was sent"},
      {"a button of two words", Settings(daemon, "lircd"), "Power,CH UP",
       "button \"CH UP\" cannot be sent through lircd: its button names "
       "are words without blanks or control characters; nothing was sent"},
      {"an empty button", Settings(daemon, "lircd"), "Power,,Ok",
       "an empty button (two commas in a row?) cannot be sent through "
       "lircd"},
      {"a file database for lircd", Settings(daemon, kMceusb), "Power",
       at + " sends only the remotes it has loaded itself, not those of the "
            "signal database " + kMceusb +
           ": set SignalDatabase=lircd (and give lircd the remote file: put "
           "it into /etc/lirc/lircd.conf.d/ and run \"systemctl restart "
           "lircd\")"},
      {"the database of another daemon",
       Settings(daemon, "lircd:/run/other/lircd"), "Power",
       "SignalDatabase=lircd:/run/other/lircd names the remotes of lircd at "
       "/run/other/lircd, but RedRat3Name sends through " + at +
           ", which sends only its own: set SignalDatabase=lircd"},
      {"lircd's remotes into a capture",
       Settings(folder / "capture.txt", "lircd"), "Power",
       "SignalDatabase=lircd names the remotes the LIRC daemon has loaded, "
       "which only lircd can send, not " + folder / "capture.txt" +
           ": set RedRat3Name=lircd (or lircd:/path/to/socket, "
           "lircd:HOST:PORT) to send through lircd, or set SignalDatabase to "
           "a remote file (such as a lircd.conf) to send through " +
           folder / "capture.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(c.settings);
    const ProgramRun run = program.Run(c.buttons);
    ExpectOneMessage(run, "80070057");
    EXPECT_HAS(run.errors, c.message);
  }
  EXPECT_EQ(lircd.Output(), "");
  EXPECT_TRUE(lircd.Commands().empty());
  EXPECT_EQ(ReadFile(folder / "capture.txt"), "");

  // lircd's remotes through a kernel device.
  zapline::peers::EmulatedDevice device;
  LayOutProgram(folder / "kernel", Settings(device.Path(), "lircd"));
  std::string output;
  EXPECT_EQ(device.Run({folder / "kernel/bin/zapline", "Power"}, &output), 1);
  EXPECT_HAS(output, "only lircd can send, not " + device.Path() +
                         ": set RedRat3Name=lircd");
  EXPECT_TRUE(device.Writes().empty());
}

TEST(LircdDaemonProgram, ADaemonThatIsNotThereIsExplained) {
  ASSERT_TRUE(peers::LircdInstalled());
  TempFolder folder;
  const struct {
    const char* name;
    std::string device;
    const char* hresult;
    std::string message;
  } cases[] = {
      {"no socket", "lircd:" + folder / "lircd.socket", "80070002",
       "lircd is not running: its socket " + folder / "lircd.socket" +
           " does not exist. Start it with \"systemctl start lircd\", or "
           "name the socket your lircd was started with "
           "(RedRat3Name=lircd:/path/to/socket)"},
      {"a port nobody listens on", "lircd:127.0.0.1:1", "800704c9",
       "lircd at 127.0.0.1:1 refuses connections: is lircd running there "
       "and listening on the network (lircd --listen, or listen = in "
       "/etc/lirc/lirc_options.conf), on port 1?"},
      {"a host that cannot be found", "lircd:no-such-host.invalid",
       "800704d0", "the host \"no-such-host.invalid\" cannot be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(Settings(c.device, "lircd"));
    const ProgramRun run = program.Run("Power");
    ExpectOneMessage(run, c.hresult);
    EXPECT_HAS(run.errors, c.message);
  }
}

// Killed after the first press, during the pauses before the second.
TEST(LircdDaemonProgram, ADaemonThatEndsMidRunEndsItSayingWhatWasSent) {
  ASSERT_TRUE(peers::LircdInstalled());
  TempFolder folder;
  LircdDaemon lircd(folder.Path(), kMceusb);
  ASSERT_TRUE(lircd.Running());
  Program program(Settings("lircd:" + lircd.Socket(), "lircd"));
  std::atomic<bool> killed{false};
  std::thread killer([&] {
    for (int i = 0; i < 1000 && lircd.Commands().empty(); ++i) usleep(5000);
    // Its answer is out within 150 ms; the pauses last 1.5 s.
    usleep(500000);
    lircd.Kill();
    killed = true;
  });
  std::string list = "Power";
  for (int i = 0; i < 15; ++i) list += ",DELAY";
  const ProgramRun run = program.Run(list + ",Ok,Power");
  killer.join();
  ASSERT_TRUE(killed);
  ExpectOneMessage(run, "80070040");
  EXPECT_HAS(run.errors, "lircd at " + lircd.Socket() +
                             " closed the connection before");
  EXPECT_HAS(run.errors, "; sent before: Power (1 button)\n");
}

// Stopped (SIGSTOP): its socket takes the connection, and nothing answers.
TEST(LircdDaemonProgram, ADaemonThatDoesNotAnswerEndsTheRunInBoundedTime) {
  ASSERT_TRUE(peers::LircdInstalled());
  TempFolder folder;
  LircdDaemon lircd(folder.Path(), kMceusb);
  ASSERT_TRUE(lircd.Running());
  Program program(Settings("lircd:" + lircd.Socket(), "lircd"));
  lircd.Signal(SIGSTOP);
  const ProgramRun run = program.Run("Power,Ok");
  lircd.Signal(SIGCONT);
  ExpectOneMessage(run, "800705b4");
  EXPECT_HAS(run.errors, "lircd at " + lircd.Socket() +
                             " did not answer \"LIST\" within 5 s: it may "
                             "hang (or be stopped); restart it with "
                             "\"systemctl restart lircd\"; nothing was sent");
  EXPECT_GE(run.took, milliseconds(4900));
  EXPECT_LT(run.took, milliseconds(15000));
  EXPECT_TRUE(lircd.Commands().empty());
}

TEST(LircdDaemonProgram, ASocketThisUserMayNotUseIsExplained) {
  ASSERT_TRUE(peers::LircdInstalled());
  TempFolder folder;
  LircdDaemon lircd(folder.Path(), kMceusb);
  ASSERT_TRUE(lircd.Running());
  const std::string mode = CloseToTheCheck(lircd.Socket());
  // The run may be another user's, who may not reach the build tree.
  LayOutProgram(folder.Path(), Settings("lircd:" + lircd.Socket(), "lircd"),
                Runtime::kCopiedForAll);
  // Where the run as another user may write its message.
  const std::string errors = folder / "out/errors";
  std::filesystem::create_directories(folder / "out");
  chmod((folder / "out").c_str(), 0777);
  RunWithoutRootsRights(folder.Path(), [&] {
    const ProgramRun run =
        RunProgram({folder / "bin/zapline", "Power"}, errors);
    ExpectOneMessage(run, "80070005");
    EXPECT_HAS(run.errors, "no permission to use lircd's socket " +
                               lircd.Socket() + " (owner ");
    EXPECT_HAS(run.errors, "mode " + mode +
                               "): add the user who runs Zapline to group ");
  });
}

// The run's list as the device reads it from the command line, token by
// token as the program walks it.
TEST(RunButtons, AreTheTokensTheProgramPresses) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> buttons;
  } cases[] = {
      {{"1,0,1,DELAY,2"}, {"1", "0", "1", "2"}},
      {{" KEY_1 , DELAY ,delay,"}, {"KEY_1", "delay"}},
      {{",1,,2, "}, {"", "1", "", "2", ""}},
      {{"-x", "/y", "", "A,B", "C"}, {"A", "B"}},
      {{"CH UP"}, {"CH UP"}},
      {{"DELAY,DELAY"}, {}},
      {{"-only-switches"}, {}},
      {{}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(component::RunButtons(c.arguments), c.buttons);
}

}  // namespace
}  // namespace zapline::ir
