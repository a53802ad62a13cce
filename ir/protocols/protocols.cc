#include "ir/protocols/protocols.h"

#include <cctype>
#include <vector>

#include "ir/c_number.h"
#include "ir/protocols/protocol_frame.h"
#include "ir/signal_check.h"

namespace zapline::ir::protocols {

namespace {

// How a protocol tells a new press from a held button.
enum class Toggle {
  kNone,   // it does not: the same button again is the same frame
  kFrame,  // a bit of the frame that is not part of the scancode
  // Bit 15 of an MCE frame: RC-6 mode 6A, 32 bits, 0x800f in bits 31-16
  // (the kernel reads any such frame as rc6_mce); other 32-bit frames
  // have none.
  kMce,
};

struct Protocol {
  const char* name;
  uint32_t mask;
  // What the bits are, for the message about a scancode out of range.
  const char* layout;
  uint32_t carrier_hz;
  // The silence after a frame: enough for the frame period (start to
  // start, 0 when the protocol has none), and never less than the gap the
  // kernel's decoder waits for before it takes the frame as complete.
  uint32_t period_micros;
  uint32_t min_gap_micros;
  // How long the kernel holds a key after the protocol's last frame, less
  // the receiver's timeout (rc-core's repeat period).
  uint32_t repeat_period_micros;
  Toggle toggle;
  std::vector<uint32_t> (*encode)(uint32_t scancode, bool toggle);
  // The frames of one press, each followed by its silence: Sony remotes
  // send every press as at least three frames, and Sony devices may ignore
  // fewer; a press of any other remote is one frame.
  int frames = 1;
};

// The frame of a protocol without a toggle bit.
template <std::vector<uint32_t> (*kFrame)(uint32_t)>
std::vector<uint32_t> Untoggled(uint32_t scancode, bool) {
  return kFrame(scancode);
}

template <int kBits>
std::vector<uint32_t> Rc6Mode6a(uint32_t scancode, bool) {
  return EncodeRc6Mode6aFrame(scancode, kBits);
}

constexpr uint32_t kMceToggle = 0x8000;

bool IsMceFrame(uint32_t scancode) { return scancode >> 16 == 0x800f; }

const Protocol kProtocols[] = {
    {"rc5", 0x1f7f, "address 0-31 in bits 12-8, command 0-127 in bits 6-0",
     36000, 113792, 8890, 114000, Toggle::kFrame, EncodeRc5Frame},
    {"rc5x_20", 0x1f7f3f,
     "address 0-31 in bits 20-16, command 0-127 in bits 14-8, data 0-63 in "
     "bits 5-0",
     36000, 113792, 8890, 114000, Toggle::kFrame, EncodeRc5x20Frame},
    {"rc5_sz", 0x2fff, "bit 13 and 12 bits 11-0", 36000, 113792, 8890,
     114000, Toggle::kFrame, EncodeRc5SzFrame},
    {"jvc", 0xffff, "address in bits 15-8, command in bits 7-0", 38000,
     60000, 18375, 125000, Toggle::kNone, Untoggled<EncodeJvcFrame>},
    {"sony12", 0x1f007f, "device 0-31 in bits 20-16, command 0-127 in bits "
     "6-0", 40000, 45000, 6000, 100000, Toggle::kNone,
     Untoggled<EncodeSony12Frame>, 3},
    {"sony15", 0xff007f, "device 0-255 in bits 23-16, command 0-127 in bits "
     "6-0", 40000, 45000, 6000, 100000, Toggle::kNone,
     Untoggled<EncodeSony15Frame>, 3},
    {"sony20", 0x1fff7f,
     "device 0-31 in bits 20-16, extension 0-255 in bits 15-8, command "
     "0-127 in bits 6-0",
     40000, 45000, 6000, 100000, Toggle::kNone, Untoggled<EncodeSony20Frame>, 3},
    {"nec", 0xffff,
     "address in bits 15-8, command in bits 7-0; necx takes a 16-bit "
     "address, nec32 32 bits",
     38000, 108000, 5630, 110000, Toggle::kNone, Untoggled<EncodeNecFrame>},
    {"necx", 0xffffff,
     "address in bits 23-8, command in bits 7-0; nec32 takes 32 bits",
     38000, 108000, 5630, 110000, Toggle::kNone, Untoggled<EncodeNecxFrame>},
    {"nec32", 0xffffffff, "32 bits", 38000, 108000, 5630, 110000,
     Toggle::kNone, Untoggled<EncodeNec32Frame>},
    {"sanyo", 0x1fffff, "address 0-8191 in bits 20-8, command in bits 7-0",
     38000, 108000, 5630, 125000, Toggle::kNone, Untoggled<EncodeSanyoFrame>},
    // Mode 0's trailer bit is its toggle; the kernel reads none in the
    // other modes but MCE's.
    {"rc6_0", 0xffff, "address in bits 15-8, command in bits 7-0", 36000,
     106560, 2664, 114000, Toggle::kFrame, EncodeRc6Mode0Frame},
    {"rc6_6a_20", 0xfffff, "20 bits", 36000, 106560, 2664, 114000,
     Toggle::kNone, Rc6Mode6a<20>},
    {"rc6_6a_24", 0xffffff, "24 bits", 36000, 106560, 2664, 114000,
     Toggle::kNone, Rc6Mode6a<24>},
    {"rc6_6a_32", 0xffffffff, "32 bits", 36000, 106560, 2664, 114000,
     Toggle::kMce, Rc6Mode6a<32>},
    // Bit 15 is the remote's toggle. Receivers report it as 0, but
    // keymaps list codes with it set too, so a run's first press sends it
    // as given.
    {"rc6_mce", 0xffffffff, "32 bits", 36000, 106560, 2664, 114000,
     Toggle::kMce, Rc6Mode6a<32>},
    // Sharp's own frame (both halves) is followed by the 40 ms echo gap.
    {"sharp", 0x1fff, "address 0-31 in bits 12-8, command in bits 7-0",
     38000, 0, 40000, 125000, Toggle::kNone, Untoggled<EncodeSharpFrame>},
    // No frame period is published: a silence as long as the longest
    // frame (63 slots) keeps two frames apart.
    {"imon", 0x7fffffff, "31 bits", 38000, 0, 63 * 416, 114000,
     Toggle::kNone, Untoggled<EncodeImonFrame>},
    {"rc_mm_12", 0xfff, "12 bits", 36000, 27778, 1556, 114000, Toggle::kNone,
     [](uint32_t scancode, bool) { return EncodeRcmmFrame(scancode, 12); }},
    {"rc_mm_24", 0xffffff, "24 bits", 36000, 27778, 1556, 114000,
     Toggle::kNone,
     [](uint32_t scancode, bool) { return EncodeRcmmFrame(scancode, 24); }},
    {"rc_mm_32", 0xffffffff, "32 bits", 36000, 27778, 1556, 114000,
     Toggle::kNone,
     [](uint32_t scancode, bool) { return EncodeRcmmFrame(scancode, 32); }},
};

const Protocol* Find(const std::string& name) {
  // The kernel's spelling is the usual one (keymaps are read key by key
  // through here): no folding for it.
  for (const Protocol& protocol : kProtocols)
    if (name == protocol.name) return &protocol;
  const std::string folded = FoldedProtocolName(name);
  for (const Protocol& protocol : kProtocols)
    if (FoldedProtocolName(protocol.name) == folded) return &protocol;
  return nullptr;
}

const Protocol& Lookup(const std::string& name) {
  const Protocol* protocol = Find(name);
  if (protocol == nullptr)
    throw DefinitionError("\"" + name +
                          "\" is not a protocol a scancode can be sent in: "
                          "use one of " + ScancodeProtocolNames());
  return *protocol;
}

}  // namespace

bool IsProtocolName(const std::string& name) { return Find(name) != nullptr; }

std::string ScancodeProtocolNames() {
  std::string names;
  for (const Protocol& protocol : kProtocols) {
    if (!names.empty()) names += ", ";
    names += protocol.name;
  }
  return names;
}

std::string FoldedProtocolName(const std::string& name) {
  std::string folded;
  for (char c : name) {
    if (c == '_' || c == '-' || c == ' ') continue;
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

const char* KernelProtocolName(const std::string& name) {
  const Protocol* protocol = Find(name);
  return protocol ? protocol->name : nullptr;
}

uint32_t ScancodeMask(const std::string& protocol) {
  return Lookup(protocol).mask;
}

uint32_t DecoderGapMicros(const std::string& protocol) {
  return Lookup(protocol).min_gap_micros;
}

uint32_t ProtocolHoldMicros(const std::string& protocol) {
  return HoldMicros(Lookup(protocol).repeat_period_micros);
}

int PressFrames(const std::string& protocol) {
  return Lookup(protocol).frames;
}

IrSignal EncodeScancode(const std::string& name, uint64_t scancode,
                        bool toggle, int frames) {
  const Protocol& protocol = Lookup(name);
  if (frames == 0) frames = protocol.frames;
  if (frames < 1 || frames > kMaxPressFrames)
    throw DefinitionError(std::to_string(frames) +
                          " frames is not a press: a press is 1 to " +
                          std::to_string(kMaxPressFrames) + " frames");
  if ((scancode & ~uint64_t{protocol.mask}) != 0) {
    const bool contiguous = (protocol.mask & (protocol.mask + 1ull)) == 0;
    throw DefinitionError(
        std::string(protocol.name) + " scancode " + Hex(scancode) +
        " is out of range: " + protocol.name + " scancodes " +
        (contiguous ? "are 0 to " : "use only the bits ") +
        Hex(protocol.mask) + " (" + protocol.layout + ")");
  }
  uint32_t code = static_cast<uint32_t>(scancode);
  const bool toggles =
      protocol.toggle == Toggle::kFrame ||
      (protocol.toggle == Toggle::kMce && IsMceFrame(code));
  const bool flip = toggle && toggles;
  if (flip && protocol.toggle == Toggle::kMce) code ^= kMceToggle;
  IrSignal signal;
  signal.carrier_hz = protocol.carrier_hz;
  const std::vector<uint32_t> frame = protocol.encode(code, flip);
  uint64_t frame_micros = 0;
  for (uint32_t micros : frame) frame_micros += micros;
  uint64_t gap = protocol.min_gap_micros;
  if (protocol.period_micros > frame_micros + gap)
    gap = protocol.period_micros - frame_micros;
  // A held button: the same frame (toggle and all) at the frame period.
  for (int i = 0; i < frames; ++i) {
    signal.durations.insert(signal.durations.end(), frame.begin(),
                            frame.end());
    signal.durations.push_back(static_cast<uint32_t>(gap));
  }
  // Whoever sends the presses waits this out only before the same frame
  // again (a protocol without a toggle, or a toggle that came round). It
  // counts from the last pulse, so from the last frame of the press.
  signal.hold_micros = HoldMicros(protocol.repeat_period_micros);
  // The form is named only when the check fails (CheckSignal's message
  // then begins ": "): every press passes here.
  try {
    CheckSignal(signal, std::string());
  } catch (const DefinitionError& error) {
    throw DefinitionError(std::string(protocol.name) + " scancode " +
                          Hex(scancode) + error.what());
  }
  return signal;
}

}  // namespace zapline::ir::protocols
