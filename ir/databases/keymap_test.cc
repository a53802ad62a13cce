#include "ir/databases/keymap.h"
#include "ir/databases/database_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ir/c_number.h"
#include "ir/databases/load_database.h"
#include "ir/databases/signal_database.h"
#include "ir/definition.h"
#include "ir/protocols/parametric_protocols.h"
#include "ir/protocols/protocols.h"
#include "ir/protocols/scancode.h"
#include "ir/test_files.h"

namespace zapline::ir::databases {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const char kFile[] = "/keymaps/remotes.toml";

// One table of each kind a keymap has.
const char kRemotes[] = R"(# remotes of the living room
[[protocols]]
name = "box"
protocol = "nec"
variant = "nec"
[protocols.scancodes]
0x0401 = "KEY_NUMERIC_1"
0x866b13 = "KEY_MUTE"
0x3085f009 = "KEY_POWER"
0x0402 = "KEY_NUMERIC_2"
0x0403 = "KEY_NUMERIC_1"
[[protocols]]
name = "tv"
protocol = "rc5"
[protocols.scancodes]
0xeb01 = "KEY_NUMERIC_1"
0x1e02 = "KEY_NUMERIC_2"
[[protocols]]
name = "streamzap"
protocol = "rc-5-sz"
[protocols.scancodes]
0x28c0 = "KEY_NUMERIC_0"
[[protocols]]
name = "learned"
protocol = "raw"
carrier = 36000
[[protocols.raw]]
keycode = "KEY_POWER"
raw = "+2400 -600 1200, 600 +600"
[[protocols.raw]]
keycode = "KEY_POWER"
raw = "+100 -100 +100"
[[protocols]]
name = "dish"
protocol = "pulse_distance"
header_pulse = 525
header_space = 6045
bits = 16
bit_pulse = 440
bit_1_space = 1645
bit_0_space = 2780
trailer_pulse = 450
margin = 200
[protocols.scancodes]
0xa801 = "KEY_TV"
[[protocols]]
name = "keyboard"
protocol = "mce_kbd"
[protocols.scancodes]
0x01 = "KEY_A"
[[protocols]]
protocol = "unknown"
)";

