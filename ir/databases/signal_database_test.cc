/*
 * Checks the signal database by reading small texts with Parse or Load and pressing signals with
 * Find, then comparing the carrier and durations, or the whole wording of the error. Since
 * messages are compared in full, rewording one in the database, the name hints or the definition
 * parser means changing it here too. Failures are recorded with EXPECT_EQ and ADD_FAILURE, which
 * do not stop a test, so the remaining cases still run.
 */
#include "ir/databases/signal_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir/test_files.h"

namespace zapline::ir::databases {
namespace {

const char kDatabase[] =
    "# The box under the television\n"
    "[SkyBox]\n"
    "1 = +9000 -4500 +560 -40000\n"
    "  0=0000 006D 0002 0000\n"
    "     0156 00AB\n"
    "\t0015 05E8\n"
    "; a comment between signals\n"
    "CH UP = carrier 36000 +889 -889\r\n"
    "\n"
    "[ Amp ]\n"
    "MENU = +100 -200\n";

TEST(SignalDatabase, ReadsDevicesSignalsAndContinuedDefinitions) {
  const SignalDatabase database = SignalDatabase::Parse(kDatabase, "/db.txt");
  EXPECT_EQ(database.DeviceNames(),
            (std::vector<std::string>{"SkyBox", "Amp"}));
  const SignalDatabase::Signal& one = database.Find("SkyBox", "1");
  // Raw timing that names no carrier gets 38000 Hz. The signs tell pulse from space and are not
  // kept: +9000 -4500 becomes 9000, 4500.
  EXPECT_EQ(one.signal, (IrSignal{38000, {9000, 4500, 560, 40000}}));
  EXPECT_EQ(one.line, 3);
  const SignalDatabase::Signal& zero = database.Find("SkyBox", "0");
  EXPECT_EQ(zero.definition,
            "0000 006D 0002 0000 0156 00AB 0015 05E8");
  // In a Pronto code the second word sets the time unit: 006D is 109, and 109 x 0.241246 is about
  // 26.296 microseconds. So 0156 (342 units) gives 8993, 00AB (171) 4497, 0015 (21) 552 and 05E8
  // (1512) 39759.
  EXPECT_EQ(zero.signal, (IrSignal{38000, {8993, 4497, 552, 39759}}));
  EXPECT_EQ(database.Find("SkyBox", "CH UP").signal,
            (IrSignal{36000, {889, 889}}));
  EXPECT_EQ(database.Find("Amp", "MENU").line, 11);
}

TEST(SignalDatabase, SaysWhatIsNotThereAndWhatIsNearest) {
  const SignalDatabase database = SignalDatabase::Parse(kDatabase, "/db.txt");
  struct Case {
    const char* device;
    const char* signal;
    const char* message;
  };
  // "MENU" is four edits from each of "1", "0" and "CH UP" (only the U can stay), so the three
  // come in the file's order. "ch up" is no edits from "CH UP", as case is ignored in the ranking,
  // and five from the other two. Devices are not ranked: the message lists them sorted, so Amp
  // comes before SkyBox although the file has it second.
  const Case cases[] = {
      {"SkyBox", "MENU",
       "signal \"MENU\" not found for device \"SkyBox\" in /db.txt; the "
       "nearest of its 3 signals: 1, 0, CH UP"},
      // Names are matched exactly, as the button list gives them; the
      // nearest is the same name in another case.
      {"SkyBox", "ch up",
       "signal \"ch up\" not found for device \"SkyBox\" in /db.txt; the "
       "nearest of its 3 signals: CH UP, 1, 0"},
      {"Amp", "delay",
       "signal \"delay\" not found for device \"Amp\" in /db.txt; the "
       "nearest of its 1 signal: MENU; \"delay\" is not a pause: the pause "
       "is DELAY, written in capitals"},
      {"skybox", "1",
       "device \"skybox\" not found in /db.txt, which has \"Amp\", "
       "\"SkyBox\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      database.Find(c.device, c.signal);
      ADD_FAILURE() << "found";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A comment runs to its line's end wherever it stands, and a line that
// holds only a comment is passed over, so neither cuts the definition it
// stands in. Every layout is the same eight values.
TEST(SignalDatabase, ACommentEndsAtItsLinesEnd) {
  // The case with "# bit=1" guards the check in Parse for a comment before the "=". Without it
  // that line would become a signal of its own, and "1" would end after its first four values.
  const struct {
    const char* layout;
    const char* text;
  } cases[] = {
      {"# at a line's end",
       "1 = +9000 -4500 +560 -560 # first bit\n+560 -1690 +560 -40000\n"},
      {"// at a line's end",
       "1 = +9000 -4500 +560 -560 // leader\n+560 -1690 +560 -40000\n"},
      {"// alone on a continuation line",
       "1 = +9000 -4500 +560 -560\n// the second bit\n+560 -1690 +560 "
       "-40000\n"},
      {"# alone on a continuation line",
       "1 = +9000 -4500\n  # the leader ends\n+560 -560 +560 -1690\n"
       "+560 -40000\n"},
      {"; alone on a continuation line",
       "1 = +9000 -4500 +560 -560\n; the second bit\n+560 -1690 +560 "
       "-40000\n"},
      {"comments on every line, CRLF",
       "1 = +9000 -4500 # leader\r\n+560 -560 // bit 0\r\n# bit 1\r\n"
       "+560 -1690 # bit 1\r\n+560 -40000 # trailer\r\n"},
      {"tabs",
       "1 =\t+9000\t-4500\t#\tleader\n\t+560 -560\t+560 -1690\n\t//\tend\n"
       "\t+560\t-40000\n"},
      {"an \"=\" in a continuation's comment",
       "1 = +9000 -4500 +560 -560\n+560 -1690 # bit=1\n+560 -40000\n"},
      {"a comment right after \"=\"",
       "1 = # the whole frame\n+9000 -4500 +560 -560 +560 -1690 +560 "
       "-40000\n"},
  };
  const IrSignal expected{38000, {9000, 4500, 560, 560, 560, 1690, 560, 40000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // A second signal follows each layout, so a definition that ran on too far, or a comment that
    // swallowed the next line, would show in "1" or in "2".
    const SignalDatabase database = SignalDatabase::Parse(
        std::string("[SkyBox]\n") + c.text + "2 = +100 -100\n", "/db.txt");
    EXPECT_EQ(database.Find("SkyBox", "1").signal, expected);
    EXPECT_EQ(database.Find("SkyBox", "2").signal,
              (IrSignal{38000, {100, 100}}));
  }
  // A comment line may stand anywhere, "=" in it or not.
  EXPECT_EQ(SignalDatabase::Parse("// my remotes\n[Box]\n// 1 = old\n"
                                  "1 = +100 -100\n",
                                  "/db.txt")
                .Find("Box", "1")
                .line,
            4);
  // A "#" that no blank comes before belongs to a name.
  EXPECT_EQ(SignalDatabase::Parse("[Phone]\n# = +100 -100\nC# = +200 -200\n",
                                  "/db.txt")
                .SignalNames("Phone"),
            (std::vector<std::string>{"C#"}));
}

// The layout of every line is checked when the file is read; a signal's
// definition, and whether its name is given twice, when it is pressed.
TEST(SignalDatabase, NamesTheFileAndLineOfEveryMistake) {
  // Where `pressed` is null, Parse itself must throw; otherwise Parse must accept the text and
  // Find must throw.
  struct Case {
    const char* text;
    const char* message;
    const char* pressed = nullptr;  // a signal of SkyBox
    // One pressed before it, which goes out: a mistake in another signal
    // is not looked at until that signal is pressed.
    const char* pressed_first = nullptr;
  };
  // Two of the messages count Pronto words. In "0000 006D 0001 0000 0156 00G1" the bad word is the
  // sixth, after four words of heading and 0156. Counts of 0002 and 0000 ask for 4 + 2 x 2 = 8
  // words, and the text gives 4 + 2 = 6.
  const Case cases[] = {
      {"1 = +100 -100\n",
       "/db.txt:1: signal \"1\" comes before any device: put a line such as "
       "[SkyBox] above it"},
      {"[SkyBox]\n1 = +100 -100\n2 = 0000 006D 0001 0000 0156 00G1\n",
       "/db.txt:3: signal \"2\" of device \"SkyBox\": Pronto code: word 6 "
       "\"00G1\" is not a four-digit hexadecimal number",
       "2", "1"},
      // A definition that goes on over lines is reported where it began.
      {"[SkyBox]\n\n1 = 0000 006D 0002 0000\n 0156 00AB\n",
       "/db.txt:3: signal \"1\" of device \"SkyBox\": Pronto code: its counts "
       "say 2 once and 0 repeat pairs, 8 words in all, but it has 6 (cut "
       "short?)",
       "1"},
      {"[SkyBox]\n1 =\n",
       "/db.txt:2: signal \"1\" of device \"SkyBox\": the signal definition "
       "is empty: give a Pronto code (0000 006D ...) or raw timing (+9000 "
       "-4500 ...)",
       "1"},
      {"[SkyBox]\n1 = +100 -100\n# again\n1 = +200 -200\n",
       "/db.txt:4: signal \"1\" of device \"SkyBox\" appears twice (first at "
       "line 2)",
       "1"},
      {"[SkyBox]\n1 = +100 -100\n[Amp]\n2 = +100 -1\n[SkyBox]\n",
       "/db.txt:5: device \"SkyBox\" appears twice (first at line 1): give "
       "all its signals under one heading"},
      {"[SkyBox\n", "/db.txt:1: a device line must end with \"]\", as in "
                    "[SkyBox]"},
      {"[ ]\n", "/db.txt:1: a device needs a name between the brackets"},
      {"[SkyBox]\n = +100 -100\n",
       "/db.txt:2: a signal needs a name before \"=\""},
      {"[SkyBox]\n1,2 = +100 -100\n",
       "/db.txt:2: signal \"1,2\" has a comma in its name, which the button "
       "list cannot give"},
      {"[SkyBox]\n+9000 -4500\n",
       "/db.txt:2: \"+9000 -4500\" is neither a device ([Name]) nor a signal "
       "(name = definition)"},
      // A heading ends the signal above it: what follows cannot go on
      // with that signal.
      {"[Amp]\n1 = +9000 -4500 +560\n[SkyBox]\n-560 +560 -40000\n",
       "/db.txt:4: \"-560 +560 -40000\" is neither a device ([Name]) nor a "
       "signal (name = definition)"},
      {"# nothing yet\n[SkyBox]\n",
       "/db.txt holds no signals: see docs/signal-database.md for the format "
       "([Device] lines, then name = definition)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      const SignalDatabase database = SignalDatabase::Parse(c.text, "/db.txt");
      if (!c.pressed) {
        ADD_FAILURE() << "accepted";
        continue;
      }
      // Should this first press throw, its message would name another signal than the one
      // expected, and the comparison below would fail.
      if (c.pressed_first) database.Find("SkyBox", c.pressed_first);
      database.Find("SkyBox", c.pressed);
      ADD_FAILURE() << "pressed";
    } catch (const DatabaseError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(SignalDatabase, LoadsAFileAndSaysWhyOneCannotBeRead) {
  TempFolder folder;
  const std::string path = folder / "signals.txt";
  WriteFile(path, kDatabase);
  EXPECT_EQ(SignalDatabase::Load(path).File(), path);
  // The database here is a temporary that lives to the end of the statement, so the reference Find
  // returns may be used inside it but not kept.
  EXPECT_EQ(SignalDatabase::Load(path).Find("Amp", "MENU").signal,
            (IrSignal{38000, {100, 200}}));

  // Both paths are refused while the file is being read, before Parse sees a line, so the messages
  // carry no line number.
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {folder / "missing.txt", "cannot read the signal database " +
                                   (folder / "missing.txt") +
                                   ": No such file or directory"},
      {folder.Path(), "the signal database " + folder.Path() +
                          " is not a plain file (a FIFO, a device or a "
                          "folder): name the file itself"},
  };
  for (const auto& c : cases) {
    try {
      SignalDatabase::Load(c.path);
      ADD_FAILURE() << "accepted " << c.path;
    } catch (const DatabaseError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// The database shipped as an example, which the demonstration sends from.
TEST(SignalDatabase, TheShippedExampleLoads) {
  const SignalDatabase database = SignalDatabase::Load(
      std::string(ZAPLINE_SOURCE_DIR) + "/examples/linux/signals.txt");
  const std::vector<std::string> sky = database.SignalNames("SkyBox");
  // SignalNames gives an empty list for a device that is not there, and the loop below would then
  // check nothing; the count rules that out.
  EXPECT_EQ(sky.size(), 12u);
  // Loading checks only the layout of the lines, so each signal is pressed to have its definition
  // decoded as well.
  for (const std::string& name : sky) {
    SCOPED_TRACE(name);
    const IrSignal& signal = database.Find("SkyBox", name).signal;
    EXPECT_EQ(signal.carrier_hz, 38000u);
    // 2 durations for the leader, 32 bits of 2 each, and 2 for the last pulse and the gap: 2 + 64
    // + 2 = 68.
    EXPECT_EQ(signal.durations.size(), 68u);  // an NEC frame
  }
}

}  // namespace
}  // namespace zapline::ir::databases
