/*
 * Turns named timing parameters into an IR signal. The constructor picks one of three bit layouts
 * and settles each timing it needs, from the caller's map or a default, throwing on the first
 * value out of range. Encode then works from the stored fields alone: it lays header, bits and
 * trailer into a FrameBuilder, appends the closing silence and has the finished durations checked
 * as a whole.
 */
#include "ir/protocols/parametric_protocols.h"

#include <string>

#include "ir/protocols/protocol_frame.h"
#include "ir/signal_check.h"

namespace zapline::ir::protocols {

namespace {

const char kPulseDistance[] = "pulse_distance";
const char kPulseLength[] = "pulse_length";
const char kManchester[] = "manchester";

// Reads the parameters of one protocol, each checked as it is taken.
class Parameters {
 public:
  Parameters(const std::string& protocol,
             const std::map<std::string, int64_t>& given)
      : protocol_(protocol), given_(given) {}

  // A name given as 0 yields 0, not the fallback. Names that are never asked for go unnoticed,
  // which is how receive-only parameters are accepted.
  int64_t Get(const std::string& name, int64_t fallback) const {
    auto found = given_.find(name);
    return found == given_.end() ? fallback : found->second;
  }

  // A length in microseconds; 0 only where `may_be_zero`.
  uint32_t Duration(const std::string& name, int64_t fallback, bool pulse,
                    bool may_be_zero = false) const {
    const int64_t value = Get(name, fallback);
    const int64_t limit = pulse ? kMaxPulseMicros : kMaxSpaceMicros;
    // Checked while still a signed 64-bit value: -5 is refused here, where after the cast it would
    // be 4294967291.
    if (value < 0 || value > limit || (value == 0 && !may_be_zero))
      throw Fail(name, value,
                 std::string("must be a ") + (pulse ? "pulse" : "space") +
                     " of " + (may_be_zero ? "0" : "1") + " to " +
                     std::to_string(limit) + " microseconds" +
                     (pulse ? " (the longest a LIRC transmitter sends in "
                              "one piece)"
                            : " (10 s)"));
    return static_cast<uint32_t>(value);
  }

  // Returns the error instead of throwing it, so the throw stays visible at the place of the
  // check.
  ParameterError Fail(const std::string& name, int64_t value,
                      const std::string& what) const {
    return ParameterError(protocol_ + " parameter " + name + " = " +
                              std::to_string(value) + " " + what,
                          name);
  }

