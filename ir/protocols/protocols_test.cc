// The protocol encoders against the protocols' published timings as the
// kernel's encoders use them. The frames are read back here bit by bit,
// independently of how they were built, so a wrong field order, bit order
// or complement shows as the wrong bits rather than as a different
// restatement of the same code.

#include "ir/protocols/protocols.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zapline::ir::protocols {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::vector<uint32_t> Frame(const std::string& protocol, uint64_t scancode,
                            bool toggle = false) {
  std::vector<uint32_t> durations =
      EncodeScancode(protocol, scancode, toggle, 1).durations;
  durations.pop_back();  // the silence after the frame
  return durations;
}

// The frame as levels of `unit`-long slots, '1' for a pulse: bi-phase
// halves and pulse-distance units read the same way. Empty if a value is
// not a whole number of units.
std::string Slots(const std::vector<uint32_t>& durations, uint32_t unit) {
  std::string slots;
  for (size_t i = 0; i < durations.size(); ++i) {
    if (durations[i] % unit != 0) return "";
    slots.append(durations[i] / unit, i % 2 == 0 ? '1' : '0');
  }
  return slots;
}

// Bi-phase bits from half-bit slots; `one` is the pair a 1 is ("10" for
// RC-6, "01" for RC-5). A pair that is neither shows as '?'.
std::string BiphaseBits(const std::string& slots, const std::string& one) {
  const std::string zero = {one[1], one[0]};
  std::string bits;
  for (size_t i = 0; i + 1 < slots.size(); i += 2) {
    const std::string pair = slots.substr(i, 2);
    bits += pair == one ? '1' : pair == zero ? '0' : '?';
  }
  return bits;
}

// Pulse-distance bits: after `skip` leading values, each pulse and the
// space after it; a space longer than `threshold` is a 1.
std::string DistanceBits(const std::vector<uint32_t>& durations, size_t skip,
                         uint32_t threshold) {
  std::string bits;
  for (size_t i = skip + 1; i < durations.size(); i += 2)
    bits += durations[i] > threshold ? '1' : '0';
  return bits;
}

// The bits each frame carries, in the order they are sent, for the edges
// of every protocol's range and bit patterns that show order and
// complements. Spaces in the expected text only group the fields.
struct BitsCase {
  const char* protocol;
  uint64_t scancode;
  const char* bits;
};

std::string Compact(const char* text) {
  std::string compact;
  for (const char* c = text; *c; ++c)
    if (*c != ' ') compact += *c;
  return compact;
}

TEST(ProtocolEncoders, NecFamilyBytesGoLeastSignificantBitFirst) {
  const BitsCase cases[] = {
      {"nec", 0x0000, "00000000 11111111 00000000 11111111"},
      {"nec", 0xffff, "11111111 00000000 11111111 00000000"},
      {"nec", 0x0401, "00100000 11011111 10000000 01111111"},
      {"necx", 0x123401, "01001000 00101100 10000000 01111111"},
      {"necx", 0xffffff, "11111111 11111111 11111111 00000000"},
      // nec32 sends bits 23-16, 31-24, 7-0, 15-8: the order the kernel
      // decoder reads back into the same scancode.
      {"nec32", 0x12345678, "00101100 01001000 00011110 01101010"},
      {"nec32", 0x00000000, "00000000 00000000 00000000 00000000"},
      {"nec32", 0xffffffff, "11111111 11111111 11111111 11111111"},
      {"sanyo", 0x1234ab,
       "0010110001001 1101001110110 11010101 00101010"},
      {"sanyo", 0x1fffff,
       "1111111111111 0000000000000 11111111 00000000"},
      {"jvc", 0x1234, "01001000 00101100"},
      {"jvc", 0xff00, "11111111 00000000"},
  };
  for (const BitsCase& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.scancode));
    const std::vector<uint32_t> frame = Frame(c.protocol, c.scancode);
    const bool jvc = std::string(c.protocol) == "jvc";
    const uint32_t unit = jvc ? 525 : 563;
    EXPECT_EQ(frame[0], 16 * unit);
    EXPECT_EQ(frame[1], 8 * unit);
    EXPECT_EQ(frame.back(), unit);
    for (size_t i = 2; i < frame.size(); i += 2) EXPECT_EQ(frame[i], unit);
    for (size_t i = 3; i < frame.size(); i += 2)
      EXPECT_TRUE(frame[i] == unit || frame[i] == 3 * unit) << i;
    EXPECT_EQ(DistanceBits(frame, 2, 2 * unit), Compact(c.bits));
  }
}

