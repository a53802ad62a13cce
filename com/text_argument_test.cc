#include "com/text_argument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/checked_call.h"
#include "com/interface_holder.h"
#include "redrat2/redrat2_interfaces.h"
#include "testing/fake_components.h"

// A failed conversion (0x80070000 | the last error's low 16 bits, or 0) is
// not tested: with flags 0 and a buffer of lstrlenA + 1 wide characters,
// MultiByteToWideChar of a zero-terminated text cannot fail on any code
// page (each byte gives at most one UTF-16 unit, and a byte the code page
// lacks becomes a replacement character, not an error), and the program
// calls the platform's function directly, so there is no honest input
// that fails it. Likewise SysAllocString cannot be made to run out.

namespace {

using namespace zapline::fake;

// What a port receives for `text`, as the fakes log it.
std::string Received(const char* text) {
  Scenario scenario;
  InterfaceHolder<IRedRat2Port> port;
  port.Attach(scenario.New<IRedRat2Port>(Kind::kRedRat2Port));
  {
    TextArgument argument(text);
    CheckedCall(port, &IRedRat2Port::SendSignal, argument.Get());
  }
  const Lines log = scenario.Log();
  return log.empty() ? "(no call)" : log[0];
}

TEST(TextArgument, NullTextIsANullBstrAndEmptyTextAnEmptyOne) {
  EXPECT_EQ(TextArgument(nullptr).Get(), nullptr);
  const TextArgument empty("");
  ASSERT_NE(empty.Get(), nullptr);
  EXPECT_EQ(SysStringLen(empty.Get()), 0u);
  EXPECT_EQ(Received(nullptr), "port#0.SendSignal(null)");
  EXPECT_EQ(Received(""), "port#0.SendSignal(\"\")");
}

// The text the user typed, in the ANSI code page of wherever the test
// runs, arrives as that same text in UTF-16.
TEST(TextArgument, AnsiTextArrivesAsTheSameTextInUtf16) {
  const char* const texts[] = {
      "0000 006D 0000 0022",
      "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA7\xC3\xA0",  // Grüße çà
      "\xE2\x82\xAC" "5",                          // €5
      "\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB",  // Канал
      "\xE6\x97\xA5\xE6\x9C\xAC",                  // 日本
      "\xF0\x9F\x93\xBA tv",                       // a character beyond 16 bits
  };
  int sent = 0;
  for (const char* utf8 : texts) {
    bool exact = false;
    const std::string ansi = AnsiFromUtf8(utf8, &exact);
    if (!exact) continue;  // not a character of this code page
    SCOPED_TRACE(utf8);
    EXPECT_EQ(Received(ansi.c_str()),
              "port#0.SendSignal(\"" + std::string(utf8) + "\")");
    ++sent;
  }
  EXPECT_GE(sent, 2);  // plain text and something more, on any code page
}

TEST(TextArgument, LongTextArrivesWhole) {
  std::string text;
  while (text.size() < 70000) text += "0123456789ABCDEF ";
  EXPECT_EQ(Received(text.c_str()), "port#0.SendSignal(\"" + text + "\")");
}

// The conversion takes the zero-terminated text, as the ANSI functions
// see it, even from a string that holds more.
TEST(TextArgument, StopsAtTheFirstZeroByte) {
  const TextArgument argument(std::string("ab\0cd", 5));
  ASSERT_NE(argument.Get(), nullptr);
  EXPECT_EQ(SysStringLen(argument.Get()), 2u);
  EXPECT_EQ(argument.Get()[0], 'a');
  EXPECT_EQ(argument.Get()[1], 'b');
}

}  // namespace
