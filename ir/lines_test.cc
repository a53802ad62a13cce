#include "ir/lines.h"

#include <gtest/gtest.h>

namespace zapline::ir {
namespace {

TEST(LineEnd, IsTheNextLineFeedWithinTheLimit) {
  const std::string_view text = "one\ntwo\n\nlast";
  const struct {
    size_t from, limit, end;
  } cases[] = {
      {0, std::string_view::npos, 3},
      {3, std::string_view::npos, 3},
      {4, std::string_view::npos, 7},
      {8, std::string_view::npos, 8},
      {9, std::string_view::npos, 13},  // the last line has no line feed
      {4, 6, 6},                        // nor one before the limit
      {20, std::string_view::npos, 13},
      {5, 2, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineEnd(text, c.from, c.limit), c.end)
        << c.from << " " << c.limit;
  }
}

}  // namespace
}  // namespace zapline::ir