// Sharp: address, command, expansion and check bits, then 40 ms, then the
// same address with the command inverted and the two flags swapped. The
// spaces are the kernel's 680 and 1680 us.
TEST(ProtocolEncoders, SharpSendsTheFrameAndItsEcho) {
  const BitsCase cases[] = {
      {"sharp", 0x1234, "01001 00101100 10 01001 11010011 01"},
      {"sharp", 0x0000, "00000 00000000 10 00000 11111111 01"},
      {"sharp", 0x1fff, "11111 11111111 10 11111 00000000 01"},
  };
  for (const BitsCase& c : cases) {
    SCOPED_TRACE(c.scancode);
    const std::vector<uint32_t> frame = Frame(c.protocol, c.scancode);
    ASSERT_EQ(frame.size(), 63u);
    EXPECT_EQ(frame[31], 40000u);
    std::string bits;
    for (size_t i = 0; i < frame.size(); i += 2) EXPECT_EQ(frame[i], 320u);
    for (size_t i = 1; i < frame.size(); i += 2) {
      if (i == 31) continue;  // the echo's space is no bit
      EXPECT_TRUE(frame[i] == 680 || frame[i] == 1680) << i;
      bits += frame[i] == 1680 ? '1' : '0';
    }
    EXPECT_EQ(bits, Compact(c.bits));
  }
}

// Sony: the 7-bit command, then the device (and the extension), least
// significant bit first, each bit told by its pulse: 1200 us for 1.
TEST(ProtocolEncoders, SonyFieldsGoCommandFirst) {
  const BitsCase cases[] = {
      {"sony12", 0x10001, "1000000 10000"},
      {"sony12", 0x1f007f, "1111111 11111"},
      {"sony15", 0x800001, "1000000 00000001"},
      {"sony15", 0xff0000, "0000000 11111111"},
      {"sony20", 0x10801, "1000000 10000 00010000"},
      {"sony20", 0x1fff7f, "1111111 11111 11111111"},
      {"sony20", 0, "0000000 00000 00000000"},
  };
  for (const BitsCase& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.scancode));
    const std::vector<uint32_t> frame = Frame(c.protocol, c.scancode);
    EXPECT_EQ(frame[0], 2400u);
    std::string bits;
    for (size_t i = 1; i < frame.size(); i += 2) {
      EXPECT_EQ(frame[i], 600u);
      EXPECT_TRUE(frame[i + 1] == 600 || frame[i + 1] == 1200);
      bits += frame[i + 1] == 1200 ? '1' : '0';
    }
    EXPECT_EQ(bits, Compact(c.bits));
  }
}

// RC-5: start bit 1 (its leading space is not sent), the second start bit
// is the inverted command bit 6, toggle 0, 5 address bits, 6 command bits;
// RC-5X has the 3556 us space after the address. Halves of 889 us.
TEST(ProtocolEncoders, Rc5FieldsAndTheInvertedSecondStartBit) {
  const BitsCase cases[] = {
      {"rc5", 0x1e01, "1 1 0 11110 000001"},
      {"rc5", 0x0000, "1 1 0 00000 000000"},
      {"rc5", 0x1f7f, "1 0 0 11111 111111"},
      {"rc5", 0x0040, "1 0 0 00000 000000"},
      {"rc5_sz", 0x2e01, "1 1 0 111000000001"},
      {"rc5_sz", 0x0000, "1 0 0 000000000000"},
      {"rc5_sz", 0x2fff, "1 1 0 111111111111"},
  };
  for (const BitsCase& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.scancode));
    const std::string slots = "0" + Slots(Frame(c.protocol, c.scancode), 889);
    EXPECT_EQ(BiphaseBits(slots + "0", "01"), Compact(c.bits));
  }

  const BitsCase extended[] = {
      {"rc5x_20", 0x1e0101, "1 1 0 11110 000001 000001"},
      {"rc5x_20", 0x000000, "1 1 0 00000 000000 000000"},
      {"rc5x_20", 0x1f7f3f, "1 0 0 11111 111111 111111"},
      {"rc5x_20", 0x004000, "1 0 0 00000 000000 000000"},
  };
  for (const BitsCase& c : extended) {
    SCOPED_TRACE(c.scancode);
    std::string slots = "0" + Slots(Frame(c.protocol, c.scancode), 889) + "0";
    const std::string bits = Compact(c.bits);
    // The 4 half-bits of space after the first 8 bits.
    ASSERT_EQ(slots.substr(16, 4), "0000");
    slots.erase(16, 4);
    EXPECT_EQ(BiphaseBits(slots, "01"), bits);
  }
}

