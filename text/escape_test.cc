#include "text/escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zapline::text {
namespace {

using namespace std::string_literals;

TEST(Escaped, ShowsControlsAsTheirBytesAndLeavesOtherTextAlone) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"KEY_1", "KEY_1"},
      {"a\0b"s, "a\\x00b"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"line\r\nbreak", "line\\x0d\\x0abreak"},
      {"unit\x1fseparator", "unit\\x1fseparator"},
      {"space \x20 stays", "space \x20 stays"},
      {"DEL\x7f", "DEL\\x7f"},
      // C1 as UTF-8 writes it (U+009B, a terminal's CSI); U+00A0 after it
      // is text.
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},
      // The controls that reorder or break a line; their neighbours stay.
      {"\xd8\x9c \xd8\x9b", "\\xd8\\x9c \xd8\x9b"},                // U+061C
      {"\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\x8d",                     // U+200E
       "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\xe2\x80\x8d"},              // U+200F
      {"\xe2\x80\xa7\xe2\x80\xa8\xe2\x80\xa9",                     // U+2028
       "\xe2\x80\xa7\\xe2\\x80\\xa8\\xe2\\x80\\xa9"},              // U+2029
      {"\xe2\x80\xaa\xe2\x80\xae\xe2\x80\xaf",                     // U+202A
       "\\xe2\\x80\\xaa\\xe2\\x80\\xae\xe2\x80\xaf"},              // U+202E
      {"\xe2\x81\xa5\xe2\x81\xa6\xe2\x81\xa9\xe2\x81\xaa",         // U+2066
       "\xe2\x81\xa5\\xe2\\x81\\xa6\\xe2\\x81\\xa9\xe2\x81\xaa"},  // U+2069
      {"caf\xc3\xa9 Stra\xc3\x9f"
       "e \xf0\x9f\x93\xba",
       "caf\xc3\xa9 Stra\xc3\x9f"
       "e \xf0\x9f\x93\xba"},
      // Bytes that are not UTF-8, a character cut short among them.
      {"\x9b\xff", "\x9b\xff"},
      {"\xc2", "\xc2"},
      {"\xe2\x80", "\xe2\x80"},
      {"\xe2\x80\x1b", "\xe2\x80\\x1b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Escaped(c.text), c.shown) << c.shown;
    EXPECT_EQ(EscapedSize(c.text), c.shown.size()) << c.shown;
    EXPECT_EQ(Quoted(c.text), "\"" + c.shown + "\"") << c.shown;
  }
}

// A name is cut before it is escaped: the count is of its own bytes, and
// neither a character nor its escape is split.
TEST(Shown, CutsLongNamesBeforeEscapingSayingHowMuchWasLeftOut) {
  const std::string a(kShownNameBytes - 1, 'a');
  std::string accents;
  for (size_t i = 0; i < kShownNameBytes; ++i) accents += "\xc3\xa9";
  const struct {
    std::string text, kept, more;
  } cases[] = {
      {std::string(kShownNameBytes, 'a'), std::string(kShownNameBytes, 'a'),
       ""},
      {std::string(kShownNameBytes + 5, 'a'),
       std::string(kShownNameBytes, 'a'), "... (5 more bytes)"},
      {a + "\x1b" + "zz", a + "\\x1b", "... (2 more bytes)"},
      {a + "\xe2\x80\xae" + "z", a, "... (4 more bytes)"},
      {"x" + accents, "x" + accents.substr(0, kShownNameBytes - 2),
       "... (" + std::to_string(kShownNameBytes + 2) + " more bytes)"},
      // Not UTF-8: cut at the limit all the same.
      {std::string(kShownNameBytes + 100, '\x80'),
       std::string(kShownNameBytes, '\x80'), "... (100 more bytes)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(c.text), c.kept + c.more) << c.kept;
    EXPECT_EQ(Quoted(c.text), "\"" + c.kept + "\"" + c.more) << c.kept;
  }
}

TEST(Listed, ShowsTheFirstNamesAndHowManyMore) {
  std::vector<std::string> names;
  for (size_t i = 0; i < kShownNames; ++i)
    names.push_back("K" + std::to_string(i));
  const std::string all = Listed(names);
  EXPECT_EQ(all.rfind("K0, K1, ", 0), 0u);
  EXPECT_EQ(all.substr(all.size() - 5), ", K19");
  names.push_back("K20");
  names.push_back("\x1b");
  EXPECT_EQ(Listed(names), all + ", ... (2 more)");
  EXPECT_EQ(Listed({"\x1b[2J", "\xe2\x80\xae" "x"}),
            "\\x1b[2J, \\xe2\\x80\\xaex");
  EXPECT_EQ(Listed({}), "");
}

}  // namespace
}  // namespace zapline::text
