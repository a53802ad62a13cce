// The iMON PAD remote's protocol: 31 bits, most significant first, each
// two 416 us slots. The second slot carries the bit (a pulse for 0, a
// space for 1); the first is a check slot, a pulse only for the bits
// named in kCheckBits when both this bit and the next higher one are 0,
// a space otherwise. A leading 416 us pulse starts the frame.
#include <cstdint>
#include <vector>

#include "ir/protocols/protocol_frame.h"

namespace zapline::ir::protocols {

namespace {

constexpr uint32_t kImonUnit = 416;
constexpr uint32_t kCheckBits = 1u << 30 | 1u << 25 | 1u << 24 | 0x7f0000u |
                                0x7e00u;  // 30, 25, 24, 22-16, 14-9

void Slot(FrameBuilder& frame, bool pulse) {
  if (pulse) {
    frame.Pulse(kImonUnit);
  } else {
    frame.Space(kImonUnit);
  }
}

}  // namespace

std::vector<uint32_t> EncodeImonFrame(uint32_t scancode) {
  FrameBuilder frame;
  frame.Pulse(kImonUnit);
  for (int bit = 30; bit >= 0; --bit) {
    const uint64_t this_and_higher = uint64_t{3} << bit;
    Slot(frame, (kCheckBits >> bit & 1) && (scancode & this_and_higher) == 0);
    Slot(frame, (scancode >> bit & 1) == 0);
  }
  return frame.Finish();
}

}  // namespace zapline::ir::protocols