// RC-6: leader 2664 + 888, start bit 1, mode, the trailer bit at double
// length (sent as 0), the data; a 1 is pulse then space, halves of 444.
TEST(ProtocolEncoders, Rc6HeaderModeAndData) {
  const BitsCase cases[] = {
      {"rc6_0", 0x1234, "1 000 0001001000110100"},
      {"rc6_0", 0xffff, "1 000 1111111111111111"},
      {"rc6_0", 0x0000, "1 000 0000000000000000"},
      {"rc6_6a_20", 0x12345, "1 110 00010010001101000101"},
      {"rc6_6a_24", 0xffffff, "1 110 111111111111111111111111"},
      {"rc6_6a_32", 0x00000000, "1 110 00000000000000000000000000000000"},
      {"rc6_mce", 0x800f0410, "1 110 10000000000011110000010000010000"},
      // The MCE toggle, bit 15, goes out as given.
      {"rc6_mce", 0x800f8410, "1 110 10000000000011111000010000010000"},
  };
  for (const BitsCase& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.scancode));
    std::string slots = Slots(Frame(c.protocol, c.scancode), 444) + "0";
    ASSERT_EQ(slots.substr(0, 8), "11111100");
    ASSERT_EQ(slots.substr(16, 4), "0011") << "trailer bit, 0, double";
    slots.erase(16, 4);
    EXPECT_EQ(BiphaseBits(slots.substr(8), "10"), Compact(c.bits));
  }
}

// iMON and RC-MM have no encoder in ir-ctl to compare with: whole frames
// as the kernel's encoders build them.
TEST(ProtocolEncoders, KernelOnlyProtocolsWholeFrames) {
  const struct {
    const char* protocol;
    uint64_t scancode;
    std::vector<uint32_t> frame;
  } cases[] = {
      {"imon", 0x1234, {1248, 416, 416, 416, 416,  416, 416,  416, 2080,
                        416,  6240, 416, 2080, 1248, 1248, 1248, 416, 416,
                        416,  416,  416, 2080, 416,  1248, 416,  416, 416}},
      // Every data slot a space, and no check slot a pulse: only the start.
      {"imon", 0x7fffffff, {416}},
      {"rc_mm_12", 0x123, {417, 278, 166, 278, 166, 444, 166, 278, 166, 611,
                           166, 278, 166, 778, 166}},
      {"rc_mm_24", 0xffffff, {417, 278, 166, 778, 166, 778, 166, 778, 166,
                              778, 166, 778, 166, 778, 166, 778, 166, 778,
                              166, 778, 166, 778, 166, 778, 166, 778, 166}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.scancode));
    EXPECT_THAT(Frame(c.protocol, c.scancode), ElementsAreArray(c.frame));
  }
  // 00 01 10 11 as the four symbol spaces, most significant pair first.
  const std::vector<uint32_t> rcmm = Frame("rc_mm_32", 0x1b1b1b1b);
  ASSERT_EQ(rcmm.size(), 35u);
  for (size_t i = 0; i < 16; ++i)
    EXPECT_EQ(rcmm[3 + 2 * i], (std::vector<uint32_t>{278, 444, 611,
                                                       778})[i % 4]);
}

