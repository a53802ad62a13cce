#include "ir/databases/lircd_encoder.h"

#include <algorithm>

#include "ir/databases/database.h"
#include "ir/signal_check.h"
#include "text/escape.h"

namespace zapline::ir::databases {

using text::Quoted;

namespace {

// LIRC's frame buffer holds this many values; it refuses a longer frame.
constexpr size_t kMaxFrameValues = 256;
// lircd writes a frame and the next of a press in one go when the frame
// leaves less silence than this (its gap, or with CONST_LENGTH what the
// frame leaves of the gap), and separately otherwise.
constexpr uint32_t kSeparateSendGap = 10000;

bool Biphase(const LircRemote& remote) {
  const uint32_t protocol = remote.Protocol();
  return protocol == kLircRc5 || protocol == kLircRc6 || remote.rc6_mask != 0;
}

// LIRC's pulse and space accumulators: equal kinds in a row add up, a
// space before the first pulse is dropped, and the space a frame ends on
// is held back for the gap to replace.
class Frames {
 public:
  // A 0 (one 0 833, zero 833 0: remotes recorded as plain bit levels)
  // adds nothing. LIRC writes the pulse before it and the pulse after it
  // as two values, which the device takes for a pulse and a space; here
  // they join into one pulse, as the remote sends them.
  void Pulse(uint32_t micros) {
    if (micros == 0) return;
    if (pulse_ == 0) {
      if (space_ > 0) Write(space_);
      space_ = 0;
    }
    pulse_ += micros;
  }
  void Space(uint32_t micros) {
    if (micros == 0) return;
    if (out_.size() == start_ && pulse_ == 0 && space_ == 0) return;
    if (space_ == 0) {
      if (pulse_ > 0) Write(pulse_);
      pulse_ = 0;
    }
    space_ += micros;
  }
  // Ends a frame; returns its length, which leaves out the space held back
  // (and what Exclude names).
  uint64_t EndFrame() {
    if (pulse_ > 0) Write(pulse_);
    pulse_ = 0;
    const uint64_t sum = sum_ - excluded_;
    excluded_ = 0;
    return sum;
  }
  size_t FrameValues() const { return out_.size() - start_; }
  // The next frame follows in the same write: the held space and `gap`
  // make one space before it.
  void Join(uint64_t gap) {
    space_ += static_cast<uint32_t>(gap);
    StartFrame();
    carried_ = true;
  }
  // The send ends: its held space gives way to the gap.
  void EndSend(uint64_t gap) {
    out_.push_back(static_cast<uint32_t>(gap));
    space_ = 0;
    StartFrame();
  }
  void StartFrame() {
    start_ = out_.size();
    sum_ = 0;
  }
  // Leaves `micros` out of this frame's length.
  void Exclude(uint64_t micros) { excluded_ += micros; }
  std::vector<uint32_t>& Out() { return out_; }

 private:
  void Write(uint32_t micros) {
    out_.push_back(micros);
    // The space carried over from the frame before is not this frame's.
    if (carried_) {
      carried_ = false;
    } else {
      sum_ += micros;
    }
  }

  std::vector<uint32_t> out_;
  size_t start_ = 0;
  uint64_t sum_ = 0;
  uint64_t excluded_ = 0;
  uint32_t pulse_ = 0;
  uint32_t space_ = 0;
  bool carried_ = false;
};

class Encoder {
 public:
  Encoder(const LircRemote& remote, const LircButton& button,
          uint64_t toggle, const std::string& file)
      : remote_(remote), button_(button), toggle_(toggle), file_(file) {}

  // The silence after the first frame: with CONST_LENGTH what it leaves
  // of the gap, 0 when it leaves nothing (the press is then refused).
  uint64_t FirstSilence() {
    const uint64_t sum = Frame({0, false});
    const uint64_t gap = remote_.Gap();
    if (!remote_.Has(kLircConstLength)) return gap;
    return sum < gap ? gap - sum : 0;
  }

