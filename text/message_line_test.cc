#include "text/message_line.h"

#include <gtest/gtest.h>

#include <string>

namespace zapline::text {
namespace {

using namespace std::string_literals;

TEST(MessageLine, IsOneLineWithoutControlCharacters) {
  EXPECT_EQ(MessageLine("said: \x1b]0;owned\x07\xc2\x9b"
                        "1m\0 after\r\nnext\xe2\x80\xae!"s),
            "said: \\x1b]0;owned\\x07\\xc2\\x9b1m\\x00 after  "
            "next\\xe2\\x80\\xae!");
  EXPECT_EQ(LineBreaksBlanked("a\r\nb\rc\n\x1b"), "a  b c \x1b");
}

// Up to 7 KiB of escaped text a message is whole; past that it keeps its
// first 6 KiB and its last KiB, each cut only between characters and their
// escapes, and says how many bytes it left out between them.
TEST(MessageLine, KeepsTheStartAndTheEndOfALongMessage) {
  const std::string head = std::string(kLineHead - 1, 'a');
  const struct {
    const char* name;
    std::string text, line;
  } cases[] = {
      {"6.5 KiB", std::string(6656, 'x'), std::string(6656, 'x')},
      {"7 KiB of escapes", std::string(1792, '\x1b'),
       [] {
         std::string escaped;
         for (int i = 0; i < 1792; ++i) escaped += "\\x1b";
         return escaped;
       }()},
      {"a byte more",
       std::string(kLineHead, 'a') + "b" + std::string(kLineTail, 'c'),
       std::string(kLineHead, 'a') + " ... (1 bytes left out) ... " +
           std::string(kLineTail, 'c')},
      {"escapes across both cuts",
       head + "\x1b" + std::string(2000, 'b') + "\x07" +
           std::string(kLineTail - 2, 'c'),
       head + " ... (2008 bytes left out) ... " +
           std::string(kLineTail - 2, 'c')},
      {"characters across both cuts",
       head + "\xe2\x80\x94" + std::string(2000, 'b') + "\xc3\xa9" +
           std::string(kLineTail - 1, 'c'),
       head + " ... (2005 bytes left out) ... " +
           std::string(kLineTail - 1, 'c')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageLine(c.text), c.line) << c.name;
  }
}

}  // namespace
}  // namespace zapline::text