// The silence after a frame keeps the protocol's frame period (start to
// start: RC-5 128 bit times, RC-6 106.6 ms, NEC 108, Sony 45, JVC 60) and
// is never less than the gap the kernel's decoder waits for; whatever
// button comes next. The hold, which only the same frame again waits
// out, is the kernel's repeat period for the protocol plus the receiver
// timeout (125 ms): NEC 110 ms, Sony 100, JVC, Sanyo and Sharp 125, RC-5,
// RC-6, iMON and RC-MM 114.
TEST(ProtocolEncoders, TheSilenceAfterAPressKeepsTheFramePeriod) {
  const struct {
    const char* protocol;
    uint64_t scancode;
    uint64_t period;  // 0: the silence below is what counts
    uint32_t silence;
    uint32_t hold;
    uint32_t carrier;
  } cases[] = {
      {"rc5", 0x1e01, 113792, 0, 239000, 36000},
      {"rc5x_20", 0x1f7f3f, 113792, 0, 239000, 36000},
      {"rc5_sz", 0x2e01, 113792, 0, 239000, 36000},
      {"rc6_0", 0x1234, 106560, 0, 239000, 36000},
      {"rc6_mce", 0x800f0410, 106560, 0, 239000, 36000},
      // 0x800f in bits 31-16 makes it an MCE frame, whatever its name.
      {"rc6_6a_32", 0x800f0410, 106560, 0, 239000, 36000},
      {"nec", 0x0401, 108000, 0, 235000, 38000},
      {"necx", 0xffffff, 108000, 0, 235000, 38000},
      {"nec32", 0, 108000, 0, 235000, 38000},
      {"sanyo", 0x1fffff, 108000, 0, 250000, 38000},
      {"sony12", 0, 45000, 0, 225000, 40000},
      {"sony20", 0x1fff7f, 45000, 0, 225000, 40000},
      // A frame too long for the period: the decoder's gap after it.
      {"jvc", 0xffff, 0, 18375, 250000, 38000},
      {"jvc", 0, 60000, 0, 250000, 38000},
      {"sharp", 0x1fff, 0, 40000, 250000, 38000},
      {"rc6_6a_20", 0x12345, 106560, 0, 239000, 36000},
      {"rc6_6a_32", 0x12345678, 106560, 0, 239000, 36000},
      // Not an MCE frame: bit 15 is data to a receiver, so it stays.
      {"rc6_mce", 0x12345678, 106560, 0, 239000, 36000},
      {"imon", 0, 0, 63 * 416, 239000, 38000},
      {"rc_mm_32", 0xffffffff, 27778, 0, 239000, 36000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.scancode));
    for (bool toggle : {false, true}) {
      const IrSignal signal = EncodeScancode(c.protocol, c.scancode, toggle);
      EXPECT_EQ(signal.carrier_hz, c.carrier);
      EXPECT_EQ(signal.duty_cycle_percent, 0u);
      EXPECT_EQ(signal.hold_micros, c.hold);
      uint64_t total = 0;
      for (uint32_t micros : signal.durations) total += micros;
      // Sony presses are three frames, each keeping the period.
      if (c.period != 0)
        EXPECT_EQ(total, c.period * PressFrames(c.protocol));
      else
        EXPECT_EQ(signal.durations.back(), c.silence);
    }
    const bool toggles = std::string(c.protocol).rfind("rc5", 0) == 0 ||
                         std::string(c.protocol) == "rc6_0" ||
                         c.scancode >> 16 == 0x800f;
    EXPECT_EQ(EncodeScancode(c.protocol, c.scancode, true) ==
                  EncodeScancode(c.protocol, c.scancode),
              !toggles)
        << "a protocol without a toggle sends the same either way";
  }
}

