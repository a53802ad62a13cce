// PROTOCOL:SCANCODE definition texts, as ir-ctl -S reads them.

#include "ir/protocols/scancode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ir/definition.h"
#include "ir/protocols/protocols.h"

namespace zapline::ir::protocols {
namespace {

using ::testing::HasSubstr;

TEST(Scancode, ReadsTheNumberInEveryBaseIrCtlReads) {
  const IrSignal expected = EncodeScancode("nec", 0x0401);
  // Each text spells 1025: 0x0401 is 4 * 256 + 1 and octal 02001 is 2 * 512 + 1. Blanks around
  // either part, tab and line break included, must not change the signal.
  for (const char* text :
       {"nec:0x0401", "nec:0X401", "nec:02001", "nec:1025", " NEC : 0x401 ",
        "\tnec:0x0401\n"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(LooksLikeScancode(text));
    EXPECT_EQ(ParseScancode(text), expected);
    // Wherever a signal definition is read: settings, databases.
    EXPECT_EQ(ParseDefinition(text), expected);
  }
  // The text's hyphens and the encoder's underscores must lead to the same protocol, and the
  // largest scancode must not overflow.
  EXPECT_EQ(ParseScancode("rc-mm-32:0xffffffff"),
            EncodeScancode("rc_mm_32", 0xffffffff));
  // A lone 0 has the leading 0 of an octal number but no digits after it, and must still read as
  // zero.
  EXPECT_EQ(ParseScancode("rc5:0"), EncodeScancode("rc5", 0));
  // A longer press than the protocol's own, for a device that needs one.
  EXPECT_EQ(ParseDefinition("sony12:0x10001*5"),
            EncodeScancode("sony12", 0x10001, false, 5));
  EXPECT_EQ(ParseDefinition(" nec:0x401 * 2 "),
            EncodeScancode("nec", 0x401, false, 2));
}

TEST(Scancode, SaysWhatIsWrongWithAText) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"nec:", "no scancode after the colon"},
      {"nec:0x", "\"0x\" is not a number from 0 to 0xffffffff"},
      {"nec:08", "\"08\" is not a number"},  // octal
      {"nec:12ab", "\"12ab\" is not a number"},
      {"nec:0x1g", "\"0x1g\" is not a number"},
      {"nec:-1", "\"-1\" is not a number"},
      {"nec32:0x100000000", "\"0x100000000\" is not a number from 0 to "
                            "0xffffffff"},
      {"nec32:99999999999999999999999", "is not a number"},
      {"nec:0x1 0x2", "\"0x1 0x2\" is not a number"},
      {"foo:1", "unknown protocol \"foo\""},
      {"rc6:0x1234", "unknown protocol \"rc6\""},
      {"nec:0x12345",
       "scancode \"nec:0x12345\": nec scancode 0x12345 is out of range: nec "
       "scancodes are 0 to 0xffff"},
      {"sony12:0x10001*0",
       "\"0\" after the * is not a number of frames from 1 to 10"},
      {"sony12:0x10001*11", "\"11\" after the * is not a number of frames"},
      {"sony12:0x10001*", "\"\" after the * is not a number of frames"},
      {"nec:0x401*2x", "\"2x\" after the * is not a number of frames"},
      {"nec:0x401*0x2", "\"0x2\" after the * is not a number of frames"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // ParseDefinition must pass on the scancode's own error, not try the text as a recording.
    // Called through a pointer, neither has its default `toggle`, so it is given.
    for (auto parse : {ParseScancode, ParseDefinition}) {
      try {
        parse(c.text, false);
        ADD_FAILURE() << "read";
      } catch (const DefinitionError& error) {
        EXPECT_THAT(error.what(), HasSubstr(c.message));
        // Texts whose form was understood, with just a scancode out of range or a bad frame count,
        // need no example of the form. The expected message's own words decide this, so a new case
        // containing "frames" skips the check.
        if (std::string(c.message).find("out of range") == std::string::npos &&
            std::string(c.message).find("frames") == std::string::npos) {
          EXPECT_THAT(error.what(), HasSubstr("as in nec:0x0401"))
              << "the message shows the form";
        }
      }
    }
  }
}

TEST(Scancode, OnlyScancodesLookLikeThem) {
  // Only the name and colon count here: " foo:bar" passes although its protocol is unknown and
  // "bar" is no number.
  for (const char* text : {"nec:0x1", "rc-mm-12:1", " foo:bar", "RC MM 12:1"})
    EXPECT_TRUE(LooksLikeScancode(text)) << text;
  // The recordings have no colon; the others have an empty name, one that does not begin with a
  // letter, or a character no name may hold.
  for (const char* text :
       {"", "nec", ":0x1", "0000 006D 0000 0001 0156 00AB",
        "+9000 -4500 +560", "carrier 38000 +9000 -4500 +560", "1nec:1",
        "ne.c:1", "-nec:1"})
    EXPECT_FALSE(LooksLikeScancode(text)) << text;
}

}  // namespace
}  // namespace zapline::ir::protocols