TEST(Keymap, ReadsEveryKindOfTable) {
  Keymap keymap = Keymap::Parse(kRemotes, kFile);
  struct Case {
    const char* device;
    const char* key;
    const char* definition;
    int line;
  } cases[] = {
      {"box", "KEY_NUMERIC_1", "nec:0x401", 7},  // the first of two
      {"box", "KEY_NUMERIC_2", "nec:0x402", 10},
      // Longer NEC codes are what the kernel reads as NEC-X and 32-bit NEC.
      {"box", "KEY_MUTE", "necx:0x866b13", 8},
      {"box", "KEY_POWER", "nec32:0x3085f009", 9},
      // Bits the protocol does not carry are dropped, as ir-ctl -K does.
      {"tv", "KEY_NUMERIC_1", "rc5:0xb01", 16},
      {"tv", "KEY_NUMERIC_2", "rc5:0x1e02", 17},
      {"streamzap", "KEY_NUMERIC_0", "rc5_sz:0x28c0", 22},
      // The signs are optional, commas may part the values; the first
      // entry of a key is the one sent.
      {"learned", "KEY_POWER", "carrier 36000 +2400 -600 1200, 600 +600", 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    const Keymap::Key& key = keymap.Find(c.device, c.key);
    EXPECT_EQ(key.Definition(), c.definition);
    EXPECT_EQ(key.line, c.line);
    EXPECT_EQ(keymap.PressDefinition(c.device, c.key), c.definition);
    EXPECT_NO_THROW(protocols::ParseDefinition(c.definition));
  }
  // The parametric table is sent as the protocol's own encoder builds it.
  const std::string dish = keymap.PressDefinition("dish", "KEY_TV");
  EXPECT_EQ(protocols::ParseDefinition(dish),
            protocols::ParametricProtocol("pulse_distance",
                               {{"header_pulse", 525},
                                {"header_space", 6045},
                                {"bits", 16},
                                {"bit_pulse", 440},
                                {"bit_1_space", 1645},
                                {"bit_0_space", 2780},
                                {"trailer_pulse", 450}})
                .Encode(0xa801));
  EXPECT_EQ(keymap.File(), kFile);
  EXPECT_EQ(keymap.Tables().size(), 7u);
}

// A NEC key goes out in the variant its scancode needs, as the kernel reads
// it: in a nec table 16 bits are NEC (0xffff goes out as "ir-ctl -S
// nec:0xffff" sends it, not as NEC-X), 24 bits NEC-X, more 32-bit NEC; a
// table of a longer variant sends its short codes in that variant.
TEST(Keymap, SendsANecKeyInTheVariantItsScancodeNeeds) {
  const struct {
    const char* variant;
    uint32_t scancode;
    const char* protocol;
  } cases[] = {
      {"nec", 0xffff, "nec"},       {"nec", 0x10000, "necx"},
      {"nec", 0xffffff, "necx"},    {"nec", 0x1000000, "nec32"},
      {"necx", 0xffff, "necx"},     {"necx", 0xffffff, "necx"},
      {"necx", 0x1000000, "nec32"}, {"nec32", 0xffff, "nec32"},
  };
  for (const auto& c : cases) {
    const std::string code = Hex(c.scancode);
    SCOPED_TRACE(std::string(c.variant) + " " + code);
    Keymap keymap = Keymap::Parse(
        "[[protocols]]\nname = \"r\"\nprotocol = \"nec\"\nvariant = \"" +
            std::string(c.variant) + "\"\n[protocols.scancodes]\n" + code +
            " = \"KEY_A\"\n",
        kFile);
    const std::string definition = keymap.PressDefinition("r", "KEY_A");
    EXPECT_EQ(definition, std::string(c.protocol) + ":" + code);
    EXPECT_EQ(protocols::ParseDefinition(definition),
              protocols::EncodeScancode(c.protocol, c.scancode));
  }
}

TEST(Keymap, SaysWhatIsMissingOrCannotBeSentAndWhere) {
  Keymap keymap = Keymap::Parse(kRemotes, kFile);
  struct Case {
    const char* device;
    const char* key;
    const char* message;
  } cases[] = {
      {"box", "KEY_MENU",
       "/keymaps/remotes.toml:2: key \"KEY_MENU\" not found in table "
       "\"box\""},
      // Names are compared exactly, as the kernel does; the nearest
      // names it has come first.
      {"box", "key_numeric_1",
       "key \"key_numeric_1\" not found in table \"box\" (key names are as "
       "in the keymap, e.g. KEY_NUMERIC_1); the nearest of its "},
      {"box", "key_numeric_1", "keys: KEY_NUMERIC_1, "},
      {"box", "Delay", "\"Delay\" is not a pause: the pause is DELAY"},
      {"Box", "KEY_NUMERIC_1",
       "no table named \"Box\" in keymap /keymaps/remotes.toml: its tables "
       "are \"box\", \"tv\", \"streamzap\", \"learned\", \"dish\", "
       "\"keyboard\""},
      {"keyboard", "KEY_A",
       "/keymaps/remotes.toml:48: table \"keyboard\": protocol \"mce_kbd\" "
       "cannot be sent by Zapline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT([&] { keymap.PressDefinition(c.device, c.key); },
                ::testing::ThrowsMessage<DatabaseError>(HasSubstr(c.message)));
  }
}

// A file Zapline cannot use is refused when it is read, naming its line,
// whichever table is chosen later.
TEST(Keymap, RefusesABrokenFileNamingTheLine) {
  const std::string head = "[[protocols]]\nname = \"r\"\n";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {head + "protocol = \"nec\n", "remotes.toml:3: not a keymap: "},
      {head + "protocol = \"nec\"\n[protocols.scancodes]\n0x01 = "
              "\"KEY_A\"\n0x01 = \"KEY_B\"\n",
       "remotes.toml:6: not a keymap: "},
      // Beyond ASCII only in a comment that has no quote before it on its
      // line, after a blank, and no triple quote before it in the file.
      {head + "protocol = \"nec\"\n\xd0\x8d" "4000 = \"KEY_A\"\n",
       "remotes.toml:4: not a keymap: a character beyond ASCII outside a "
       "comment (column 1): a keymap is plain ASCII, with other characters "
       "only in a # comment that has no quote before it on its line, after "
       "a blank"},
      // toml++ scans on past the '#' after a date, a blank and a digit.
      {head + "protocol = \"nec\"\n#\xc3\xa9 \xc3\xa9\n",
       "remotes.toml:4: not a keymap: a character beyond ASCII outside a "
       "comment (column 2)"},
      {head + "protocol = \"nec\"\nt = 2491-06-1s 0#t\xef\xbb\xbd\n",
       "remotes.toml:4: not a keymap: a character beyond ASCII outside a "
       "comment (column 19)"},
      {"[[protocols]]\nname = \"t\xc3\xa9l\xc3\xa9\"\n",
       "remotes.toml:2: not a keymap: a character beyond ASCII outside a "
       "comment (column 10)"},
      // A comment ends with its line, whatever it held.
      {"# a remote\n[[protocols]]\nname = \"caf\xc3\xa9\"\n",
       "remotes.toml:3: not a keymap: a character beyond ASCII outside a "
       "comment (column 12)"},
      {head + "protocol = 'nec' # \xc3\xbc\n",
       "remotes.toml:3: not a keymap: a character beyond ASCII outside a "
       "comment (column 20)"},
      {head + "title = '''x'''\n# \xc3\xa9\nprotocol = \"nec\"\n",
       "remotes.toml:4: not a keymap: a character beyond ASCII outside a "
       "comment (column 3)"},
      {head + "protocol = \"nec\"\ntitle = \"\"\"a\\\n# \xc3\xa9\"\"\"\n",
       "remotes.toml:5: not a keymap: a character beyond ASCII outside a "
       "comment (column 3)"},
      {head + "protocol = \"nec\"\ntitle = \"\"\"a\\\n  \xc3\xa9\"\"\"\n",
       "remotes.toml:5: not a keymap: a character beyond ASCII"},
      {head + "protocol = \"nec\"\ntitle = \"\"\"a\\\t\xc3\xa9\"\"\"\n",
       "remotes.toml:4: not a keymap: a character beyond ASCII"},
      // A value toml++ scans on to its end, quotes and all.
      {head + "protocol = \"nec\"\nbits = 0o3{'\xc3\xa9'}\n",
       "remotes.toml:4: not a keymap: a character beyond ASCII"},
      {head + "protocol = \"nec\"\nbits = 1'\xc3\xa9'\n",
       "remotes.toml:4: not a keymap: a character beyond ASCII"},
      {"[protocols]\nname = 1\n",
       "remotes.toml:1: not a keymap: it needs [[protocols]] tables"},
      {"title = \"no tables\"\n", "remotes.toml:1: not a keymap"},
      {head + "variant = \"nec\"\n",
       "remotes.toml:1: table \"r\": a [[protocols]] table needs protocol ="},
      {head + "protocol = 5\n", "remotes.toml:3: table \"r\": \"protocol\" "
                                "must be a quoted text"},
      {head + "protocol = \"nec\"\n[protocols.scancodes]\n0x01 = "
              "\"KEY_A\"\nKEY_B = \"KEY_B\"\n",
       "remotes.toml:6: table \"r\": scancode \"KEY_B\" is not a number"},
      {head + "protocol = \"nec\"\n[protocols.scancodes]\n0x100000000 = "
              "\"KEY_A\"\n",
       "remotes.toml:5: table \"r\": scancode \"0x100000000\" is not a "
       "number of at most 32 bits"},
      {head + "protocol = \"nec\"\n[protocols.scancodes]\n0x01 = 7\n",
       "remotes.toml:5: table \"r\": scancode 0x01 must be given a key name"},
      // The table cannot be sent, but its lines are still read.
      {head + "protocol = \"cec\"\n[protocols.scancodes]\n09 = \"KEY_A\"\n",
       "remotes.toml:5: table \"r\": scancode \"09\" is not a number"},
      {head + "protocol = \"raw\"\n[[protocols.raw]]\nkeycode = \"KEY_A\"\n"
              "raw = \"+9000 -4500 +0\"\n",
       "remotes.toml:6: table \"r\": key \"KEY_A\": "},
      {head + "protocol = \"raw\"\n[[protocols.raw]]\nkeycode = \"KEY_A\"\n"
              "raw = \"+9000 +4500 +560\"\n",
       "remotes.toml:6: table \"r\": key \"KEY_A\": "},
      {head + "protocol = \"raw\"\n[[protocols.raw]]\nkeycode = \"KEY_A\"\n"
              "raw = \"pulse 9000 space 4500 # held\"\n",
       "remotes.toml:6: table \"r\": key \"KEY_A\": raw \"pulse 9000 space "
       "4500 # held\" holds more than pulse and space lengths in "
       "microseconds, such as \"+9000 -4500 +560\""},
      {head + "protocol = \"raw\"\ncarrier = 1\n[[protocols.raw]]\n"
              "keycode = \"KEY_A\"\nraw = \"+9000\"\n",
       "remotes.toml:7: table \"r\": key \"KEY_A\": "},
      {head + "protocol = \"raw\"\n[[protocols.raw]]\nraw = \"+9000\"\n",
       "remotes.toml:4: table \"r\": a [[protocols.raw]] entry needs keycode"},
      {head + "protocol = \"raw\"\n[protocols.scancodes]\n1 = \"KEY_A\"\n",
       "remotes.toml:4: table \"r\": a table of protocol \"raw\" has "
       "[[protocols.raw]] entries, not scancodes"},
      {head + "protocol = \"nec\"\n[[protocols.raw]]\nkeycode = \"KEY_A\"\n"
              "raw = \"+9000\"\n",
       "remotes.toml:4: table \"r\": [[protocols.raw]] entries belong in a "
       "table of protocol \"raw\", not \"nec\""},
      {head + "protocol = \"pulse_distance\"\nbit_pulse = 440\nbits = "
              "1000\n",
       "remotes.toml:5: table \"r\": pulse_distance parameter bits = 1000 "
       "must be 1 to 64"},
      {head + "protocol = \"manchester\"\nzero_space = 99999999\n",
       "remotes.toml:4: table \"r\": manchester parameter zero_space = "
       "99999999 must be a space"},
      {head + "protocol = \"pulse_length\"\nbits = 8\n[protocols.scancodes]"
              "\n0x1ff = \"KEY_A\"\n",
       "remotes.toml:6: table \"r\": key \"KEY_A\": scancode 511 has more "
       "than the 8 bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_THAT([&] { Keymap::Parse(c.text, kFile); },
                ::testing::ThrowsMessage<DatabaseError>(
                    StartsWith("/keymaps/" + c.message)));
  }
  // Texts on which toml++ reached undefined behaviour (fuzz/corpus/keymap
  // has them): a quote glued to a word in an array, and a character beyond
  // ASCII after it.
  using namespace std::string_literals;
  for (const std::string& text :
       {"e=[8 ,[[880x'['=-222\x00" "0ooxrxxxxxxxxxOxxqqqqqqqqqqprot\xcf\xa4s"s,
        "e=[88,[ [80x'['=-26i0_\xef\xbb\x8cs"s,
        "e=[88,[ [80x'['=-222\x00" "03ooro\xef\xaf\xbfi0_s"s,
        "e=[88\x1f" "amex'['i0\x00" "0x1002378\x08\x00" "0\xcd\x8doo"
        "\xef\xbb+{"s}) {
    EXPECT_THAT([&] { Keymap::Parse(text, kFile); },
                ::testing::ThrowsMessage<DatabaseError>(StartsWith(
                    "/keymaps/remotes.toml:1: not a keymap: a character "
                    "beyond ASCII outside a comment")));
  }
  // In comments they are read, whatever the comment holds.
  const Keymap commented = Keymap::Parse(
      "# r\xc3\xa9gl\xc3\xa9 \"\n[[protocols]] # \xc3\xbc '''\n"
      "name = \"t\"\nprotocol = \"nec\"\n[protocols.scancodes]\n"
      "  #\t\xe2\x80\xa8 \"\xc3\xa9\n0x01 = \"KEY_A\"\n",
      kFile);
  EXPECT_EQ(commented.Find("t", "KEY_A").Definition(), "nec:0x1");
}

