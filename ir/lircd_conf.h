#ifndef ZAPLINE_IR_LIRCD_CONF_H_
#define ZAPLINE_IR_LIRCD_CONF_H_

#include <cstdint>
#include <string>
#include <vector>

#include "ir/database.h"
#include "ir/ir_signal.h"

namespace zapline::ir {

// LIRC remote files (lircd.conf, as irrecord writes them and Debian's
// lirc-compat-remotes collects them): one or more
//   begin remote
//     name / flags / bits / header / one / zero / gap ... (timing fields)
//     begin codes         NAME 0xCODE [0xCODE2 ...]
//     end codes
//   end remote
// blocks, or a "begin raw_codes" section of "name NAME" and durations.
// They are read as LIRC 0.10 reads them (docs/lirc-remotes.md).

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
  // The gap LIRC sends with: the second value when it is smaller.
  uint32_t Gap() const { return gap2 != 0 && gap2 < gap ? gap2 : gap; }
  // The first button whose name matches, ignoring case, or null.
  const LircButton* Find(const std::string& button) const;
};

// Reads a LIRC remote file; `file` names it in messages. A file LIRC would
// refuse, or whose values no transmitter can send (a pulse longer than
// kMaxPulseMicros, more than 64 bits), throws DatabaseError
// "FILE:LINE: ...". Whether a remote can be sent at all is checked when
// it is first used (LircdConf::Press).
std::vector<LircRemote> ParseLircRemotes(const std::string& text,
                                         const std::string& file);

// True when `text` holds a "begin remote" line: a LIRC remote file.
bool IsLircRemoteFile(const std::string& text);

// A LIRC remote file as the signal database of a run: DeviceName is a
// remote's name, each button one of its buttons (both ignoring case, the
// first match winning, as lircd looks them up). The object lives for one
// run, so toggle bits alternate from press to press as with lircd.
class LircdConf : public Database {
 public:
  static LircdConf Parse(const std::string& text, const std::string& file);

  // One press as lircd sends it for "irsend SEND_ONCE REMOTE BUTTON".
  // The first press of a remote checks all of its buttons, so a remote
  // that cannot be sent fails before anything of it goes out.
  IrSignal Press(const std::string& remote, const std::string& button);
  std::string PressDefinition(const std::string& device,
                              const std::string& button) override;
  const std::string& File() const override { return file_; }
  const std::vector<LircRemote>& Remotes() const { return remotes_; }

 private:
  struct State {
    bool checked = false;
    uint64_t toggle = 0;
  };
  std::string file_;
  std::vector<LircRemote> remotes_;
  std::vector<State> states_;
};

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_LIRCD_CONF_H_
