// Philips RC-MM: after a 417 us pulse and 278 us space, every two bits
// (most significant first) are a 166 us pulse and a space of 278, 444,
// 611 or 778 us for 00, 01, 10, 11; a 166 us pulse ends the frame.
#include <cstdint>
#include <vector>

#include "ir/protocols/protocol_frame.h"

namespace zapline::ir::protocols {

std::vector<uint32_t> EncodeRcmmFrame(uint32_t scancode, int bits) {
  static constexpr uint32_t kSymbolSpace[] = {278, 444, 611, 778};
  constexpr uint32_t kPulse = 166;
  FrameBuilder frame;
  frame.Pulse(417);
  frame.Space(278);
  for (int shift = bits - 2; shift >= 0; shift -= 2) {
    frame.Pulse(kPulse);
    frame.Space(kSymbolSpace[scancode >> shift & 3]);
  }
  frame.Pulse(kPulse);
  return frame.Finish();
}

}  // namespace zapline::ir::protocols