// A control character in a name (TOML's "\u0000", DEL too) is shown
// escaped: the message is whole, and cannot steer the terminal it is shown
// on.
TEST(Keymap, ShowsControlCharactersInNamesEscaped) {
  Keymap keymap = Keymap::Parse(
      "[[protocols]]\nname = \"a\\u0000\\u001b[2J\\u007f\"\nprotocol = \"\"\n",
      kFile);
  EXPECT_THAT(
      [&] {
        keymap.PressDefinition(std::string("a\0\x1b[2J\x7f", 7), "KEY_A");
      },
      ::testing::ThrowsMessage<DatabaseError>(::testing::StrEq(
          "/keymaps/remotes.toml:3: table \"a\\x00\\x1b[2J\\x7f\": protocol "
          "\"\" "
          "cannot be sent by Zapline; it sends " +
          protocols::ScancodeProtocolNames() +
          ", xbox_dvd, raw, pulse_distance, pulse_length and manchester")));
}

TEST(Keymap, IsToldApartByItsContent) {
  EXPECT_TRUE(LooksLikeKeymap("# a remote\n  [[ protocols ]]\n"));
  EXPECT_TRUE(LooksLikeKeymap("[[protocols]]\r\nname = \"x\"\r\n"));
  EXPECT_FALSE(LooksLikeKeymap("[SkyBox]\n1 = +9000 -4500\n"));
  EXPECT_FALSE(LooksLikeKeymap("[protocols]\n"));

  std::unique_ptr<Database> keymap = ParseDatabase(kRemotes, kFile);
  EXPECT_NE(dynamic_cast<Keymap*>(keymap.get()), nullptr);
  EXPECT_EQ(keymap->PressDefinition("tv", "KEY_NUMERIC_2"), "rc5:0x1e02");
  std::unique_ptr<Database> ours =
      ParseDatabase("[SkyBox]\n1 = +9000 -4500 +560\n", "/db/signals.toml");
  EXPECT_NE(dynamic_cast<SignalDatabase*>(ours.get()), nullptr);

  TempFolder folder;
  WriteFile(folder / "remote.conf", kRemotes);
  EXPECT_EQ(LoadDatabase(folder / "remote.conf")
                ->PressDefinition("box", "KEY_NUMERIC_2"),
            "nec:0x402");
}

// Debian's keymaps, the files users have: every one reads, and every key
// of every table Zapline can send gives a definition that is read back to a
// signal of the keymap's protocol.
TEST(Keymap, ReadsEveryKeymapDebianShips) {
  const std::filesystem::path folder = "/lib/udev/rc_keymaps";
  ASSERT_TRUE(std::filesystem::is_directory(folder))
      << folder << " is missing: tools/setup-debian installs it (Debian's "
      << "ir-keytable package)";
  int files = 0, sendable_keys = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".toml") continue;
    SCOPED_TRACE(entry.path());
    ++files;
    const Keymap keymap = Keymap::Load(entry.path());
    for (const Keymap::Table& table : keymap.Tables()) {
      if (!table.refusal.empty()) continue;
      for (const auto& [name, key] : table.keys) {
        EXPECT_NO_THROW(protocols::ParseDefinition(key.Definition()))
            << key.Definition();
        ++sendable_keys;
      }
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_GT(sendable_keys, 2000);
}

}  // namespace
}  // namespace zapline::ir::databases