  IrSignal Encode(const std::vector<LircSend>& sends) {
    size_t frames = 0;
    for (const LircSend& send : sends) frames += send.size();
    frames_.Out().reserve(
        frames * (remote_.raw ? button_.raw.size() + 1
                              : 2 * static_cast<size_t>(remote_.TotalBits()) +
                                    12));
    size_t frame_number = 0;
    for (const LircSend& send : sends) {
      for (size_t i = 0; i < send.size(); ++i) {
        const LircFrame& frame = send[i];
        // toggle_mask inverts bits in every second frame of a press.
        invert_ = frame_number++ % 2 == 1;
        const uint64_t sum = Frame(frame);
        if (frames_.FrameValues() == 0)
          throw Fail("sends nothing: the remote has no bits, header or "
                     "pulses");
        if (!remote_.raw && frames_.FrameValues() > kMaxFrameValues)
          throw Fail("makes a frame of " +
                     std::to_string(frames_.FrameValues()) +
                     " pulses and spaces, more than the " +
                     std::to_string(kMaxFrameValues) + " LIRC sends");
        const uint64_t gap = Gap(frame.repeat, sum);
        // The next frame follows in the same write when this one leaves
        // less than 10 ms of silence; otherwise the write ends here and
        // the next waits out the silence.
        if (i + 1 < send.size() && gap < kSeparateSendGap) {
          frames_.Join(gap);
        } else {
          frames_.EndSend(gap);
        }
      }
    }
    IrSignal signal;
    signal.carrier_hz = remote_.frequency;
    signal.duty_cycle_percent = remote_.duty_cycle;
    signal.durations = std::move(frames_.Out());
    Check(signal);
    return signal;
  }

 private:
  DatabaseError Fail(const std::string& what) const {
    return LineError(file_, button_.line,
                     "button " + Quoted(button_.name) + " of remote " +
                         Quoted(remote_.name) + " " + what);
  }

  // The values of one frame; returns its length for CONST_LENGTH.
  uint64_t Frame(const LircFrame& frame) {
    const LircRemote& r = remote_;
    if (r.raw) {
      for (size_t i = 0; i < button_.raw.size(); ++i) {
        if (button_.raw[i] == 0)
          throw Fail("has a duration of 0 (value " + std::to_string(i + 1) +
                     "), which LIRC cannot send either: every pulse and "
                     "space lasts at least 1 microsecond");
        if (i % 2 == 0) {
          frames_.Pulse(button_.raw[i]);
        } else {
          frames_.Space(button_.raw[i]);
        }
      }
      return frames_.EndFrame();
    }
    const bool repeat = frame.repeat;
    if (repeat && r.repeat.Both()) {
      if (r.Has(kLircRepeatHeader) && r.header.Both()) Pair(r.header);
      if (r.plead) frames_.Pulse(r.plead);
      Pair(r.repeat);
      if (r.ptrail) frames_.Pulse(r.ptrail);
      return frames_.EndFrame();
    }
    if (r.header.Both() && !(repeat && r.Has(kLircNoHeadRep))) {
      Pair(r.header);
      // LIRC leaves the header out of a first frame's length then.
      if (r.Has(kLircNoHeadRep))
        frames_.Exclude(uint64_t{r.header.pulse} + r.header.space);
    }
    if (r.plead) frames_.Pulse(r.plead);
    uint64_t code = button_.codes[frame.code];
    if (repeat) code ^= r.repeat_mask & WidthMask(r.bits);
    if (r.pre_data_bits > 0) {
      Bits(r.pre_data, r.pre_data_bits, 0);
      if (r.pre.Both()) Pair(r.pre);
    }
    Bits(code, r.bits, r.pre_data_bits);
    if (r.post_data_bits > 0) {
      if (r.post.Both()) Pair(r.post);
      Bits(r.post_data, r.post_data_bits, r.pre_data_bits + r.bits);
    }
    if (r.ptrail) frames_.Pulse(r.ptrail);
    if (r.foot.Both() && !(repeat && r.Has(kLircNoFootRep))) {
      frames_.Space(r.foot.space);
      frames_.Pulse(r.foot.pulse);
    }
    return frames_.EndFrame();
  }

  void Pair(const LircPair& pair) {
    frames_.Pulse(pair.pulse);
    frames_.Space(pair.space);
  }

