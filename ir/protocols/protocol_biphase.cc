// The bi-phase (Manchester) protocols of Philips: RC-5 and its extended
// forms, and RC-6. Every bit is two equal halves of opposite level, most
// significant bit first; halves of the same level next to each other
// join into one pulse or space. The toggle bit is the caller's: 0 on a
// run's first press (as the kernel's encoders always send it), flipped
// from press to press as a remote does, so that each press is a new
// press.
#include <cstdint>
#include <vector>

#include "ir/protocols/protocol_frame.h"

namespace zapline::ir::protocols {

namespace {

// RC-5: a 1 is space then pulse. The first start bit is always 1, so its
// space vanishes before the frame and it shows as the first pulse.
constexpr uint32_t kRc5Half = 889;
// RC-6: a 1 is pulse then space, at half the RC-5 unit; the trailer bit
// (the toggle) has halves of double length.
constexpr uint32_t kRc6Unit = 444;

void Rc5Bits(FrameBuilder& frame, uint32_t value, int count) {
  frame.Biphase(value, count, kRc5Half, false);
}

void Rc6Header(FrameBuilder& frame, uint32_t mode, bool toggle) {
  frame.Pulse(6 * kRc6Unit);
  frame.Space(2 * kRc6Unit);
  frame.Biphase(1, 1, kRc6Unit, true);      // start bit
  frame.Biphase(mode, 3, kRc6Unit, true);   // mode
  frame.Biphase(toggle ? 1 : 0, 1, 2 * kRc6Unit, true);  // trailer bit
}

}  // namespace

// Start bits 1 and "not command bit 6" (field bit 6 of RC-5's extended
// command), toggle, 5 address bits, 6 command bits.
std::vector<uint32_t> EncodeRc5Frame(uint32_t scancode, bool toggle) {
  const uint32_t address = scancode >> 8 & 0x1f;
  const uint32_t command = scancode & 0x7f;
  const uint32_t bits = 1u << 13 | (~command >> 6 & 1) << 12 |
                        uint32_t{toggle} << 11 | address << 6 |
                        (command & 0x3f);
  FrameBuilder frame;
  Rc5Bits(frame, bits, 14);
  return frame.Finish();
}

// RC-5X, 20 bits: start bit 1, the seventh command bit (scancode bit 14)
// inverted, toggle and address as in RC-5, then a four-half-bit space,
// then the command's low 6 bits (scancode bits 13-8) and the 6 data bits
// (bits 5-0).
std::vector<uint32_t> EncodeRc5x20Frame(uint32_t scancode, bool toggle) {
  const uint32_t address = scancode >> 16 & 0x1f;
  const uint32_t command = scancode >> 8 & 0x7f;
  const uint32_t head =
      1u << 7 | (~command >> 6 & 1) << 6 | uint32_t{toggle} << 5 | address;
  FrameBuilder frame;
  Rc5Bits(frame, head, 8);
  frame.Space(4 * kRc5Half);
  Rc5Bits(frame, command & 0x3f, 6);
  Rc5Bits(frame, scancode & 0x3f, 6);
  return frame.Finish();
}

// Streamzap's RC-5 with a 12-bit body: start bit 1, then scancode bits
// 13-0 as they are, bit 12 being the toggle.
std::vector<uint32_t> EncodeRc5SzFrame(uint32_t scancode, bool toggle) {
  FrameBuilder frame;
  Rc5Bits(frame, 1u << 14 | (scancode & 0x2fff) | uint32_t{toggle} << 12,
          15);
  return frame.Finish();
}

std::vector<uint32_t> EncodeRc6Mode0Frame(uint32_t scancode, bool toggle) {
  FrameBuilder frame;
  Rc6Header(frame, 0, toggle);
  frame.Biphase(scancode & 0xffff, 16, kRc6Unit, true);
  return frame.Finish();
}

std::vector<uint32_t> EncodeRc6Mode6aFrame(uint32_t scancode, int bits) {
  FrameBuilder frame;
  // Mode 6A has no toggle here: the MCE form's is bit 15 of its data.
  Rc6Header(frame, 6, false);
  frame.Biphase(scancode, bits, kRc6Unit, true);
  return frame.Finish();
}

}  // namespace zapline::ir::protocols
