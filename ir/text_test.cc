/*
 * Checks how names are made fit for a one-line message: escaping first, then the cutting and
 * listing built on it. Byte limits follow kShownNameBytes, but the list test spells out K19 and so
 * holds only while kShownNames is 20.
 */
#include "ir/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zapline::ir {
namespace {

using namespace std::string_literals;

TEST(Text, ControlCharactersAreShownAsTheirBytes) {
  const struct {
    // A std::string, since a plain C string would end at the NUL in "a\0b"s.
    std::string text, shown;
  } cases[] = {
      {"KEY_1", "KEY_1"},
      {"a\0b"s, "a\\x00b"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"line\r\nbreak", "line\\x0d\\x0abreak"},
      {"DEL\x7f", "DEL\\x7f"},
      // C1 as UTF-8 writes it (U+009B, a terminal's CSI); other UTF-8 and
      // bytes that are not UTF-8 stay as they are.
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"caf\xc3\xa9 Stra\xc3\x9f"
       "e \xc2\xa0",
       "caf\xc3\xa9 Stra\xc3\x9f"
       "e \xc2\xa0"},
      {"\x9b\xff", "\x9b\xff"},
      {"\xc2", "\xc2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Escaped(c.text), c.shown) << c.shown;
    EXPECT_EQ(Quoted(c.text), "\"" + c.shown + "\"") << c.shown;
  }
}

TEST(Text, LongNamesAndListsAreCutSayingHowMuchWasLeftOut) {
  EXPECT_EQ(Quoted(std::string(kShownNameBytes, 'a')),
            "\"" + std::string(kShownNameBytes, 'a') + "\"");
  EXPECT_EQ(Quoted(std::string(kShownNameBytes + 5, 'a')),
            "\"" + std::string(kShownNameBytes, 'a') + "\"... (5 more bytes)");
  // Not inside a character: "é" is two bytes.
  std::string accents;
  for (size_t i = 0; i < kShownNameBytes; ++i) accents += "\xc3\xa9";
  // The text is 401 bytes, and byte 200 is the second half of an "é". The cut steps back to 199,
  // keeping "x" and 198 bytes of accents and leaving out 202.
  EXPECT_EQ(Shown("x" + accents),
            "x" + accents.substr(0, kShownNameBytes - 2) + "... (" +
                std::to_string(kShownNameBytes + 2) + " more bytes)");

  std::vector<std::string> names;
  for (size_t i = 0; i < kShownNames; ++i)
    names.push_back("K" + std::to_string(i));
  const std::string all = Listed(names);
  EXPECT_EQ(all.rfind("K0, K1, ", 0), 0u);
  EXPECT_EQ(all.substr(all.size() - 5), ", K19");
  names.push_back("K20");
  // The 22nd name lies past the limit, so it is counted but its escape never appears.
  names.push_back("\x1b");
  EXPECT_EQ(Listed(names), all + ", ... (2 more)");
  EXPECT_EQ(Listed({"\x1b[2J"}), "\\x1b[2J");
  EXPECT_EQ(Listed({}), "");
}

}  // namespace
}  // namespace zapline::ir