  // `width` bits of `value`, most significant first; the first is the
  // word's bit number `offset` (0: the first sent).
  void Bits(uint64_t value, int width, int offset) {
    const LircRemote& r = remote_;
    const int total = r.TotalBits();
    const uint32_t protocol = r.Protocol();
    if (protocol == kLircRcmm) {
      for (int i = 0; i + 1 < width; i += 2) {
        const unsigned symbol =
            static_cast<unsigned>((value >> (width - 2 - i)) & 3);
        Pair(symbol == 0   ? r.zero
             : symbol == 1 ? r.one
             : symbol == 2 ? r.two
                           : r.three);
      }
      return;
    }
    if (protocol == kLircXmp) {
      for (int i = 0; i + 3 < width; i += 4) {
        const uint32_t nibble =
            static_cast<uint32_t>((value >> (width - 4 - i)) & 15);
        frames_.Pulse(r.zero.pulse);
        frames_.Space(r.zero.space + nibble * r.one.space);
      }
      return;
    }
    const bool single_toggle =
        r.toggle_bit_mask != 0 &&
        (r.toggle_bit_mask & (r.toggle_bit_mask - 1)) == 0;
    const bool biphase = Biphase(r);
    for (int i = 0; i < width; ++i) {
      bool bit = ((value >> (width - 1 - i)) & 1) != 0;
      const int position = total - 1 - (offset + i);
      uint64_t mask = 0;
      if (position < 64) mask = uint64_t{1} << position;
      if (r.toggle_bit_mask & mask) {
        const bool state = (toggle_ & mask) != 0;
        bit = single_toggle ? state : bit != state;
      }
      if (invert_ && (r.toggle_mask & mask)) bit = !bit;
      if (biphase) {
        const uint32_t times = (r.rc6_mask & mask) ? 2 : 1;
        if (bit) {
          frames_.Space(times * r.one.space);
          frames_.Pulse(times * r.one.pulse);
        } else {
          frames_.Pulse(times * r.zero.pulse);
          frames_.Space(times * r.zero.space);
        }
      } else if (protocol == kLircSpaceFirst) {
        const LircPair& pair = bit ? r.one : r.zero;
        frames_.Space(pair.space);
        frames_.Pulse(pair.pulse);
      } else {
        Pair(bit ? r.one : r.zero);
      }
    }
  }

  uint64_t Gap(bool repeat, uint64_t sum) const {
    const LircRemote& r = remote_;
    if (repeat && r.repeat.Both() && r.repeat_gap > 0) return r.repeat_gap;
    const uint64_t gap = r.Gap();
    if (!r.Has(kLircConstLength)) return gap;
    if (gap <= sum)
      throw Fail("lasts " + std::to_string(sum) +
                 " microseconds, as long as or longer than the gap " +
                 std::to_string(gap) + " (" + FileLine(file_, r.gap_line) +
                 "), which with CONST_LENGTH is the time from frame to "
                 "frame: make the gap longer");
    return gap - sum;
  }

  // The promise every signal keeps (ir/signal_check.h), in terms of the
  // button.
  void Check(const IrSignal& signal) const {
    try {
      static const std::string kForm = "the LIRC encoding";
      CheckSignal(signal, kForm);
    } catch (const DefinitionError& error) {
      throw Fail(std::string("cannot be sent: ") + error.what());
    }
  }

