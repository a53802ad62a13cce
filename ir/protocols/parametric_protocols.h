#ifndef ZAPLINE_IR_PROTOCOLS_PARAMETRIC_PROTOCOLS_H_
#define ZAPLINE_IR_PROTOCOLS_PARAMETRIC_PROTOCOLS_H_

#include <cstdint>
#include <map>
#include <string>

#include "ir/ir_signal.h"

namespace zapline::ir::protocols {

// A parameter of a parametric protocol that is out of its range, or an
// unknown protocol name; Parameter() names the parameter ("" when the
// protocol or the scancode is to blame) so a reader can point at its line.
class ParameterError : public DefinitionError {
 public:
  ParameterError(const std::string& what, const std::string& parameter)
      : DefinitionError(what), parameter_(parameter) {}
  const std::string& Parameter() const { return parameter_; }

 private:
  std::string parameter_;
};

// The protocols a kernel keymap describes by their timings rather than by
// name, with the parameters (microseconds, bit counts, flags) and defaults
// the kernel's BPF decoders take:
//  - pulse_distance: +header_pulse -header_space [2125 1875], per bit
//    +bit_pulse then -bit_0_space or -bit_1_space [625, 375/1625], then
//    +trailer_pulse [625]; header_pulse = 0 leaves the header out;
//  - pulse_length: the header, per bit +bit_0_pulse or +bit_1_pulse
//    [375/1625] then -bit_space [625], the last space being the silence;
//  - manchester: the optional header [0 0], per bit a 1 as +one_pulse
//    -one_space and a 0 as -zero_space +zero_pulse [888 each], halves of
//    one level joined, a leading space dropped.
// bits [4, or 14 for manchester], most significant first, or least
// significant first when reverse is not 0; carrier [38000 Hz], 0 for
// unmodulated. Parameters the decoders use only for receiving (margin,
// repeat_pulse, toggle_bit, ...) are accepted and play no part.
class ParametricProtocol {
 public:
  // Whether `name` is one of the three protocol names above.
  static bool Names(const std::string& name);

  // Throws ParameterError naming an unknown protocol or a parameter that is
  // out of range (zero where a pulse or space is needed, longer than a
  // transmitter sends, bits outside 1-64).
  ParametricProtocol(const std::string& name,
                     const std::map<std::string, int64_t>& parameters);

  // One press of `scancode`, ending with kDefaultGapMicros of silence,
  // as no frame period is known; no toggle bit is sent, so the same key
  // again waits out the hold (IrSignal::hold_micros, that of a protocol
  // the kernel does not know).
  // Throws ParameterError (Parameter() "") for a scancode with more bits
  // than the protocol has, and for a signal CheckSignal refuses (halves
  // joined into a pulse longer than a transmitter sends, a pulse shorter
  // than one carrier cycle).
  IrSignal Encode(uint64_t scancode) const;

  const std::string& Name() const { return name_; }
  int Bits() const { return bits_; }

 private:
  enum class Kind { kPulseDistance, kPulseLength, kManchester };

  std::string name_;
  Kind kind_;
  int bits_;
  bool reverse_;
  uint32_t carrier_hz_;
  uint32_t header_pulse_, header_space_;
  // pulse_distance: the pulse of every bit and its two spaces.
  // pulse_length: the two pulses and the space of every bit.
  // manchester: the two halves of a one and of a zero.
  uint32_t one_pulse_, one_space_, zero_pulse_, zero_space_;
  uint32_t trailer_pulse_;
};

}  // namespace zapline::ir::protocols

#endif  // ZAPLINE_IR_PROTOCOLS_PARAMETRIC_PROTOCOLS_H_
