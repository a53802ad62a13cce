// Names looked up without regard to ASCII case.

#include "ir/name_list.h"

#include <gtest/gtest.h>

#include <string>

namespace zapline::ir {
namespace {

TEST(NameList, FindsNamesWithoutRegardToAsciiCase) {
  NameList names;
  for (const char* name : {"KEY_OK", "key_1", "Power", "", "caf\xc3\xa9"})
    names.Add(name);
  const struct {
    std::string name;
    bool found;
  } cases[] = {
      {"KEY_OK", true},  {"key_ok", true},  {"KEY_1", true},
      {"pOWER", true},   {"", true},        {"caf\xc3\xa9", true},
      // Only ASCII letters are folded.
      {"CAF\xc3\x89", false},
      {"KEY_O", false},  {"KEY_OKK", false}, {"Powe", false},
      {std::string("Power\0", 6), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names.HasCaseless(c.name), c.found) << c.name;
  // A name added after a look-up is found too.
  names.Add("KEY_2");
  EXPECT_TRUE(names.HasCaseless("key_2"));
  EXPECT_EQ(names[1], "key_1");
  EXPECT_EQ(names.Size(), 6u);
}

}  // namespace
}  // namespace zapline::ir
