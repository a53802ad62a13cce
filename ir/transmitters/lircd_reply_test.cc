// lircd's replies as the reader takes them: where a reply ends, what is
// skipped before it and kept after it, and the bounds on its bytes and
// lines, line ends included.

#include "ir/transmitters/lircd_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir/ir_signal.h"

namespace zapline::ir::transmitters {
namespace {

const char kDaemon[] = "lircd at /run/lirc/lircd";

// A LIST reply of `lines` empty DATA lines.
std::string EmptyLines(size_t lines) {
  return "BEGIN\nLIST\nSUCCESS\nDATA\n" + std::to_string(lines) + "\n" +
         std::string(lines, '\n') + "END\n";
}

TEST(LircdReplyReader, EndsWhereTheReplyEnds) {
  const struct {
    const char* name;
    std::string bytes;
    bool success;
    std::vector<std::string> data;
    std::string after;
  } cases[] = {
      // A count of 0 has no lines to wait for: END follows at once.
      {"DATA 0", "BEGIN\nLIST\nSUCCESS\nDATA\n0\nEND\n", true, {}, ""},
      {"no DATA", "BEGIN\nLIST\nSUCCESS\nEND\nBEGIN\n", true, {}, "BEGIN\n"},
      {"an ERROR saying why", "BEGIN\nLIST\nERROR\nDATA\n1\nbusy\nEND\n",
       false, {"busy"}, ""},
      {"a broadcast and a SIGHUP packet before it",
       "0000000000000001 00 KEY_1 box\nBEGIN\nSIGHUP\nEND\n"
       "BEGIN\nLIST\nSUCCESS\nDATA\n2\nbox\n\nEND\n0000",
       true, {"box", ""}, "0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LircdReplyReader reader(kDaemon, "LIST");
    ASSERT_TRUE(reader.AddBytes(c.bytes));
    EXPECT_EQ(reader.Reply().success, c.success);
    EXPECT_EQ(reader.Reply().data.ToVector(), c.data);
    EXPECT_EQ(reader.BytesAfterReply(), c.after);
  }
}

// The bounds hold the bytes as they arrive: a line end is a byte of the
// reply, and a line is refused as soon as it is too long, not when its end
// comes.
TEST(LircdReplyReader, HoldsARepliesBytesAndLinesToTheirBounds) {
  // The most empty lines that fit into kLircdMaxReplyBytes.
  size_t most = kLircdMaxReplyBytes;
  while (EmptyLines(most).size() > kLircdMaxReplyBytes) --most;
  ASSERT_EQ(EmptyLines(most).size(), kLircdMaxReplyBytes);
  const std::string too_many = "sent more than 1048576 bytes without ending "
                               "its answer to \"LIST\"";
  const std::string too_long = "answered \"LIST\" with a line of more than "
                               "65536 bytes";
  const std::string longest(kLircdMaxLineBytes, 'x');
  const struct {
    const char* name;
    std::string bytes;
    std::string refusal;  // empty: the reply is read whole
  } cases[] = {
      {"1 MiB of empty lines", EmptyLines(most), ""},
      {"a line end more", EmptyLines(most + 1), too_many},
      {"the longest line", "BEGIN\nLIST\nSUCCESS\nDATA\n1\n" + longest +
                               "\nEND\n", ""},
      {"a line a byte longer", "BEGIN\nLIST\nSUCCESS\nDATA\n1\n" + longest +
                                   "x\nEND\n", too_long},
      {"a line a byte longer that has not ended", longest + "x", too_long},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LircdReplyReader reader(kDaemon, "LIST");
    try {
      const bool complete = reader.AddBytes(c.bytes);
      EXPECT_TRUE(c.refusal.empty()) << "not refused";
      EXPECT_TRUE(complete);
    } catch (const TransmitError& error) {
      EXPECT_PRED_FORMAT2(::testing::IsSubstring, c.refusal, error.what());
      EXPECT_FALSE(c.refusal.empty());
    }
  }
}

}  // namespace
}  // namespace zapline::ir::transmitters
