// The real program against a LIRC daemon that answers as a broken or
// hostile one would, and settings and buttons that carry the same kind of
// text: each run ends with status 1 and one line on standard error that
// holds no control character, within the bound on the wait it was in and
// small memory, and sends nothing after what failed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/test_files.h"
#include "testing/fake_lircd.h"

namespace zapline::ir {
namespace {

using std::chrono::milliseconds;
using peers::FakeLircd;

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer's shadow memory and quarantine add to what a run takes.
constexpr long kSanitizedMemoryFactor = 2;
#else
constexpr long kSanitizedMemoryFactor = 1;
#endif

#define EXPECT_HAS(text, part) \
  EXPECT_PRED_FORMAT2(::testing::IsSubstring, part, text)

// What a sound lircd with the remote "box" (buttons A and B) answers.
void Sound(FakeLircd& lircd, const std::string& command) {
  if (command == "LIST")
    lircd.Send(FakeLircd::Packet(command, true, {"box"}));
  else if (command == "LIST box")
    lircd.Send(FakeLircd::Packet(command, true,
                                 {"0000000000000001 A", "0000000000000002 B"}));
  else
    lircd.Send(
        FakeLircd::Packet(command, command.rfind("SEND_ONCE box ", 0) == 0));
}

// Sends `bytes` again and again until the client has gone.
void Flood(FakeLircd& lircd, const std::string& bytes) {
  while (lircd.Send(bytes)) usleep(1000);
}

TEST(LircdHostileProgram, EachEndsTheRunWithOneEscapedLineInBoundedTime) {
  using namespace std::string_literals;
  const std::string nul_text = "\x1b]0;owned\x07\x1b[2J bad\0 after the NUL"s;
  std::vector<std::string> many = {"\x1b[31mred"};
  for (int i = 0; i < 500; ++i) many.push_back(std::string(1000, 'n'));
  const struct {
    const char* name;
    const char* buttons;
    std::string on;  // the command it answers badly
    std::function<void(FakeLircd&, const std::string&)> answer;
    std::vector<std::string> message;   // parts of the line
    std::vector<std::string> commands;  // all it was sent
    bool waits;                         // sits out the reply wait
    std::string device = "box";
    std::string redrat3_name = "";  // the fake's socket
    long peak_kib = 64 * 1024;      // the most memory the run may take
  } cases[] = {
      // Below the bound on bytes in 5 s; faster, it meets that bound.
      {"a flood of empty lines past the deadline",
       "A,B",
       "LIST",
       [](FakeLircd& l, const std::string&) {
         Flood(l, std::string(32, '\n'));
       },
       {"did not answer \"LIST\" within 5 s", "; nothing was sent"},
       {"LIST"},
       true},
      {"SIGHUP packets without end",
       "A,B,A",
       "SEND_ONCE box B",
       [](FakeLircd& l, const std::string&) {
         Flood(l, "BEGIN\nSIGHUP\nEND\n");
       },
       {"did not answer \"SEND_ONCE box B\" within 5 s",
        "; \"B\" may have been sent (lircd had taken its SEND_ONCE); sent "
        "before: A (1 button)"},
       {"LIST", "LIST box", "SEND_ONCE box A", "SEND_ONCE box B"},
       true},
      {"a reply trickling in",
       "A",
       "LIST box",
       [](FakeLircd& l, const std::string& c) {
         l.Send("BEGIN\n" + c + "\nSUCCESS\nDATA\n2\n0000");
         while (l.Send("0")) usleep(100000);
       },
       {"did not answer \"LIST box\" within 5 s"},
       {"LIST", "LIST box"},
       true},
      // Bounded in bytes, the reply is bounded in memory too, however
      // many lines it is cut into.
      {"a LIST of 1 MiB of empty lines",
       "A",
       "LIST",
       [](FakeLircd& l, const std::string& c) {
         const size_t lines = (size_t{1} << 20) - 64;
         l.Send("BEGIN\n" + c + "\nSUCCESS\nDATA\n" + std::to_string(lines) +
                "\n" + std::string(lines, '\n') + "END\n");
       },
       {"has no remote \"box\" (DeviceName): it has , , ",
        ", ... (1048492 more); nothing was sent"},
       {"LIST"},
       false,
       "box",
       "",
       32 * 1024 * kSanitizedMemoryFactor},
      // lircd hangs up before the command is written: it cannot have
      // taken it, so nothing may have been sent.
      {"a daemon that no longer reads",
       "A,B",
       "LIST box",
       [](FakeLircd& l, const std::string& c) {
         l.StopReading();
         Sound(l, c);
       },
       {"closed the connection before \"SEND_ONCE box A\" (did it stop?); "
        "nothing was sent"},
       {"LIST", "LIST box"},
       false},
      {"escapes and a NUL in an ERROR",
       "A,B",
       "SEND_ONCE box A",
       [&](FakeLircd& l, const std::string& c) {
         l.Send(FakeLircd::Packet(c, false, {nul_text}));
       },
       {"refused \"SEND_ONCE box A\", saying: \\x1b]0;owned\\x07\\x1b[2J "
        "bad\\x00 after the NUL; nothing was sent"},
       {"LIST", "LIST box", "SEND_ONCE box A"},
       false},
      {"a reply beyond the size bound",
       "A",
       "LIST box",
       [](FakeLircd& l, const std::string& c) {
         l.Send("BEGIN\n" + c + "\nSUCCESS\nDATA\n100000\n");
         Flood(l, "0000000000000001 " + std::string(60000, 'A') + "\n");
       },
       {"sent more than 1048576 bytes without ending its answer to \"LIST "
        "box\""},
       {"LIST", "LIST box"},
       false},
      {"escapes among many long names",
       "A",
       "LIST",
       [&](FakeLircd& l, const std::string& c) {
         l.Send(FakeLircd::Packet(c, true, many));
       },
       {"has no remote \"box\" (DeviceName): it has \\x1b[31mred, " +
            std::string(200, 'n') + "... (800 more bytes), ",
        ", ... (481 more); nothing was sent"},
       {"LIST"},
       false},
      {"a button lircd cannot name",
       "A,code_too_long",
       "LIST box",
       [](FakeLircd& l, const std::string& c) {
         l.Send(FakeLircd::Packet(c, true,
                                  {"0000000000000001 A", "code_too_long"}));
       },
       {"has no button \"code_too_long\": it has A; nothing was sent"},
       {"LIST", "LIST box"},
       false},
      {"a garbled answer to a press",
       "A,B",
       "SEND_ONCE box A",
       [](FakeLircd& l, const std::string& c) {
         l.Send("BEGIN\n" + c + "\nWHAT\nEND\n");
       },
       {"with the line \"WHAT\"",
        "; \"A\" may have been sent (lircd had taken its SEND_ONCE), nothing "
        "before it"},
       {"LIST", "LIST box", "SEND_ONCE box A"},
       false},
      {"an escape in a button",
       "A,B\x1b]0;x\x07",
       "",
       nullptr,
       {"button \"B\\x1b]0;x\\x07\" cannot be sent through lircd"},
       {"LIST", "LIST box"},
       false},
      {"an escape in DeviceName",
       "A",
       "",
       nullptr,
       {"DeviceName \"b\\x1bx\" cannot name a remote"},
       {},
       false,
       "b\x1bx"},
      {"a socket path of 100 KB",
       "A",
       "",
       nullptr,
       {"the socket path /" + std::string(199, 's') +
        "... (99801 more bytes) is longer than"},
       {},
       false,
       "box",
       "lircd:/" + std::string(100000, 's')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string socket = folder / "lircd.socket";
    FakeLircd lircd(socket, [&](FakeLircd& l, const std::string& command) {
      if (command == c.on)
        c.answer(l, command);
      else
        Sound(l, command);
    });
    LayOutProgram(
        folder.Path(),
        "[General]\nRedRat3Name=" +
            (c.redrat3_name.empty() ? "lircd:" + socket : c.redrat3_name) +
            "\nSignalDatabase=lircd\nDeviceName=" + c.device + "\n");
    const ProgramRun run =
        RunProgram({folder / "bin/zapline", c.buttons}, folder / "errors");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.rfind("zapline: RedRat3 COM Exception, Error:", 0), 0u)
        << run.errors;
    for (const std::string& part : c.message) EXPECT_HAS(run.errors, part);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors.back(), '\n');
    EXPECT_TRUE(std::none_of(run.errors.begin(), run.errors.end() - 1,
                             [](char each) {
                               const auto byte =
                                   static_cast<unsigned char>(each);
                               return byte < 0x20 || byte == 0x7f;
                             }))
        << run.errors;
    EXPECT_LT(run.errors.size(), 8000u);
    // The reply wait is 5 s; the margin is for a busy machine.
    if (c.waits) {
      EXPECT_GE(run.took, milliseconds(4900));
    }
    EXPECT_LT(run.took, milliseconds(15000));
    EXPECT_LT(run.peak_kib, c.peak_kib);
    EXPECT_EQ(lircd.Commands(), c.commands);
  }
}

// The Unicode controls that reorder or break a line, in a remote's name, a
// button's and what lircd said, reach standard error only escaped: an
// unclosed U+202E would show the rest of the line reversed.
TEST(LircdHostileProgram, NoControlOfDirectionOrLineReachesStandardError) {
  const std::string rlo = "\xe2\x80\xae", lri = "\xe2\x81\xa6",
                    rlm = "\xe2\x80\x8f", line = "\xe2\x80\xa8",
                    paragraph = "\xe2\x80\xa9", alm = "\xd8\x9c";
  const struct {
    const char* name;
    const char* buttons;
    std::string device;
    std::vector<std::string> remotes;  // LIST's answer
    std::vector<std::string> box;      // LIST box's answer
    std::string error;                 // SEND_ONCE's ERROR, if any
    std::string message;               // a part of the line
  } cases[] = {
      {"remotes", "A", "b" + rlo + "x", {"box", "tv" + lri + rlm}, {}, "",
       "has no remote \"b\\xe2\\x80\\xaex\" (DeviceName): it has box, "
       "tv\\xe2\\x81\\xa6\\xe2\\x80\\x8f; nothing was sent"},
      {"buttons", "C", "box", {"box"},
       {"0000000000000001 A" + line, "0000000000000002 B" + alm}, "",
       "it has A\\xe2\\x80\\xa8, B\\xd8\\x9c"},
      {"an ERROR", "A", "box", {"box"}, {"0000000000000001 A"},
       "no " + rlo + "such" + paragraph + " thing",
       "saying: no \\xe2\\x80\\xaesuch\\xe2\\x80\\xa9 thing; nothing was "
       "sent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string socket = folder / "lircd.socket";
    FakeLircd lircd(socket, [&](FakeLircd& l, const std::string& command) {
      if (command == "LIST")
        l.Send(FakeLircd::Packet(command, true, c.remotes));
      else if (command == "LIST box")
        l.Send(FakeLircd::Packet(command, true, c.box));
      else
        l.Send(FakeLircd::Packet(command, false, {c.error}));
    });
    LayOutProgram(folder.Path(), "[General]\nRedRat3Name=lircd:" + socket +
                                     "\nSignalDatabase=lircd\nDeviceName=" +
                                     c.device + "\n");
    const ProgramRun run =
        RunProgram({folder / "bin/zapline", c.buttons}, folder / "errors");
    EXPECT_EQ(run.status, 1);
    EXPECT_HAS(run.errors, c.message);
    for (const std::string& raw : {rlo, lri, rlm, line, paragraph, alm})
      EXPECT_EQ(run.errors.find(raw), std::string::npos) << run.errors;
  }
}

// SignalDatabase may spell RedRat3Name's daemon otherwise: the run sends.
TEST(LircdHostileProgram, ADaemonSpelledOtherwiseInSignalDatabaseIsTheSame) {
  TempFolder folder;
  const std::string socket = folder / "lircd.socket";
  FakeLircd lircd(socket, Sound);
  LayOutProgram(folder.Path(), "[General]\nRedRat3Name=lircd:" + socket +
                                   "\nSignalDatabase=lircd:" + folder.Path() +
                                   "//./lircd.socket\nDeviceName=box\n");
  const ProgramRun run =
      RunProgram({folder / "bin/zapline", "A,B"}, folder / "errors");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(lircd.Commands(),
            (std::vector<std::string>{"LIST", "LIST box", "SEND_ONCE box A",
                                      "SEND_ONCE box B"}));
}

}  // namespace
}  // namespace zapline::ir
