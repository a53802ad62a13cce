#ifndef ZAPLINE_IR_PROTOCOLS_PROTOCOL_FRAME_H_
#define ZAPLINE_IR_PROTOCOLS_PROTOCOL_FRAME_H_

#include <cstdint>
#include <vector>

namespace zapline::ir::protocols {

// Builds one frame of a protocol encoder. A pulse or space that follows
// one of the same kind is added to it, which is how the half-bits of a
// bi-phase code join, so the result always alternates; one of length 0
// adds nothing (a part a protocol leaves out). A frame begins with a
// pulse (a space before the first pulse is dropped) and Finish() drops a
// final space: the silence after a frame is not part of it.
class FrameBuilder {
 public:
  void Pulse(uint32_t micros) { Add(true, micros); }
  void Space(uint32_t micros) { Add(false, micros); }

  // `count` bits of `value`, most or least significant first, each as a
  // pulse followed by a space whose length tells the bit (pulse-distance
  // coding).
  void PulseDistance(uint32_t value, int count, bool lsb_first,
                     uint32_t pulse, uint32_t space_0, uint32_t space_1);

  // `count` bits of `value`, most significant first, each as two halves
  // of `half` microseconds; a 1 is pulse then space when `one_pulse_first`
  // (RC-6), space then pulse otherwise (RC-5).
  void Biphase(uint32_t value, int count, uint32_t half,
               bool one_pulse_first);

  std::vector<uint32_t> Finish();

 private:
  void Add(bool pulse, uint32_t micros);

  std::vector<uint32_t> durations_;
};

// The frames, ending on a pulse, of scancodes already checked against
// the protocol's scancode bits.
std::vector<uint32_t> EncodeNecFrame(uint32_t scancode);
std::vector<uint32_t> EncodeNecxFrame(uint32_t scancode);
std::vector<uint32_t> EncodeNec32Frame(uint32_t scancode);
std::vector<uint32_t> EncodeSanyoFrame(uint32_t scancode);
std::vector<uint32_t> EncodeJvcFrame(uint32_t scancode);
std::vector<uint32_t> EncodeSharpFrame(uint32_t scancode);
std::vector<uint32_t> EncodeSony12Frame(uint32_t scancode);
std::vector<uint32_t> EncodeSony15Frame(uint32_t scancode);
std::vector<uint32_t> EncodeSony20Frame(uint32_t scancode);
// RC-5 and its forms, and RC-6 mode 0, with their toggle bit 1 when
// `toggle` is true.
std::vector<uint32_t> EncodeRc5Frame(uint32_t scancode, bool toggle);
std::vector<uint32_t> EncodeRc5x20Frame(uint32_t scancode, bool toggle);
std::vector<uint32_t> EncodeRc5SzFrame(uint32_t scancode, bool toggle);
std::vector<uint32_t> EncodeRc6Mode0Frame(uint32_t scancode, bool toggle);
// Mode 6A with `bits` data bits (20, 24 or 32; the MCE variant is 32).
std::vector<uint32_t> EncodeRc6Mode6aFrame(uint32_t scancode, int bits);
std::vector<uint32_t> EncodeImonFrame(uint32_t scancode);
// RC-MM with `bits` data bits (12, 24 or 32).
std::vector<uint32_t> EncodeRcmmFrame(uint32_t scancode, int bits);

}  // namespace zapline::ir::protocols

#endif  // ZAPLINE_IR_PROTOCOLS_PROTOCOL_FRAME_H_
