#ifndef ZAPLINE_IR_IR_SIGNAL_H_
#define ZAPLINE_IR_IR_SIGNAL_H_

// The IR library's signal: one press as pulses and spaces (this header),
// the definition texts that describe one (definition.h: Pronto hex and raw
// timing), the promise every signal keeps (signal_check.h), the pace a
// receiver needs between presses (pacing.h), and the small text readers
// the other rooms share (c_number.h, lines.h, ascii_case.h,
// duration_text.h). It uses nothing but the standard library and text/
// (escaping for messages), and nothing of the other rooms of ir/:
// protocols/ (the encoders), databases/ (the signal database formats) and
// transmitters/ (what sends) build on it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zapline::ir {

// Limits every definition is held to. A pulse must fit into one write to
// the kernel (500 ms); a longer silence is slept, but one beyond 10 s is
// taken for a typing error. Carriers outside what LIRC drivers accept are
// refused before anything is sent.
inline constexpr uint32_t kMaxPulseMicros = 500000;
inline constexpr uint32_t kMaxSpaceMicros = 10000000;
inline constexpr uint32_t kMinCarrierHz = 10000;
inline constexpr uint32_t kMaxCarrierHz = 500000;

// A receiver takes a frame of the button it heard last for that button
// still held, until it has seen the button released: the kernel releases
// a key the protocol's repeat period after its last frame plus the
// receiver's timeout. That timeout follows the decoders enabled (13-35 ms
// for one, 60 ms for all); a driver that cannot set it keeps its own, at
// most the kernel's default, 125 ms, which is the figure taken here. A
// press of the same frame as the one before (no toggle bit told them
// apart) begins no sooner than HoldMicros of its protocol's repeat period
// after that one's last pulse, so that pressing the same button again is
// a new press; a press of any other frame follows at once.
inline constexpr uint32_t kReceiverTimeoutMicros = 125000;
constexpr uint32_t HoldMicros(uint32_t repeat_period_micros) {
  return repeat_period_micros + kReceiverTimeoutMicros;
}
// The kernel's repeat period for a protocol it has no decoder of (a LIRC
// remote's, a keymap's timings, a recording), the longest it has for any.
inline constexpr uint32_t kLongestRepeatPeriodMicros = 125000;
// The hold of a press whose protocol is not known: long enough for any.
inline constexpr uint32_t kDefaultHoldMicros =
    HoldMicros(kLongestRepeatPeriodMicros);

// The silence added after a raw timing that ends on a pulse (which gives
// none): long enough for any protocol's release.
inline constexpr uint32_t kDefaultGapMicros = kDefaultHoldMicros;
// The carrier of a raw timing that names none: the most common one.
inline constexpr uint32_t kDefaultCarrierHz = 38000;

// One button press as the transmitters send it: alternating pulse and
// space lengths in microseconds, beginning with a pulse and always ending
// with a space, the silence after the press: the definition's own frame
// period or gap, after which a press of another frame may follow.
struct IrSignal {
  // 0: unmodulated (the pulses are sent as plain light, no carrier).
  uint32_t carrier_hz = 0;
  std::vector<uint32_t> durations;
  // 1-99; 0: the definition gives none, so the device's own is left.
  uint32_t duty_cycle_percent = 0;
  // How long after the press's last pulse a receiver still holds its
  // button (see kReceiverTimeoutMicros): the same frame again within it
  // would be taken for the button held, so it waits till this is over.
  // Not sent, so not compared.
  uint32_t hold_micros = kDefaultHoldMicros;

  bool operator==(const IrSignal& other) const {
    return carrier_hz == other.carrier_hz && durations == other.durations &&
           duty_cycle_percent == other.duty_cycle_percent;
  }
};

// A text that is not a usable signal; what() says what is wrong and where.
class DefinitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure of a transmitter, with a description that says what to do.
class TransmitError : public std::runtime_error {
 public:
  TransmitError(const std::string& what, int os_error = 0)
      : std::runtime_error(what), os_error_(os_error) {}
  // The errno behind it, 0 when there is none.
  int OsError() const { return os_error_; }

 private:
  int os_error_;
};

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_IR_SIGNAL_H_