// A press as a remote sends it while its button is held: Sony's three
// frames, or the count a definition asks for, each the same frame and
// starting one frame period after the one before.
TEST(ProtocolEncoders, APressIsItsProtocolsFramesAtTheFramePeriod) {
  const struct {
    const char* protocol;
    uint64_t scancode;
    int asked;  // 0: the protocol's own
    size_t frames;
    uint64_t period;
  } cases[] = {
      {"sony12", 0x10001, 0, 3, 45000},
      {"sony15", 0xff007f, 0, 3, 45000},
      {"sony20", 0x1fff7f, 0, 3, 45000},
      {"sony12", 0x10001, 5, 5, 45000},
      {"sony12", 0x10001, 1, 1, 45000},
      {"nec", 0x0401, 0, 1, 108000},
      {"nec", 0x0401, 2, 2, 108000},
      {"rc5", 0x1e01, 3, 3, 113792},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + " *" + std::to_string(c.asked));
    const std::vector<uint32_t> one = Frame(c.protocol, c.scancode, true);
    const IrSignal press = EncodeScancode(c.protocol, c.scancode, true, c.asked);
    ASSERT_EQ(press.durations.size(), c.frames * (one.size() + 1));
    for (size_t frame = 0; frame < c.frames; ++frame) {
      const auto begin = press.durations.begin() + frame * (one.size() + 1);
      EXPECT_EQ(std::vector<uint32_t>(begin, begin + one.size()), one)
          << "frame " << frame;
      uint64_t length = 0;
      for (auto it = begin; it != begin + one.size() + 1; ++it) length += *it;
      EXPECT_EQ(length, c.period) << "frame " << frame;
    }
    EXPECT_EQ(press.hold_micros, ProtocolHoldMicros(c.protocol));
  }
  for (int frames : {-1, kMaxPressFrames + 1})
    EXPECT_THROW(EncodeScancode("sony12", 0x10001, false, frames),
                 DefinitionError);
}

// The toggle of a press that is not a run's first: RC-5's third bit, the
// RC-6 mode 0 trailer bit, bit 15 of an MCE frame flipped from the
// scancode as given; the frame is otherwise the same.
TEST(ProtocolEncoders, ATogglePressFlipsTheToggleBitAlone) {
  const BitsCase rc5[] = {
      {"rc5", 0x1e01, "1 1 1 11110 000001"},
      {"rc5", 0x1f7f, "1 0 1 11111 111111"},
      {"rc5_sz", 0x2e01, "1 1 1 111000000001"},
  };
  for (const BitsCase& c : rc5) {
    SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.scancode));
    const std::string slots =
        "0" + Slots(Frame(c.protocol, c.scancode, true), 889);
    EXPECT_EQ(BiphaseBits(slots + "0", "01"), Compact(c.bits));
  }
  std::string slots = "0" + Slots(Frame("rc5x_20", 0x1e0101, true), 889) + "0";
  slots.erase(16, 4);
  EXPECT_EQ(BiphaseBits(slots, "01"), Compact("1 1 1 11110 000001 000001"));

  const BitsCase rc6[] = {
      {"rc6_0", 0x1234, "1 000 0001001000110100"},
      {"rc6_0", 0xffff, "1 000 1111111111111111"},
  };
  for (const BitsCase& c : rc6) {
    SCOPED_TRACE(c.scancode);
    std::string slots = Slots(Frame(c.protocol, c.scancode, true), 444) + "0";
    ASSERT_EQ(slots.substr(16, 4), "1100") << "trailer bit, 1, double";
    slots.erase(16, 4);
    EXPECT_EQ(BiphaseBits(slots.substr(8), "10"), Compact(c.bits));
  }
  EXPECT_EQ(EncodeScancode("rc6_mce", 0x800f0410, true),
            EncodeScancode("rc6_mce", 0x800f8410));
  EXPECT_EQ(EncodeScancode("rc6_mce", 0x800f8410, true),
            EncodeScancode("rc6_mce", 0x800f0410));
  EXPECT_EQ(EncodeScancode("rc6_6a_32", 0x800f0410, true),
            EncodeScancode("rc6_6a_32", 0x800f8410));
}

