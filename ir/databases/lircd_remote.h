#ifndef ZAPLINE_IR_DATABASES_LIRCD_REMOTE_H_
#define ZAPLINE_IR_DATABASES_LIRCD_REMOTE_H_

#include <strings.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zapline::ir::databases {

// A remote of a LIRC remote file as LIRC 0.10 holds it: what the reader
// (lircd_conf.h) makes of the file and the encoder (lircd_encoder.h)
// sends, so that neither needs the other's header for it.

// The flag bits of a remote, LIRC's own values.
enum LircFlag : uint32_t {
  kLircRawCodes = 0x0001,
  kLircRc5 = 0x0002,  // SHIFT_ENC is the same
  kLircRc6 = 0x0004,
  kLircRcmm = 0x0008,
  kLircSpaceEnc = 0x0010,
  kLircSpaceFirst = 0x0020,
  kLircGoldstar = 0x0040,
  kLircGrundig = 0x0080,
  kLircBo = 0x0100,
  kLircSerial = 0x0200,
  kLircXmp = 0x0400,
  kLircReverse = 0x0800,
  kLircNoHeadRep = 0x1000,
  kLircNoFootRep = 0x2000,
  kLircConstLength = 0x4000,
  kLircRepeatHeader = 0x8000,
};
inline constexpr uint32_t kLircProtocolFlags = 0x07FF;

// The low `bits` bits set: a code, pre_data or post_data cut to its width.
inline uint64_t WidthMask(int bits) {
  return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

// The silence after each frame of a remote without a gap, microseconds.
inline constexpr uint32_t kLircGapWhenNone = 100000;

struct LircPair {
  uint32_t pulse = 0;
  uint32_t space = 0;
  bool Both() const { return pulse > 0 && space > 0; }
};

struct LircButton {
  std::string name;
  int line = 0;
  // A codes section's button: its codes, sent in turn, each cut to the
  // remote's bits; the first already reversed for REVERSE, as LIRC does.
  std::vector<uint64_t> codes;
  // A raw_codes button: pulse, space, ..., pulse in microseconds.
  std::vector<uint32_t> raw;
};

struct LircRemote {
  std::string name;
  int line = 0;      // its "begin remote"
  int end_line = 0;  // its "end remote"
  uint32_t flags = 0;
  int bits = 0;
  LircPair header, one, zero, two, three, foot, repeat, pre, post;
  uint32_t plead = 0;
  uint32_t ptrail = 0;
  int pre_data_bits = 0;
  uint64_t pre_data = 0;
  int post_data_bits = 0;
  uint64_t post_data = 0;
  uint32_t gap = 0;
  uint32_t gap2 = 0;
  uint32_t repeat_gap = 0;
  int min_repeat = 0;
  // Bit k of a mask is the (total - k)-th transmitted bit of the word
  // pre_data, code, post_data; toggle_bit has become toggle_bit_mask.
  uint64_t toggle_bit_mask = 0;
  uint64_t toggle_mask = 0;
  uint64_t rc6_mask = 0;
  uint64_t repeat_mask = 0;
  uint32_t frequency = 38000;  // LIRC's when the file gives none; 0: none
  uint32_t duty_cycle = 50;    // percent
  bool raw = false;            // a raw_codes section
  std::vector<LircButton> buttons;
  // Lines of the fields the sending checks name (0: not in the file).
  int flags_line = 0;
  int gap_line = 0;
  int zero_line = 0;

  uint32_t Protocol() const { return flags & kLircProtocolFlags; }
  bool Has(uint32_t flag) const { return (flags & flag) != 0; }
  int TotalBits() const { return pre_data_bits + bits + post_data_bits; }
  // The gap LIRC sends with: the second value when it is smaller. A
  // remote without one (lircd only warns, and sends its frames and presses
  // with no silence between them) is sent as with "gap 100000", so that
  // they stay apart.
  uint32_t Gap() const {
    if (gap == 0) return kLircGapWhenNone;
    return gap2 != 0 && gap2 < gap ? gap2 : gap;
  }
  // The first button whose name matches, ignoring case, or null.
  const LircButton* Find(const std::string& button) const {
    for (const LircButton& entry : buttons)
      if (strcasecmp(entry.name.c_str(), button.c_str()) == 0) return &entry;
    return nullptr;
  }
};

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_LIRCD_REMOTE_H_
