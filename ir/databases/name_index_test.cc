#include "ir/databases/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zapline::ir::databases {
namespace {

// The first look-up walks the names and the later ones use the index: both
// answer alike, the first of equal names first.
TEST(NameIndex, EveryLookUpFindsTheFirstOfEqualNamesAndTheNext) {
  const std::vector<std::string> names = {"MENU", "1", "menu", "1", "OK", "1"};
  constexpr size_t kNone = NameIndex::kNone;
  const struct {
    bool fold_case;
    const char* name;
    size_t first, second;
  } cases[] = {
      {false, "1", 1, 3},       {false, "menu", 2, kNone},
      {false, "OK", 4, kNone},  {false, "ok", kNone, kNone},
      {true, "menu", 0, 2},     {true, "Ok", 4, kNone},
      {true, "MENU1", kNone, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.fold_case ? " (any case)" : ""));
    NameIndex index(c.fold_case);
    for (int look_up = 1; look_up <= 3; ++look_up) {
      SCOPED_TRACE(look_up);
      const NameIndex::Places places = index.Find(
          c.name, names.size(),
          [&](size_t i) -> const std::string& { return names[i]; });
      EXPECT_EQ(places.first, c.first);
      EXPECT_EQ(places.second, c.second);
    }
  }
}

}  // namespace
}  // namespace zapline::ir::databases