// What every frame promises the transmitters, over each protocol's range:
// a pulse first, pulse and space alternating and ending with a space, no
// zero, within one LIRC write (1023 values, 500 ms).
TEST(ProtocolEncoders, EveryFrameIsSendable) {
  const char* protocols[] = {
      "rc5",       "rc5x_20",   "rc5_sz",    "jvc",     "sony12",
      "sony15",    "sony20",    "nec",       "necx",    "nec32",
      "sanyo",     "rc6_0",     "rc6_6a_20", "rc6_6a_24", "rc6_6a_32",
      "rc6_mce",   "sharp",     "imon",      "rc_mm_12", "rc_mm_24",
      "rc_mm_32"};
  const uint32_t patterns[] = {0,          0xffffffff, 0x55555555,
                               0xaaaaaaaa, 0x12345678, 0x80000001,
                               0x0f0f0f0f, 0xdeadbeef};
  for (const char* protocol : protocols) {
    ASSERT_TRUE(IsProtocolName(protocol)) << protocol;
    const uint32_t mask = ScancodeMask(protocol);
    for (uint32_t pattern : patterns) {
      SCOPED_TRACE(std::string(protocol) + " " + std::to_string(pattern));
      const IrSignal signal = EncodeScancode(protocol, pattern & mask);
      ASSERT_GE(signal.durations.size(), 2u);
      EXPECT_EQ(signal.durations.size() % 2, 0u);
      EXPECT_LE(signal.durations.size(), 1024u);
      uint64_t frame = 0;
      for (size_t i = 0; i < signal.durations.size(); ++i) {
        EXPECT_GT(signal.durations[i], 0u) << i;
        if (i + 1 < signal.durations.size()) frame += signal.durations[i];
      }
      EXPECT_LE(frame, 500000u);
      EXPECT_LE(signal.durations.back(), kMaxSpaceMicros);
    }
  }
}

TEST(ProtocolEncoders, NamesAreMatchedAsIrCtlMatchesThem) {
  for (const char* name : {"nec", "NEC", "rc-5-sz", "rc5sz", "RC6_MCE",
                           "rc-6-mce", "rc mm 12", "Sony-12", "nec-x"})
    EXPECT_TRUE(IsProtocolName(name)) << name;
  // Families without their variant, and protocols with no scancode frame.
  for (const char* name : {"", "rc6", "sony", "rc-mm", "rc5x", "xmp", "cec",
                           "unknown", "pulse_distance", "nec 32 bit"})
    EXPECT_FALSE(IsProtocolName(name)) << name;
  EXPECT_EQ(EncodeScancode("rc-5-sz", 0x2e01),
            EncodeScancode("rc5_sz", 0x2e01));
  EXPECT_THROW(ScancodeMask("rc6"), DefinitionError);
}

TEST(ProtocolEncoders, RefusesScancodesOutOfRangeAndSaysTheRange) {
  const struct {
    const char* protocol;
    uint64_t scancode;
    const char* message;
  } cases[] = {
      {"nec", 0x10000,
       "nec scancode 0x10000 is out of range: nec scancodes are 0 to 0xffff"},
      {"necx", 0x1000000, "necx scancodes are 0 to 0xffffff"},
      {"nec32", 0x100000000, "nec32 scancodes are 0 to 0xffffffff"},
      {"rc5", 0x80, "rc5 scancodes use only the bits 0x1f7f (address 0-31"},
      {"rc5", 0x2000, "use only the bits 0x1f7f"},
      {"rc5_sz", 0x1000, "use only the bits 0x2fff"},
      {"rc5x_20", 0x40, "use only the bits 0x1f7f3f"},
      {"sony12", 0x80, "use only the bits 0x1f007f"},
      {"sony15", 0x1000000, "use only the bits 0xff007f"},
      {"sony20", 0x200000, "use only the bits 0x1fff7f"},
      {"sanyo", 0x200000, "sanyo scancodes are 0 to 0x1fffff"},
      {"sharp", 0x2000, "sharp scancodes are 0 to 0x1fff"},
      {"imon", 0x80000000, "imon scancodes are 0 to 0x7fffffff"},
      {"rc_mm_12", 0x1000, "rc_mm_12 scancodes are 0 to 0xfff"},
      {"rc6_0", 0x10000, "rc6_0 scancodes are 0 to 0xffff"},
  };
  for (const auto& c : cases) {
    try {
      EncodeScancode(c.protocol, c.scancode);
      ADD_FAILURE() << c.protocol << " " << c.scancode << " was encoded";
    } catch (const DefinitionError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
  try {
    EncodeScancode("rc6", 1);
    ADD_FAILURE() << "rc6 was encoded";
  } catch (const DefinitionError& error) {
    EXPECT_THAT(error.what(), HasSubstr("\"rc6\" is not a protocol"));
    EXPECT_THAT(error.what(), HasSubstr("rc6_0, rc6_6a_20"));
  }
}

}  // namespace
}  // namespace zapline::ir::protocols
