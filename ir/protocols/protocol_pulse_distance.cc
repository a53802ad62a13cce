// The pulse-distance protocols: NEC and its extended forms, Sanyo, JVC
// and Sharp. Each bit is a fixed pulse and a space whose length tells
// the bit; bits go least significant first within each field. Timings
// are the kernel's (multiples of the protocol's unit, in whole
// microseconds), so a frame is the one an rc-core transmitter sends for
// the same scancode.
#include <cstdint>
#include <vector>

#include "ir/protocols/protocol_frame.h"

namespace zapline::ir::protocols {

namespace {

constexpr uint32_t kNecUnit = 563;
constexpr uint32_t kJvcUnit = 525;
constexpr uint32_t kSharpUnit = 40;

// NEC and Sanyo share the leader and the bit shapes.
void NecLeader(FrameBuilder& frame) {
  frame.Pulse(16 * kNecUnit);
  frame.Space(8 * kNecUnit);
}

void NecField(FrameBuilder& frame, uint32_t value, int bits) {
  frame.PulseDistance(value, bits, true, kNecUnit, kNecUnit, 3 * kNecUnit);
}

std::vector<uint32_t> NecBytes(uint32_t b0, uint32_t b1, uint32_t b2,
                               uint32_t b3) {
  FrameBuilder frame;
  NecLeader(frame);
  for (uint32_t byte : {b0, b1, b2, b3}) NecField(frame, byte & 0xff, 8);
  frame.Pulse(kNecUnit);
  return frame.Finish();
}

// One half of a Sharp frame: address, command, expansion and check bits.
void SharpHalf(FrameBuilder& frame, uint32_t address, uint32_t command,
               uint32_t expansion, uint32_t check) {
  const uint32_t bits = address | command << 5 | expansion << 13 | check << 14;
  frame.PulseDistance(bits, 15, true, 8 * kSharpUnit, 17 * kSharpUnit,
                      42 * kSharpUnit);
  frame.Pulse(8 * kSharpUnit);
}

}  // namespace

// Address, its complement, command, its complement.
std::vector<uint32_t> EncodeNecFrame(uint32_t scancode) {
  const uint32_t address = scancode >> 8 & 0xff;
  const uint32_t command = scancode & 0xff;
  return NecBytes(address, ~address, command, ~command);
}

// A 16-bit address: no complement of it.
std::vector<uint32_t> EncodeNecxFrame(uint32_t scancode) {
  return NecBytes(scancode >> 16, scancode >> 8, scancode, ~scancode);
}

// No complements at all; the bytes go in the order the kernel's decoder
// reads them back into this scancode.
std::vector<uint32_t> EncodeNec32Frame(uint32_t scancode) {
  return NecBytes(scancode >> 16, scancode >> 24, scancode, scancode >> 8);
}

// A 13-bit address and an 8-bit command, each followed by its complement.
std::vector<uint32_t> EncodeSanyoFrame(uint32_t scancode) {
  const uint32_t address = scancode >> 8 & 0x1fff;
  const uint32_t command = scancode & 0xff;
  FrameBuilder frame;
  NecLeader(frame);
  NecField(frame, address, 13);
  NecField(frame, ~address & 0x1fff, 13);
  NecField(frame, command, 8);
  NecField(frame, ~command & 0xff, 8);
  frame.Pulse(kNecUnit);
  return frame.Finish();
}

// Address byte (the high one), then command byte.
std::vector<uint32_t> EncodeJvcFrame(uint32_t scancode) {
  FrameBuilder frame;
  frame.Pulse(16 * kJvcUnit);
  frame.Space(8 * kJvcUnit);
  frame.PulseDistance(scancode >> 8 & 0xff, 8, true, kJvcUnit, kJvcUnit,
                      3 * kJvcUnit);
  frame.PulseDistance(scancode & 0xff, 8, true, kJvcUnit, kJvcUnit,
                      3 * kJvcUnit);
  frame.Pulse(kJvcUnit);
  return frame.Finish();
}

// Two halves 40 ms apart: the second has the command inverted and the
// expansion and check bits swapped, so a receiver can tell it is the echo.
std::vector<uint32_t> EncodeSharpFrame(uint32_t scancode) {
  const uint32_t address = scancode >> 8 & 0x1f;
  const uint32_t command = scancode & 0xff;
  FrameBuilder frame;
  SharpHalf(frame, address, command, 1, 0);
  frame.Space(1000 * kSharpUnit);
  SharpHalf(frame, address, ~command & 0xff, 0, 1);
  return frame.Finish();
}

}  // namespace zapline::ir::protocols