 private:
  // Both members are references, so an instance must not outlive the arguments it was built from;
  // the constructor below keeps its own as a local.
  const std::string& protocol_;
  const std::map<std::string, int64_t>& given_;
};

}  // namespace

// Must accept the same names as the constructor's chain of comparisons; a new protocol has to be
// added to both.
bool ParametricProtocol::Names(const std::string& name) {
  return name == kPulseDistance || name == kPulseLength || name == kManchester;
}

ParametricProtocol::ParametricProtocol(
    const std::string& name, const std::map<std::string, int64_t>& given)
    : name_(name) {
  if (name == kPulseDistance) {
    kind_ = Kind::kPulseDistance;
  } else if (name == kPulseLength) {
    kind_ = Kind::kPulseLength;
  } else if (name == kManchester) {
    kind_ = Kind::kManchester;
  } else {
    throw ParameterError("protocol \"" + name +
                             "\" is not one of pulse_distance, pulse_length "
                             "and manchester",
                         "");
  }
  const Parameters p(name, given);
  const bool manchester = kind_ == Kind::kManchester;

  const int64_t bits = p.Get("bits", manchester ? 14 : 4);
  // This range also keeps the shifts in Encode defined, since the bit index then stays within 0 to
  // 63.
  if (bits < 1 || bits > 64)
    throw p.Fail("bits", bits, "must be 1 to 64");
  bits_ = static_cast<int>(bits);
  reverse_ = p.Get("reverse", 0) != 0;

  const int64_t carrier = p.Get("carrier", kDefaultCarrierHz);
  if (carrier != 0 && (carrier < kMinCarrierHz || carrier > kMaxCarrierHz))
    throw p.Fail("carrier", carrier,
                 "must be " + std::to_string(kMinCarrierHz) + " to " +
                     std::to_string(kMaxCarrierHz) +
                     " Hz, or 0 for unmodulated");
  carrier_hz_ = static_cast<uint32_t>(carrier);

  // Without a header pulse there is no header; a manchester header may be
  // a pulse alone, which the first half of a one lengthens.
  header_pulse_ = p.Duration("header_pulse", manchester ? 0 : 2125, true, true);
  // With no header pulse the given header_space is not even read, so a value out of range there
  // raises no error.
  header_space_ = header_pulse_ == 0
                      ? 0
                      : p.Duration("header_space", manchester ? 0 : 1875,
                                   false, manchester);
  // Encode passes this on for each kind, so zero has to stand for "no trailer" where the kind has
  // none.
  trailer_pulse_ = 0;
  switch (kind_) {
    case Kind::kPulseDistance:
      // The shared pulse is stored for both bit values, as pulse_length does with its shared
      // space, so one branch in Encode serves both kinds.
      one_pulse_ = zero_pulse_ = p.Duration("bit_pulse", 625, true);
      zero_space_ = p.Duration("bit_0_space", 375, false);
      one_space_ = p.Duration("bit_1_space", 1625, false);
      // The last bit's space is only told by the pulse that ends it.
      trailer_pulse_ = p.Duration("trailer_pulse", 625, true);
      break;
    case Kind::kPulseLength:
      zero_pulse_ = p.Duration("bit_0_pulse", 375, true);
      one_pulse_ = p.Duration("bit_1_pulse", 1625, true);
      zero_space_ = one_space_ = p.Duration("bit_space", 625, false);
      break;
    case Kind::kManchester:
      one_pulse_ = p.Duration("one_pulse", 888, true);
      one_space_ = p.Duration("one_space", 888, false);
      zero_pulse_ = p.Duration("zero_pulse", 888, true);
      zero_space_ = p.Duration("zero_space", 888, false);
      break;
  }
}

IrSignal ParametricProtocol::Encode(uint64_t scancode) const {
  // Shifting a 64-bit value by 64 is undefined, hence the test first; at 64 bits any scancode
  // fits. With 8 bits, 0xff shifts to 0 and passes, 0x100 shifts to 1 and is refused.
  if (bits_ < 64 && (scancode >> bits_) != 0)
    throw ParameterError("scancode " + std::to_string(scancode) + " has more "
                             "than the " + std::to_string(bits_) + " bits of "
                             "this " + name_ + " protocol (parameter bits)",
                         "");
  FrameBuilder frame;
  frame.Pulse(header_pulse_);
  frame.Space(header_space_);
  for (int i = 0; i < bits_; ++i) {
    // For 4 bits and scancode 0x1 the order is bits 3, 2, 1, 0, so the one goes last; reversed, it
    // goes first.
    const int bit = reverse_ ? i : bits_ - 1 - i;
    const bool one = (scancode >> bit) & 1;
    switch (kind_) {
      case Kind::kPulseDistance:
      case Kind::kPulseLength:
        frame.Pulse(one ? one_pulse_ : zero_pulse_);
        frame.Space(one ? one_space_ : zero_space_);
        break;
      case Kind::kManchester:
        if (one) {
          frame.Pulse(one_pulse_);
          frame.Space(one_space_);
        } else {
          // A zero is the mirror of a one, so unequal neighbours share a level: at 888 each, 1
          // then 0 gives +888 -1776 +888.
          frame.Space(zero_space_);
          frame.Pulse(zero_pulse_);
        }
        break;
    }
  }
  frame.Pulse(trailer_pulse_);

  IrSignal signal;
  signal.carrier_hz = carrier_hz_;
  // What follows the last pulse is the silence after the press.
  signal.durations = frame.Finish();
  // The frame ends on a pulse here, so this one value completes the pulse/space pairs. It takes
  // the place of the last bit's own space in pulse_length, and in manchester after a final one.
  signal.durations.push_back(kDefaultGapMicros);
  // Every parameter is in range, but manchester halves of one level join
  // into longer pulses, and a pulse may be shorter than a carrier cycle.
  // The form is named only when the check fails (CheckSignal's message
  // then begins ": "): every press passes here.
  try {
    CheckSignal(signal, std::string(), [this](size_t index) {
      return "duration " + std::to_string(index + 1) +
             (kind_ == Kind::kManchester ? " (halves of one level joined)"
                                         : "");
    });
  } catch (const DefinitionError& error) {
    // The parameter name is left empty because a joined pulse may come from several parameters.
    throw ParameterError(
        name_ + " scancode " + std::to_string(scancode) + error.what(), "");
  }
  return signal;
}

}  // namespace zapline::ir::protocols
