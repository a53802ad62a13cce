#include "ir/protocols/protocols.h"

#include <cctype>
#include <vector>

#include "ir/c_number.h"
#include "ir/protocols/protocol_frame.h"
#include "ir/signal_check.h"

namespace zapline::ir::protocols {

namespace {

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
  std::vector<uint32_t> (*encode)(uint32_t scancode);
};

const Protocol kProtocols[] = {
    {"rc5", 0x1f7f, "address 0-31 in bits 12-8, command 0-127 in bits 6-0",
     36000, 113792, 8890, EncodeRc5Frame},
    {"rc5x_20", 0x1f7f3f,
     "address 0-31 in bits 20-16, command 0-127 in bits 14-8, data 0-63 in "
     "bits 5-0",
     36000, 113792, 8890, EncodeRc5x20Frame},
    {"rc5_sz", 0x2fff, "bit 13 and 12 bits 11-0", 36000, 113792, 8890,
     EncodeRc5SzFrame},
    {"jvc", 0xffff, "address in bits 15-8, command in bits 7-0", 38000,
     60000, 18375, EncodeJvcFrame},
    {"sony12", 0x1f007f, "device 0-31 in bits 20-16, command 0-127 in bits "
     "6-0", 40000, 45000, 6000, EncodeSony12Frame},
    {"sony15", 0xff007f, "device 0-255 in bits 23-16, command 0-127 in bits "
     "6-0", 40000, 45000, 6000, EncodeSony15Frame},
    {"sony20", 0x1fff7f,
     "device 0-31 in bits 20-16, extension 0-255 in bits 15-8, command "
     "0-127 in bits 6-0",
     40000, 45000, 6000, EncodeSony20Frame},
    {"nec", 0xffff,
     "address in bits 15-8, command in bits 7-0; necx takes a 16-bit "
     "address, nec32 32 bits",
     38000, 108000, 5630, EncodeNecFrame},
    {"necx", 0xffffff,
     "address in bits 23-8, command in bits 7-0; nec32 takes 32 bits",
     38000, 108000, 5630, EncodeNecxFrame},
    {"nec32", 0xffffffff, "32 bits", 38000, 108000, 5630, EncodeNec32Frame},
    {"sanyo", 0x1fffff, "address 0-8191 in bits 20-8, command in bits 7-0",
     38000, 108000, 5630, EncodeSanyoFrame},
    {"rc6_0", 0xffff, "address in bits 15-8, command in bits 7-0", 36000,
     106560, 2664, EncodeRc6Mode0Frame},
    {"rc6_6a_20", 0xfffff, "20 bits", 36000, 106560, 2664,
     [](uint32_t scancode) { return EncodeRc6Mode6aFrame(scancode, 20); }},
    {"rc6_6a_24", 0xffffff, "24 bits", 36000, 106560, 2664,
     [](uint32_t scancode) { return EncodeRc6Mode6aFrame(scancode, 24); }},
    {"rc6_6a_32", 0xffffffff, "32 bits", 36000, 106560, 2664,
     [](uint32_t scancode) { return EncodeRc6Mode6aFrame(scancode, 32); }},
    // Bit 15 is the remote's toggle. Receivers report it as 0, but
    // keymaps list codes with it set too, so it is sent as given.
    {"rc6_mce", 0xffffffff, "32 bits", 36000, 106560, 2664,
     [](uint32_t scancode) { return EncodeRc6Mode6aFrame(scancode, 32); }},
    // Sharp's own frame (both halves) is followed by the 40 ms echo gap.
    {"sharp", 0x1fff, "address 0-31 in bits 12-8, command in bits 7-0",
     38000, 0, 40000, EncodeSharpFrame},
    // No frame period is published: a silence as long as the longest
    // frame (63 slots) keeps two frames apart.
    {"imon", 0x7fffffff, "31 bits", 38000, 0, 63 * 416, EncodeImonFrame},
    {"rc_mm_12", 0xfff, "12 bits", 36000, 27778, 1556,
     [](uint32_t scancode) { return EncodeRcmmFrame(scancode, 12); }},
    {"rc_mm_24", 0xffffff, "24 bits", 36000, 27778, 1556,
     [](uint32_t scancode) { return EncodeRcmmFrame(scancode, 24); }},
    {"rc_mm_32", 0xffffffff, "32 bits", 36000, 27778, 1556,
     [](uint32_t scancode) { return EncodeRcmmFrame(scancode, 32); }},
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

IrSignal EncodeScancode(const std::string& name, uint64_t scancode) {
  const Protocol& protocol = Lookup(name);
  if ((scancode & ~uint64_t{protocol.mask}) != 0) {
    const bool contiguous = (protocol.mask & (protocol.mask + 1ull)) == 0;
    throw DefinitionError(
        std::string(protocol.name) + " scancode " + Hex(scancode) +
        " is out of range: " + protocol.name + " scancodes " +
        (contiguous ? "are 0 to " : "use only the bits ") +
        Hex(protocol.mask) + " (" + protocol.layout + ")");
  }
  IrSignal signal;
  signal.carrier_hz = protocol.carrier_hz;
  signal.durations = protocol.encode(static_cast<uint32_t>(scancode));
  uint64_t frame_micros = 0;
  for (uint32_t micros : signal.durations) frame_micros += micros;
  uint64_t gap = protocol.min_gap_micros;
  if (protocol.period_micros > frame_micros + gap)
    gap = protocol.period_micros - frame_micros;
  signal.durations.push_back(static_cast<uint32_t>(gap));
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