  const LircRemote& remote_;
  const LircButton& button_;
  const uint64_t toggle_;
  const std::string& file_;
  Frames frames_;
  bool invert_ = false;
};

size_t ChainCode(const LircRemote& remote, size_t codes, size_t send) {
  if (send < codes) return send;
  // XMP starts over at the second code, the others at the first.
  if (remote.Protocol() == kLircXmp && codes > 1)
    return 1 + (send - 1) % (codes - 1);
  return send % codes;
}

size_t Codes(const LircRemote& remote, const LircButton& button) {
  return remote.raw ? 1 : std::max<size_t>(1, button.codes.size());
}

// lircd writes the codes of a chain in one go when the silence after the
// first frame is under 10 ms: with CONST_LENGTH that is what the frame
// leaves of the gap, so a long frame can bring a long gap under it.
bool OneWrite(const LircRemote& remote, const LircButton& button,
              uint64_t toggle) {
  if (!remote.Has(kLircConstLength)) return remote.Gap() < kSeparateSendGap;
  static const std::string kNoFile;
  try {
    return Encoder(remote, button, toggle, kNoFile).FirstSilence() <
           kSeparateSendGap;
  } catch (const DatabaseError&) {
    // A frame that cannot be made is refused when it is encoded.
    return remote.Gap() < kSeparateSendGap;
  }
}

}  // namespace

std::vector<LircSend> LircSimulatorSends(const LircRemote& remote,
                                         const LircButton& button, int count,
                                         uint64_t toggle) {
  const size_t codes = Codes(remote, button);
  const bool one_write = OneWrite(remote, button, toggle);
  std::vector<LircSend> sends;
  for (size_t s = 0; s < static_cast<size_t>(std::max(count, 1)); ++s) {
    if (!one_write) {
      sends.push_back({{ChainCode(remote, codes, s), s > 0}});
    } else {
      LircSend send = {{0, s > 0}};
      for (size_t c = 1; c < codes; ++c) send.push_back({c, true});
      sends.push_back(send);
    }
  }
  return sends;
}

// What lircd 0.10 sends for SEND_ONCE, as its file driver shows it.
std::vector<LircSend> LircPressSends(const LircRemote& remote,
                                     const LircButton& button,
                                     uint64_t toggle) {
  const size_t codes = Codes(remote, button);
  const size_t repeats = static_cast<size_t>(remote.min_repeat);
  std::vector<LircSend> sends;
  if (codes == 1) {
    // The frame and its repeats, each written with the one before while
    // that leaves less than 10 ms of silence.
    LircSend send;
    for (size_t r = 0; r <= repeats; ++r) send.push_back({0, r > 0});
    sends.push_back(send);
    return sends;
  }
  if (!OneWrite(remote, button, toggle)) {
    // Each frame a send of its own. A chain of codes goes round min_repeat
    // times; without min_repeat only its first two codes go out.
    const size_t count = repeats == 0 ? 2 : repeats * codes;
    for (size_t s = 0; s < count; ++s)
      sends.push_back({{ChainCode(remote, codes, s), s > 0}});
    return sends;
  }
  // One write of the whole chain and its min_repeat repeats; the chain is
  // sent once more after it.
  LircSend send;
  for (size_t r = 0; r <= repeats; ++r)
    for (size_t c = 0; c < codes; ++c) send.push_back({c, r > 0 || c > 0});
  sends.push_back(send);
  LircSend again;
  for (size_t c = 0; c < codes; ++c) again.push_back({c, true});
  sends.push_back(again);
  return sends;
}

uint64_t LircInitialToggle(const LircRemote& remote) {
  if (remote.toggle_bit_mask == 0 || remote.buttons.empty() ||
      remote.buttons[0].codes.empty())
    return 0;
  const uint64_t first = remote.buttons[0].codes[0] & remote.toggle_bit_mask;
  return first == 0 ? 0 : first ^ remote.toggle_bit_mask;
}

void CheckLircSendable(const LircRemote& remote, const std::string& file) {
  const std::string name = "remote " + Quoted(remote.name) + " ";
  const uint32_t protocol = remote.Protocol();
  if (protocol == kLircGoldstar || protocol == kLircGrundig ||
      protocol == kLircBo || protocol == kLircSerial)
    throw LineError(
        file, remote.flags_line,
        name +
            "uses a protocol (GOLDSTAR, GRUNDIG, BO or SERIAL) that LIRC "
            "cannot send either");
  if (remote.buttons.empty())
    throw LineError(file, remote.line,
                    name + "has no buttons (an empty template?)");
  // CONST_LENGTH makes the gap the time from one frame's start to the
  // next: without one, LIRC finds every frame too long and sends nothing.
  if (remote.gap == 0 && remote.Has(kLircConstLength))
    throw LineError(file, remote.line,
                    name +
                        "has CONST_LENGTH but no gap, the time from the "
                        "start of one frame to the next, so LIRC sends "
                        "nothing for it either: add a line such as \"gap "
                        "100000\" (microseconds)");
  // A raw button is a recording of its own: one that cannot be sent is
  // refused when it is pressed (EncodeLirc), the others still go.
  if (remote.raw) return;
  if (remote.zero.pulse == 0 && remote.zero.space == 0)
    throw LineError(
        file, remote.line,
        name +
            "has no timings (\"zero\" is 0 0): it was made for a receiver that "
            "decodes in hardware, and LIRC cannot send it either; record the "
            "remote with irrecord to have one that can be sent");
  const int line = remote.zero_line ? remote.zero_line : remote.line;
  // A bit may be a pulse or a space alone, but not nothing at all.
  auto need = [&](const LircPair& pair, const char* field) {
    if (pair.pulse > 0 || pair.space > 0) return;
    throw LineError(file, line,
                    name + "needs a \"" + field +
                        "\" pulse or space above 0 to send its bits");
  };
  if (protocol == kLircXmp) {
    if (remote.zero.pulse == 0 || remote.zero.space == 0)
      throw LineError(file, line,
                      name +
                          "is XMP, whose \"zero\" needs a pulse and a "
                          "space above 0");
  } else {
    need(remote.one, "one");
  }
  if (protocol == kLircRcmm) {
    need(remote.two, "two");
    need(remote.three, "three");
  }
  // RCMM sends its bits two at a time, XMP four: each part must fit.
  if (protocol == kLircRcmm || protocol == kLircXmp) {
    const bool rcmm = protocol == kLircRcmm;
    const int group = rcmm ? 2 : 4;
    for (int bits : {remote.pre_data_bits, remote.bits, remote.post_data_bits})
      if (bits % group != 0)
        throw LineError(file, remote.line,
                        name +
                            (rcmm ? "is RCMM, which sends bits in pairs"
                                  : "is XMP, which sends bits in fours") +
                            ", but has a part of " + std::to_string(bits) +
                            " bits");
  }
}

IrSignal EncodeLirc(const LircRemote& remote, const LircButton& button,
                    const std::vector<LircSend>& sends, uint64_t toggle,
                    const std::string& file) {
  return Encoder(remote, button, toggle, file).Encode(sends);
}

}  // namespace zapline::ir::databases
