// Zapline's encoding of LIRC remote files against LIRC's own: irsimsend
// (Debian's lirc package) writes what the LIRC daemon would send for every
// button of a file into simsend.out, one "pulse N" or "space N" a line,
// each send followed by its gap. Both must give the same number of values,
// each within 3 % or 20 us.
//
// The final gap: irsimsend prints a send's last data space only as the gap
// that replaces it ("space GAP", or GAP minus the frame's length with
// CONST_LENGTH), and so does Zapline, whose press ends on that same gap.
// The values are therefore compared one for one, the gaps included.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ir/databases/lircd_conf.h"
#include "ir/databases/lircd_encoder.h"
#include "ir/test_files.h"
#include "testing/lircd_daemon.h"
#include "testing/peer_tolerance.h"

namespace zapline::ir::databases {
namespace {

const char kRemotes[] = "/usr/share/lirc/remotes";

// Both tests need LIRC's own tools and files: they are part of the set-up.
void ExpectLircInstalled() {
  ASSERT_EQ(std::system("command -v irsimsend >/dev/null"), 0)
      << "irsimsend is missing: tools/setup-debian installs it (Debian's "
         "lirc package)";
  ASSERT_TRUE(std::filesystem::is_directory(kRemotes))
      << kRemotes << " is missing: tools/setup-debian installs it (Debian's "
      << "lirc-compat-remotes package)";
}

struct Output {
  std::vector<uint32_t> durations;  // pulse, space, ... as written
  bool mislabelled = false;         // two pulses or spaces in a row
  size_t code_lines = 0;            // "code N": a remote without timings
};

// Runs irsimsend -c COUNT on `file` in `folder`; what it wrote.
Output Simulate(const TempFolder& folder, const std::string& file, int count) {
  const std::string out = folder / "simsend.out";
  std::filesystem::remove(out);
  const std::string command = "cd '" + folder.Path() + "' && irsimsend -c " +
                              std::to_string(count) + " '" + file +
                              "' >/dev/null 2>&1";
  // irsimsend ends itself with SIGUSR1 (status 138) after printing the
  // code of a timing-less remote whose bit 27 is set.
  const int status = std::system(command.c_str());
  EXPECT_TRUE(status == 0 || WEXITSTATUS(status) == 138) << command;
  Output output;
  std::istringstream lines(ReadFile(out));
  std::string kind;
  uint64_t value;
  while (lines >> kind >> value) {
    if (kind == "code") {
      ++output.code_lines;
      continue;
    }
    const bool pulse_due = output.durations.size() % 2 == 0;
    if ((kind == "pulse") != pulse_due) output.mislabelled = true;
    output.durations.push_back(static_cast<uint32_t>(value));
  }
  return output;
}

// What irsimsend -c COUNT sends for every button of `remote`, in order,
// each button a press of its own.
std::vector<uint32_t> Expected(const LircRemote& remote, int count) {
  std::vector<uint32_t> all;
  uint64_t toggle = LircInitialToggle(remote);
  for (const LircButton& button : remote.buttons) {
    toggle = LircNextToggle(remote, toggle);
    const IrSignal signal =
        EncodeLirc(remote, button,
                   LircSimulatorSends(remote, button, count, toggle), toggle,
                   "test");
    all.insert(all.end(), signal.durations.begin(), signal.durations.end());
  }
  return all;
}

bool LevelBits(const LircRemote& remote) {
  return remote.one.pulse == 0 || remote.one.space == 0 ||
         remote.zero.pulse == 0 || remote.zero.space == 0;
}

std::string Lines(const std::string& text, int first, int last) {
  std::istringstream in(text);
  std::string line, result;
  for (int number = 1; std::getline(in, line); ++number)
    if (number >= first && number <= last) result += line + "\n";
  return result;
}

std::string FlagNames(uint32_t flags) {
  static const std::pair<uint32_t, const char*> kNames[] = {
      {kLircRc5, "RC5"},           {kLircRc6, "RC6"},
      {kLircRcmm, "RCMM"},         {kLircSpaceEnc, "SPACE_ENC"},
      {kLircXmp, "XMP"},           {kLircReverse, "REVERSE"},
      {kLircConstLength, "CONST_LENGTH"},
  };
  std::string names;
  for (const auto& [flag, name] : kNames)
    if (flags & flag) names += std::string(names.empty() ? "" : "|") + name;
  return names.empty() ? "(none)" : names;
}

// Every remote Debian ships, each alone in a file (irsimsend sends only the
// first remote of a file with -k, and orders them by their bits), every
// button, once and with a repeat. Remotes LIRC cannot send as pulses
// (timing-less ones, printed as "code N") must be refused by Zapline too.
TEST(LircPeer, EveryShippedRemoteEncodesAsIrsimsendSendsIt) {
  ASSERT_NO_FATAL_FAILURE(ExpectLircInstalled());
  TempFolder folder;
  std::set<std::string> flags_seen;
  size_t compared = 0, refused = 0, levels = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(kRemotes)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string text = ReadFile(path);
    if (!IsLircRemoteFile(text)) continue;
    SCOPED_TRACE(path);
    std::vector<LircRemote> remotes;
    ASSERT_NO_THROW(remotes = ParseLircRemotes(text, path));
    for (const LircRemote& remote : remotes) {
      SCOPED_TRACE(remote.name);
      const std::string alone = folder / "remote.conf";
      WriteFile(alone, Lines(text, remote.line, remote.end_line));
      bool sendable = true;
      std::string refusal;
      try {
        CheckLircSendable(remote, path);
      } catch (const DatabaseError& error) {
        sendable = false;
        refusal = error.what();
      }
      for (int count : {1, 2}) {
        SCOPED_TRACE("-c " + std::to_string(count));
        const Output theirs = Simulate(folder, alone, count);
        if (!sendable) {
          EXPECT_TRUE(theirs.durations.empty()) << refusal;
          continue;
        }
        EXPECT_EQ(theirs.code_lines, 0u);
        const std::vector<uint32_t> ours = Expected(remote, count);
        if (LevelBits(remote)) {
          // LIRC writes a bit of "one 0 833" or "zero 833 0" as a value of
          // its own, so two pulses that follow each other come out as a
          // pulse and a space; Zapline joins them into one pulse, as the
          // remote sends them. No one-for-one comparison then.
          ++levels;
          continue;
        }
        EXPECT_FALSE(theirs.mislabelled);
        peers::ExpectNearPeer(ours, theirs.durations, "irsimsend's");
      }
      if (sendable && !LevelBits(remote)) {
        ++compared;
        flags_seen.insert(FlagNames(remote.flags));
      } else if (!sendable) {
        ++refused;
      }
    }
  }
  // The sample holds every family the shipped files use with buttons (their
  // RCMM and XMP remotes are templates without any: the next test has
  // those).
  for (const char* flags :
       {"RC5|CONST_LENGTH", "RC6|CONST_LENGTH", "RC6", "SPACE_ENC",
        "SPACE_ENC|CONST_LENGTH", "SPACE_ENC|REVERSE", "RC5", "(none)"})
    EXPECT_EQ(flags_seen.count(flags), 1u) << flags;
  std::cout << "[ compared " << compared << " remotes with timings, "
            << refused << " without; " << levels / 2
            << " of them not compared: bits as plain levels ]\n";
}

// Flags and fields no shipped remote uses, each in a small remote of its
// own, sent three times (a press and two repeats).
TEST(LircPeer, FeaturesTheShippedRemotesLackEncodeAsIrsimsendSendsThem) {
  ASSERT_NO_FATAL_FAILURE(ExpectLircInstalled());
  const std::string codes =
      "  begin codes\n    A 0x0A\n    B 0xC5\n    A2 0x3A\n  end codes\n";
  const struct {
    const char* name;
    std::string remote;
  } cases[] = {
      {"XMP, a button of several codes",
       "flags XMP\nbits 16\none 210 136\nzero 210 760\npre_data_bits 16\n"
       "pre_data 0x1234\ngap 80000\n  begin codes\n    A 0x0A10 0x0A80\n"
       "    B 0x5511\n  end codes\n"},
      {"SPACE_FIRST, a foot, a two-value gap",
       "flags SPACE_FIRST\nbits 8\none 500 1500\nzero 500 500\n"
       "foot 700 2000\ngap 90000 40000\n" + codes},
      {"NO_HEAD_REP and NO_FOOT_REP repeat the frame without them",
       "flags SPACE_ENC|NO_HEAD_REP|NO_FOOT_REP\nbits 8\nheader 9000 4500\n"
       "one 560 1690\nzero 560 560\nfoot 600 3000\nptrail 560\ngap 100000\n" +
           codes},
      {"CONST_LENGTH with NO_HEAD_REP leaves the header out of the length",
       "flags SPACE_ENC|CONST_LENGTH|NO_HEAD_REP\nbits 8\nheader 9000 4500\n"
       "one 560 1690\nzero 560 560\nptrail 560\ngap 100000\n" + codes},
      {"REPEAT_HEADER, repeat and repeat_gap even with CONST_LENGTH",
       "flags SPACE_ENC|CONST_LENGTH|REPEAT_HEADER\nbits 8\n"
       "header 9000 4500\none 560 1690\nzero 560 560\nptrail 560\n"
       "repeat 9000 2250\nrepeat_gap 50000\nplead 300\ngap 108000\n" + codes},
      {"pre and post pulses, post_data, REVERSE",
       "flags SPACE_ENC|REVERSE\nbits 8\none 400 1200\nzero 400 400\n"
       "pre_data_bits 4\npre_data 0x3\npre 800 800\npost_data_bits 6\n"
       "post_data 0x11\npost 900 900\nptrail 400\ngap 60000\n" + codes},
      {"repeat_mask and toggle_mask",
       "flags SPACE_ENC\nbits 8\none 500 1500\nzero 500 500\nptrail 500\n"
       "repeat_mask 0x81\ntoggle_mask 0x0F00\npre_data_bits 4\n"
       "pre_data 0x9\ngap 80000\n" + codes},
      {"a multi-bit toggle_bit_mask",
       "flags SPACE_ENC\nbits 8\none 500 1500\nzero 500 500\nptrail 500\n"
       "toggle_bit_mask 0x0C\ngap 80000\n" + codes},
      {"RC6 with its toggle bit doubled and no rc6_mask given",
       "flags RC6|CONST_LENGTH\nbits 8\nheader 2667 889\none 444 444\n"
       "zero 444 444\npre_data_bits 5\npre_data 0x1C\ntoggle_bit 5\n"
       "gap 100000\n" + codes},
      {"RC6 doubles toggle_bit even when toggle_bit_mask names the toggle",
       "flags RC6|CONST_LENGTH\nbits 8\nheader 2667 889\none 444 444\n"
       "zero 444 444\npre_data_bits 5\npre_data 0x1C\ntoggle_bit 5\n"
       "toggle_bit_mask 0x8\ngap 100000\n" + codes},
      {"RC5 without plead, its first 1 bit's space dropped",
       "flags RC5\nbits 8\none 889 889\nzero 889 889\ngap 90000\n" + codes},
      {"buttons of several codes, sent in turn",
       "flags SPACE_ENC\nbits 8\none 500 1500\nzero 500 500\nptrail 500\n"
       "gap 70000\n  begin codes\n    A 0x01 0x02 0x03\n    B 0x04\n"
       "  end codes\n"},
      {"a short gap: the codes of a button in one write",
       "flags SPACE_ENC\nbits 8\none 500 1500\nzero 500 500\nptrail 500\n"
       "gap 5000\n  begin codes\n    A 0x01 0x02\n    B 0x04\n  end codes\n"},
      // Codes that begin with a 0: LIRC writes the leading space of a
      // biphase 1 in the middle of a write as a value of its own, so that
      // pulses and spaces change places for the rest of it; Zapline adds it
      // to the space before.
      {"a short CONST_LENGTH gap: a chain of biphase codes in one write",
       "flags RC5|CONST_LENGTH\nbits 8\none 300 300\nzero 300 300\n"
       "gap 9000\n  begin codes\n    A 0x41 0x02 0x63\n    B 0x04\n"
       "  end codes\n"},
      {"raw codes with CONST_LENGTH",
       "flags CONST_LENGTH\ngap 60000\n  begin raw_codes\n    name A\n"
       "      9000 4500 560 560\n      560\n    name B\n      300 400 500\n"
       "  end raw_codes\n"},
      {"RCMM",
       "flags RCMM\nbits 12\nheader 417 278\none 167 444\nzero 167 278\n"
       "two 167 611\nthree 167 778\nptrail 167\ngap 30000\n" + codes},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text =
        "begin remote\n  name test\n" + c.remote + "end remote\n";
    const std::string file = folder / "remote.conf";
    WriteFile(file, text);
    const std::vector<LircRemote> remotes = ParseLircRemotes(text, file);
    ASSERT_EQ(remotes.size(), 1u);
    ASSERT_NO_THROW(CheckLircSendable(remotes[0], file));
    for (int count : {1, 3}) {
      SCOPED_TRACE("-c " + std::to_string(count));
      const Output theirs = Simulate(folder, file, count);
      EXPECT_FALSE(theirs.mislabelled);
      peers::ExpectNearPeer(Expected(remotes[0], count), theirs.durations,
                              "irsimsend's");
    }
  }
}

// Whole presses: min_repeat, buttons of several codes, the toggle from
// press to press, frames in one write, against lircd itself (irsimsend
// leaves min_repeat out).
TEST(LircPeer, PressesOfARunAreWhatLircdSends) {
  ASSERT_NO_FATAL_FAILURE(ExpectLircInstalled());
  const std::string bits =
      "flags SPACE_ENC\nbits 8\none 500 1500\nzero 500 500\nptrail 500\n";
  const struct {
    const char* name;
    // A file, a file's text (with "begin remote"), or the fields of
    // remote "test".
    std::string remote;
    std::string device;
    // "!NAME": a button both refuse (lircd sends nothing for it).
    std::vector<std::string> buttons;
  } cases[] = {
      // Lines outside the remote that lircd passes over (header comments
      // that lost their #), and a raw remote with a button Zapline refuses
      // (a recording glitch: a pulse shorter than a carrier cycle) whose
      // other buttons are sent.
      {"stray lines outside a raw remote with a button that cannot be sent",
       "s config file was automatically generated\n"
       "Art.Nr. 81095\n"
       "begin remote\n  name raw\n  flags RAW_CODES\n  gap 60000\n"
       "  begin raw_codes\n    name A\n      9000 4500 560 560\n      560\n"
       "    name glitch\n      9000 4500 8\n"
       "    name B\n      300 400 500 600 700\n  end raw_codes\nend remote\n"
       "(330 and 332 are probably the same)\n",
       "raw", {"A", "B", "A"}},
      {"a shipped remote with min_repeat and a toggle bit mask",
       std::string(kRemotes) + "/mceusb/lircd.conf.mceusb", "mceusb_hauppauge",
       {"Power", "Power", "Ok"}},
      {"a shipped RC-5 remote with toggle_bit",
       std::string(kRemotes) + "/streamzap/lircd.conf.streamzap",
       "Streamzap_PC_Remote", {"KEY_POWER", "KEY_POWER", "KEY_1"}},
      {"min_repeat with the repeat pulse and CONST_LENGTH",
       "flags SPACE_ENC|CONST_LENGTH\nbits 8\nheader 9000 4500\n"
       "one 560 1690\nzero 560 560\nptrail 560\nrepeat 9000 2250\n"
       "gap 108000\nmin_repeat 2\n  begin codes\n    A 0x0A\n  end codes\n",
       "test", {"A"}},
      {"buttons of several codes, min_repeat 0",
       bits + "gap 70000\n  begin codes\n    A 0x01 0x02 0x03\n"
              "    B 0x04\n  end codes\n",
       "test", {"A", "B"}},
      {"buttons of several codes, min_repeat 3",
       bits + "gap 70000\nmin_repeat 3\n  begin codes\n"
              "    A 0x01 0x02 0x03\n    B 0x04\n  end codes\n",
       "test", {"A", "B"}},
      {"a short gap: frames and repeats in one write",
       "flags SPACE_ENC\nbits 4\none 500 1500\nzero 500 500\ngap 5000\n"
       "min_repeat 2\n  begin codes\n    A 0x1 0x2\n    B 0x4\n"
       "  end codes\n",
       "test", {"A", "B"}},
      // The frame lasts 7200 us: a 15 ms gap leaves 7800, under 10 ms, so
      // the repeat follows in the same write after the frame's last space
      // and that silence; 17199 leaves 9999; 17200 leaves 10 ms, and the
      // repeat is a send of its own.
      {"CONST_LENGTH: a frame that leaves under 10 ms of a long gap",
       "flags CONST_LENGTH\nbits 4\nheader 2400 500\none 1300 500\n"
       "zero 700 500\ngap 15000\nmin_repeat 1\n  begin codes\n    A 0x0\n"
       "  end codes\n",
       "test", {"A", "A"}},
      {"CONST_LENGTH: a frame that leaves 9999 us",
       "flags CONST_LENGTH\nbits 4\nheader 2400 500\none 1300 500\n"
       "zero 700 500\ngap 17199\nmin_repeat 1\n  begin codes\n    A 0x0\n"
       "  end codes\n",
       "test", {"A"}},
      {"CONST_LENGTH: a frame that leaves 10 ms",
       "flags CONST_LENGTH\nbits 4\nheader 2400 500\none 1300 500\n"
       "zero 700 500\ngap 17200\nmin_repeat 1\n  begin codes\n    A 0x0\n"
       "  end codes\n",
       "test", {"A"}},
      // LONG lasts 32060 us, longer than the gap: lircd refuses it ("too
      // short gap") and sends the remote's other buttons.
      {"CONST_LENGTH: a button longer than the gap, the others sent",
       "flags SPACE_ENC|CONST_LENGTH\nbits 8\nheader 9000 4500\n"
       "one 560 1690\nzero 560 560\nptrail 560\ngap 30000\n"
       "  begin codes\n    SHORT 0x00\n    LONG 0xFF\n  end codes\n",
       "test", {"SHORT", "!LONG", "SHORT"}},
      // Each frame decides for itself: the frame leaves 2460 us and takes
      // the first repeat into its write, which leaves 21000 and ends it.
      {"CONST_LENGTH: repeats shorter than the frame",
       "flags SPACE_ENC|CONST_LENGTH\nbits 8\nheader 9000 4500\n"
       "one 560 1690\nzero 560 560\nrepeat 9000 2250\ngap 30000\n"
       "min_repeat 2\n  begin codes\n    A 0x0F\n  end codes\n",
       "test", {"A"}},
      // The frame leaves 50 ms; its repeats 5 ms, and go in one write.
      {"a short repeat_gap after a long gap",
       "flags SPACE_ENC\nbits 8\nheader 9000 4500\none 560 1690\n"
       "zero 560 560\nrepeat 9000 2250\ngap 50000\nrepeat_gap 5000\n"
       "min_repeat 3\n  begin codes\n    A 0x0F\n  end codes\n",
       "test", {"A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::string file = c.remote;
    if (c.remote[0] != '/') {
      file = folder / "remote.conf";
      WriteFile(file, c.remote.find("begin remote") != std::string::npos
                          ? c.remote
                          : "begin remote\n  name test\n" + c.remote +
                                "end remote\n");
    }
    LircdConf conf = LircdConf::Parse(ReadFile(file), file);
    if (c.device == "raw") {
      EXPECT_THROW(conf.Press(c.device, "glitch"), DatabaseError);
    }
    std::vector<uint32_t> ours;
    std::vector<size_t> press_ends;
    peers::LircdDaemon lircd(folder.Path(), file);
    ASSERT_TRUE(lircd.Running()) << "lircd did not start";
    for (const std::string& button : c.buttons) {
      if (button[0] == '!') {
        EXPECT_THROW(conf.Press(c.device, button.substr(1)), DatabaseError);
        lircd.Press(c.device, button.substr(1));
        continue;
      }
      const IrSignal press = conf.Press(c.device, button);
      ours.insert(ours.end(), press.durations.begin(), press.durations.end());
      press_ends.push_back(ours.size());
      lircd.Press(c.device, button);
    }
    // Each press ends on the remote's gap, as lircd ends it.
    const std::vector<uint32_t> theirs = lircd.Sent();
    peers::ExpectNearPeer(ours, theirs, "lircd's");
  }
}

}  // namespace
}  // namespace zapline::ir::databases
