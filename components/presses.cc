#include "components/presses.h"

#include "ir/protocols/scancode.h"

namespace zapline::component {

Presses::Presses(ir::transmitters::Transmitter& transmitter)
    : transmitter_(transmitter) {}

Presses::~Presses() {
  if (!pressed_) return;
  try {
    transmitter_.KeepQuiet(last_hold_micros_);
  } catch (...) {
  }
}

void Presses::Press(const std::string& definition) {
  const ir::IrSignal signal =
      ir::protocols::ParseDefinition(definition, toggle_);
  // What a receiver decodes: the pulses and spaces, not the silence after
  // them (nor the carrier, which a receiver does not tell apart).
  std::vector<uint32_t> frame(signal.durations.begin(),
                              signal.durations.end() - 1);
  if (pressed_ && frame == last_frame_)
    transmitter_.KeepQuiet(last_hold_micros_);
  transmitter_.Send(signal);
  last_frame_ = std::move(frame);
  last_hold_micros_ = signal.hold_micros;
  pressed_ = true;
  toggle_ = !toggle_;
}

}  // namespace zapline::component
