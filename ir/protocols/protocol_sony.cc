// Sony SIRC: pulse-length coding. After a 2.4 ms leader each bit is a
// 600 us space and a pulse of 600 (0) or 1200 us (1), least significant
// bit first: the 7-bit command, then the device (and in the 20-bit form
// an 8-bit extension).
#include <cstdint>
#include <vector>

#include "ir/protocols/protocol_frame.h"

namespace zapline::ir::protocols {

namespace {

constexpr uint32_t kSonyUnit = 600;

void SonyField(FrameBuilder& frame, uint32_t value, int bits) {
  for (int i = 0; i < bits; ++i) {
    frame.Space(kSonyUnit);
    frame.Pulse((value >> i & 1) ? 2 * kSonyUnit : kSonyUnit);
  }
}

std::vector<uint32_t> SonyFrame(uint32_t scancode, int device_bits,
                                bool extended) {
  FrameBuilder frame;
  frame.Pulse(4 * kSonyUnit);
  SonyField(frame, scancode & 0x7f, 7);
  SonyField(frame, scancode >> 16, device_bits);
  if (extended) SonyField(frame, scancode >> 8 & 0xff, 8);
  return frame.Finish();
}

}  // namespace

std::vector<uint32_t> EncodeSony12Frame(uint32_t scancode) {
  return SonyFrame(scancode, 5, false);
}

std::vector<uint32_t> EncodeSony15Frame(uint32_t scancode) {
  return SonyFrame(scancode, 8, false);
}

std::vector<uint32_t> EncodeSony20Frame(uint32_t scancode) {
  return SonyFrame(scancode, 5, true);
}

}  // namespace zapline::ir::protocols
