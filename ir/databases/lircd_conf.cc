/*
 * Turns the text of a LIRC remote file into LircRemote records, and a press of one of their
 * buttons into an IrSignal. Lines cuts the text, Tokens splits each line, and Reader follows the
 * begin and end lines, storing fields and buttons until Finish checks and normalises the whole
 * remote. The first error throws, so no partly read list comes back. LircdConf keeps the remotes
 * next to a list of per-remote states; a press looks up remote and button, advances that remote's
 * toggle state and hands both to the encoder, so the order of presses matters.
 */
#include "ir/databases/lircd_conf.h"

#include <strings.h>

#include <cstring>
#include <limits>
#include <utility>

#include "ir/c_number.h"
#include "ir/databases/lircd_encoder.h"
#include "ir/databases/missing_name.h"
#include "ir/definition.h"
#include "text/escape.h"

namespace zapline::ir::databases {

using text::Quoted;

namespace {

// Passed to ParseCNumber as the limit, so that range checks are made here on the full 64-bit
// value, with an error that names the field or button.
constexpr uint64_t kAnyNumber = std::numeric_limits<uint64_t>::max();

// Ignores case, so section words, field names and flags match in upper or lower case alike.
bool Same(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// Tokens split on spaces and tabs only, as LIRC splits them; `tokens` is
// reused from line to line.
void Tokens(const char* begin, const char* end,
            std::vector<std::string>* tokens) {
  // clear() drops the tokens of the line before. References into the vector, such as those Value
  // returns, are therefore good only until the next line is split.
  tokens->clear();
  const char* p = begin;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const char* start = p;
    while (p < end && *p != ' ' && *p != '\t') ++p;
    // False only when blanks ran up to the end of the line, so no token is ever empty. Code relies
    // on this when it looks at a token's first character.
    if (p > start) tokens->emplace_back(start, p);
  }
}

// Mirrors the lowest `bits` bits and drops those above them. With 4 bits, 0011 builds up as 1, 11,
// 110, 1100. Zero bits give 0.
uint64_t Reversed(uint64_t value, int bits) {
  uint64_t result = 0;
  for (int i = 0; i < bits; ++i) {
    result = (result << 1) | (value & 1);
    value >>= 1;
  }
  return result;
}

struct FlagName {
  const char* name;
  uint32_t value;
};
// Several names may share one value, as RC5 and SHIFT_ENC do. No value may be 0, because Flags
// takes 0 to mean that no name matched.
constexpr FlagName kFlags[] = {
    {"RAW_CODES", kLircRawCodes},     {"RC5", kLircRc5},
    {"SHIFT_ENC", kLircRc5},          {"RC6", kLircRc6},
    {"RCMM", kLircRcmm},              {"SPACE_ENC", kLircSpaceEnc},
    {"SPACE_FIRST", kLircSpaceFirst}, {"GOLDSTAR", kLircGoldstar},
    {"GRUNDIG", kLircGrundig},        {"BO", kLircBo},
    {"SERIAL", kLircSerial},          {"XMP", kLircXmp},
    {"REVERSE", kLircReverse},        {"NO_HEAD_REP", kLircNoHeadRep},
    {"NO_FOOT_REP", kLircNoFootRep},  {"CONST_LENGTH", kLircConstLength},
    {"REPEAT_HEADER", kLircRepeatHeader},
};

// The lines of a text, without their "\r\n" or "\n".
class Lines {
 public:
  // Keeps pointers into `text`, which must outlive this object and stay unchanged.
  explicit Lines(const std::string& text)
      : p_(text.data()), end_(text.data() + text.size()) {}
  bool Next(const char** begin, const char** end) {
    if (p_ >= end_) return false;
    const char* stop =
        static_cast<const char*>(std::memchr(p_, '\n', end_ - p_));
    // The last line may lack its newline; it then runs to the end of the text.
    if (!stop) stop = end_;
    *begin = p_;
    *end = stop;
    // The length test comes first so that an empty line never reads the character before its
    // start.
    if (*end > *begin && (*end)[-1] == '\r') --*end;
    // After a last line without a newline this is one past end_, so the test at the top is >= and
    // not ==. A text that ends in a newline yields no extra empty line.
    p_ = stop + 1;
    // Comment and blank lines count too, so Number() is the 1-based line in the file.
    ++number_;
    return true;
  }
  int Number() const { return number_; }

 private:
  const char* p_;
  const char* end_;
  int number_ = 0;
};

// Reads one text in a single pass. The helpers work on the current line through tokens_ and
// lines_, so they make sense only while Read is on that line. An object serves for one Read: it
// uses up the lines and moves the result out.
class Reader {
 public:
  Reader(const std::string& text, const std::string& file)
      : lines_(text), file_(file) {}

  // A state machine over the lines: outside, in a remote, then in its codes or raw codes, and
  // back. Fields may follow the codes section too, which is why checks across fields wait for "end
  // remote". The result is never empty, since a text without a remote throws.
  std::vector<LircRemote> Read() {
    const char* begin;
    const char* end;
    enum { kOutside, kRemote, kCodes, kRawCodes } where = kOutside;
    LircRemote remote;
    bool have_codes = false;
    LircButton* raw_button = nullptr;
    while (lines_.Next(&begin, &end)) {
      if (begin < end && *begin == '#') continue;  // only at column 1
      Tokens(begin, end, &tokens_);
      if (tokens_.empty()) continue;
      const std::string& first = tokens_[0];
      // The size test guards every later use of tokens_[1] behind begin_line or end_line. A lone
      // "begin" or "end" is treated as an ordinary line by the section it stands in.
      const bool begin_line = Same(first, "begin") && tokens_.size() > 1;
      const bool end_line = Same(first, "end") && tokens_.size() > 1;
      switch (where) {
        case kOutside:
          if (begin_line && Same(tokens_[1], "remote")) {
            // The previous remote was moved into remotes_, so a fresh one is assigned before any
            // field is stored.
            remote = LircRemote();
            remote.line = lines_.Number();
            have_codes = false;
            where = kRemote;
          } else if (Same(first, "include")) {
            throw Fail("\"include\" is not supported: put the remotes of the "
                       "included file into this one");
          } else if (tokens_.size() > 1 && !Same(first, "begin") &&
                     !Same(first, "end")) {
            // LIRC passes over a line of several words here: mostly a
            // header comment that lost its #.
          } else {
            throw Fail(Quoted(first) +
                       " outside a remote, which LIRC refuses too: each "
                       "remote begins with \"begin remote\" and ends with "
                       "\"end remote\" (a comment needs # in the first "
                       "column)");
          }
          break;
        case kRemote:
          if (begin_line && (Same(tokens_[1], "codes") ||
                             Same(tokens_[1], "raw_codes"))) {
            if (have_codes)
              throw Fail("remote " + Quoted(remote.name) +
                         " has its buttons already: one codes or raw_codes "
                         "section per remote");
            have_codes = true;
            if (Same(tokens_[1], "raw_codes")) {
              remote.raw = true;
              // Raw buttons hold durations and not codes, so a protocol named earlier by a flags
              // line is replaced. Flags outside the protocol group stay.
              remote.flags = (remote.flags & ~kLircProtocolFlags) |
                             kLircRawCodes;
              // Still points at a button of the previous raw remote, if there was one. Without the
              // reset, EndRaw or a stray duration would use that stale pointer.
              raw_button = nullptr;
              where = kRawCodes;
            } else {
              where = kCodes;
            }
          } else if (end_line && Same(tokens_[1], "remote")) {
            // Must run before the move, while `remote` still holds its data, and it throws if the
            // remote is incomplete.
            Finish(remote, have_codes);
            remotes_.push_back(std::move(remote));
            where = kOutside;
          } else if (begin_line && Same(tokens_[1], "remote")) {
            throw Fail("\"begin remote\" inside remote " +
                       Quoted(remote.name) + " (line " +
                       std::to_string(remote.line) +
                       "): end that one with \"end remote\" first");
          } else {
            Field(remote);
          }
          break;
        case kCodes:
          // Only "begin" or "end" followed by a section word is special here. A line such as "end
          // 0x12" is a button called "end".
          if (end_line && Same(tokens_[1], "codes")) {
            where = kRemote;
          } else if ((begin_line || end_line) &&
                     (Same(tokens_[1], "remote") ||
                      Same(tokens_[1], "codes") ||
                      Same(tokens_[1], "raw_codes"))) {
            throw Fail(Quoted(first + " " + tokens_[1]) +
                       " inside the codes of remote " + Quoted(remote.name) +
                       ": end them with \"end codes\" first");
          } else {
            Code(remote);
          }
          break;
        case kRawCodes:
          if (end_line && Same(tokens_[1], "raw_codes")) {
            EndRaw(remote, raw_button);
            where = kRemote;
          } else if (Same(first, "name")) {
            // A new name closes the button before it, so that one's count is checked now. At the
            // first name the pointer is null and nothing happens.
            EndRaw(remote, raw_button);
            if (tokens_.size() < 2)
              throw Fail("\"name\" without a button name in the raw codes of "
                         "remote " + Quoted(remote.name));
            remote.buttons.push_back(LircButton());
            // Points into the vector, and the next push_back may move its elements. It stays valid
            // because it is taken again after each one.
            raw_button = &remote.buttons.back();
            raw_button->name = tokens_[1];
            raw_button->line = lines_.Number();
          } else {
            for (const std::string& token : tokens_) {
              if (!raw_button)
                throw Fail("a duration before any \"name BUTTON\" line in "
                           "the raw codes of remote " + Quoted(remote.name));
              // Durations alternate from a pulse: with 0 stored the next is a pulse, with 1 a
              // space. The count carries over from line to line, so a button's durations may be
              // wrapped anywhere.
              const bool pulse = raw_button->raw.size() % 2 == 0;
              uint64_t micros = 0;
              // The message only when it is needed: a raw button has
              // hundreds of durations.
              if (!ParseCNumber(token, kAnyNumber, &micros))
                NotANumber(token, "button " + Quoted(raw_button->name));
              if (micros > (pulse ? kMaxPulseMicros : kMaxSpaceMicros))
                TooLong(micros, pulse, "button " + Quoted(raw_button->name));
              raw_button->raw.push_back(static_cast<uint32_t>(micros));
            }
          }
          break;
      }
    }
    // The text ran out before "end remote". The unfinished remote is refused rather than returned
    // without the checks in Finish.
    if (where != kOutside) {
      const char* missing = where == kRemote     ? "\"end remote\""
                            : where == kCodes    ? "\"end codes\""
                                                 : "\"end raw_codes\"";
      throw Fail("the file ends inside remote " + Quoted(remote.name) +
                 " (line " + std::to_string(remote.line) + "): " + missing +
                 " is missing; the file may be cut short");
    }
    if (remotes_.empty())
      throw DatabaseError(file_ +
                          " holds no remote: a LIRC remote file has \"begin "
                          "remote\" ... \"end remote\" blocks");
    return std::move(remotes_);
  }

 private:
  // The current line's error.
  DatabaseError Fail(const std::string& what) const {
    // Returned and not thrown, so that callers write `throw Fail(...)` and the compiler sees that
    // the path ends there.
    return LineError(file_, lines_.Number(), what);
  }

  [[noreturn]] void NotANumber(const std::string& token,
                               const std::string& what) const {
    throw Fail(what + ": " + Quoted(token) +
               " is not a number (decimal, 0x hexadecimal or 0 octal; "
               "at most 64 bits)");
  }

  // Accepts the whole 64-bit range; callers that store less must check the value before they
  // narrow it.
  uint64_t Number(const std::string& token, const std::string& what) const {
    uint64_t value = 0;
    if (!ParseCNumber(token, kAnyNumber, &value)) NotANumber(token, what);
    return value;
  }

  [[noreturn]] void TooLong(uint64_t micros, bool pulse,
                            const std::string& what) const {
    throw Fail(what + ": a " + (pulse ? "pulse" : "space") + " of " +
               std::to_string(micros) + " microseconds is longer than the " +
               std::to_string(pulse ? kMaxPulseMicros : kMaxSpaceMicros) +
               (pulse ? " a LIRC transmitter sends in one piece"
                      : " (10 s) allowed between pulses"));
  }

  // A pulse or space of the timing fields, in microseconds.
  uint32_t Duration(const std::string& token, bool pulse,
                    const std::string& what) const {
    const uint64_t value = Number(token, what);
    // Compared as 64 bits before the cast. Cast first, 4294967297 would turn into 1 and pass.
    if (value > (pulse ? kMaxPulseMicros : kMaxSpaceMicros))
      TooLong(value, pulse, what);
    return static_cast<uint32_t>(value);
  }

  // `limit` must fit an int, as the 64, 192 and 600 passed by Field do; the comparison then makes
  // the cast below lossless.
  int Count(const std::string& token, const std::string& what,
            uint64_t limit) const {
    const uint64_t value = Number(token, what);
    if (value > limit)
      throw Fail(what + " " + token + " is more than " +
                 std::to_string(limit) + ", the most that can be sent");
    return static_cast<int>(value);
  }

  // tokens_[0] exists because Read skips lines without tokens. Words beyond the index asked for
  // are not looked at here.
  const std::string& Value(size_t index) const {
    if (tokens_.size() <= index)
      throw Fail(Quoted(tokens_[0]) + " needs " +
                 (index == 1 ? "a value" : "two values"));
    return tokens_[index];
  }

  // The pulse comes first, then the space, and both are required: "header 9000" fails with "needs
  // two values".
  void Pair(LircPair* pair) const {
    const std::string what = Quoted(tokens_[0]);
    pair->pulse = Duration(Value(1), true, what);
    pair->space = Duration(Value(2), false, what);
  }

  // Stores one field line as it stands. What depends on another field is left to Finish, so
  // pre_data may come before pre_data_bits.
  void Field(LircRemote& remote) {
    const std::string& name = tokens_[0];
    const std::string what = Quoted(name);
    const int line = lines_.Number();
    struct PairField {
      const char* name;
      LircPair LircRemote::*pair;
    };
    // Pointers to members let one loop fill all the pulse and space pairs. A new pair field needs
    // only a row here.
    static constexpr PairField kPairs[] = {
        {"header", &LircRemote::header}, {"one", &LircRemote::one},
        {"zero", &LircRemote::zero},     {"two", &LircRemote::two},
        {"three", &LircRemote::three},   {"foot", &LircRemote::foot},
        {"repeat", &LircRemote::repeat}, {"pre", &LircRemote::pre},
        {"post", &LircRemote::post},
    };
    for (const PairField& field : kPairs) {
      if (Same(name, field.name)) {
        Pair(&(remote.*field.pair));
        if (Same(name, "zero")) remote.zero_line = line;
        return;
      }
    }
    if (Same(name, "name")) {
      remote.name = Value(1);
    } else if (Same(name, "flags")) {
      Flags(remote);
    } else if (Same(name, "bits")) {
      remote.bits = Count(Value(1), what, 64);
    } else if (Same(name, "pre_data_bits")) {
      remote.pre_data_bits = Count(Value(1), what, 64);
    } else if (Same(name, "post_data_bits")) {
      remote.post_data_bits = Count(Value(1), what, 64);
    } else if (Same(name, "pre_data")) {
      remote.pre_data = Number(Value(1), what);
    } else if (Same(name, "post_data")) {
      remote.post_data = Number(Value(1), what);
    } else if (Same(name, "plead")) {
      remote.plead = Duration(Value(1), true, what);
    } else if (Same(name, "ptrail")) {
      remote.ptrail = Duration(Value(1), true, what);
    } else if (Same(name, "gap")) {
      remote.gap = Duration(Value(1), false, what);
      // LIRC takes an optional second gap, so anything after the first
      // must be a number.
      if (tokens_.size() > 2) remote.gap2 = Duration(tokens_[2], false, what);
      remote.gap_line = line;
    } else if (Same(name, "repeat_gap")) {
      remote.repeat_gap = Duration(Value(1), false, what);
    } else if (Same(name, "min_repeat")) {
      // lircd repeats a button at most 600 times (its --repeat-max).
      remote.min_repeat = Count(Value(1), what, 600);
    } else if (Same(name, "toggle_bit") || Same(name, "repeat_bit")) {
      // Kept in the reader because a bit position becomes a mask only once the total width is
      // known. The limit of 192 is three parts of up to 64 bits; Finish checks against the real
      // total.
      toggle_bit_ = Count(Value(1), what, 192);
      toggle_bit_line_ = line;
    } else if (Same(name, "toggle_bit_mask")) {
      remote.toggle_bit_mask = Number(Value(1), what);
      // A separate flag, since a mask of 0 that was given must be told apart from no mask at all.
      toggle_bit_mask_given_ = true;
    } else if (Same(name, "toggle_mask")) {
      remote.toggle_mask = Number(Value(1), what);
    } else if (Same(name, "rc6_mask")) {
      remote.rc6_mask = Number(Value(1), what);
    } else if (Same(name, "repeat_mask")) {
      remote.repeat_mask = Number(Value(1), what);
    } else if (Same(name, "frequency")) {
      const uint64_t hz = Number(Value(1), what);
      if (hz != 0 && (hz < kMinCarrierHz || hz > kMaxCarrierHz))
        throw Fail("frequency " + std::to_string(hz) + " Hz is outside " +
                   std::to_string(kMinCarrierHz) + " to " +
                   std::to_string(kMaxCarrierHz) +
                   " Hz (0 means unmodulated)");
      remote.frequency = static_cast<uint32_t>(hz);
    } else if (Same(name, "duty_cycle")) {
      const uint64_t percent = Number(Value(1), what);
      // The kernel takes 1 to 99; 0 is LIRC's "not given", 50 %.
      if (percent > 99)
        throw Fail("duty_cycle " + std::to_string(percent) +
                   " is no carrier a transmitter can make: give 1 to 99 "
                   "(percent)");
      remote.duty_cycle = percent == 0 ? 50 : static_cast<uint32_t>(percent);
    } else if (Same(name, "eps") || Same(name, "aeps") ||
               Same(name, "ignore_mask") || Same(name, "suppress_repeat") ||
               Same(name, "min_code_repeat") || Same(name, "manual_sort") ||
               Same(name, "driver") || Same(name, "baud") ||
               Same(name, "serial_mode")) {
      // Called for its check alone: the field must have a value, which is neither parsed nor kept.
      Value(1);  // receiving only
    } else {
      throw Fail("unknown field " + Quoted(name) + " in remote " +
                 Quoted(remote.name) + " (LIRC refuses such a file too)");
    }
  }

  void Flags(LircRemote& remote) {
    // LIRC reads "A|B" without blanks; anything after it is ignored.
    const std::string& value = Value(1);
    uint32_t protocol = 0;
    size_t start = 0;
    // With <= a trailing bar is caught: after "RC5|" start is 4, equal to the size, so an empty
    // flag is looked up and refused. After plain "RC5" start is 4 against a size of 3, and the
    // loop ends.
    while (start <= value.size()) {
      size_t bar = value.find('|', start);
      if (bar == std::string::npos) bar = value.size();
      const std::string flag = value.substr(start, bar - start);
      uint32_t bit = 0;
      for (const FlagName& known : kFlags)
        if (Same(flag, known.name)) bit = known.value;
      if (bit == 0)
        throw Fail("unknown flag " + Quoted(flag) +
                   " in remote " + Quoted(remote.name));
      if (bit & kLircProtocolFlags) {
        // Compares values and not names, so "RC5|SHIFT_ENC" passes as one protocol.
        if (protocol != 0 && protocol != bit)
          throw Fail("two protocols in one flags line (" + value +
                     "): a remote has one");
        protocol = bit;
      }
      remote.flags |= bit;
      start = bar + 1;
    }
    remote.flags_line = lines_.Number();
  }

  // The first token is the name and the rest are codes up to a token that starts with #. "KEY_A
  // 0x10 0x20 # note" gives two codes.
  void Code(LircRemote& remote) {
    LircButton button;
    button.name = tokens_[0];
    button.line = lines_.Number();
    for (size_t i = 1; i < tokens_.size(); ++i) {
      if (tokens_[i][0] == '#') break;
      // The message only when it is needed: a file has thousands of codes.
      uint64_t code = 0;
      if (!ParseCNumber(tokens_[i], kAnyNumber, &code))
        NotANumber(tokens_[i], "the code of button " + Quoted(button.name));
      button.codes.push_back(code);
    }
    // Also reached when a comment follows the name directly. Each button added here has at least
    // one code.
    if (button.codes.empty())
      throw Fail("button " + Quoted(button.name) +
                 " has no code: write it as NAME 0xCODE");
    remote.buttons.push_back(std::move(button));
  }

  // Checks the raw button just completed; null means there is none yet. Three durations are pulse,
  // space, pulse and pass; four would end on a space, and none at all is refused as well. The
  // error gives the line of the button's name, not the current one.
  void EndRaw(const LircRemote& remote, const LircButton* button) const {
    if (!button) return;
    if (button->raw.size() % 2 == 0)
      throw LineError(file_, button->line,
                      "raw button " + Quoted(button->name) + " of remote " +
                          Quoted(remote.name) + " has " +
                          std::to_string(button->raw.size()) +
                          " durations: it must end on a pulse (an odd count)");
  }

  // What LIRC does once a remote is read.
  void Finish(LircRemote& remote, bool have_codes) {
    if (remote.name.empty())
      throw LineError(file_, remote.line, "this remote has no \"name\" line");
    if (!have_codes)
      throw LineError(file_, remote.line,
                      "remote " + Quoted(remote.name) +
                          " has no \"begin codes\" or \"begin raw_codes\" "
                          "section");
    remote.end_line = lines_.Number();
    const int total = remote.TotalBits();
    // Runs at the end of the remote because the widths may be given after the values. Bits beyond
    // the declared width are dropped without an error.
    remote.pre_data &= WidthMask(remote.pre_data_bits);
    remote.post_data &= WidthMask(remote.post_data_bits);
    for (LircButton& button : remote.buttons)
      for (uint64_t& code : button.codes) code &= WidthMask(remote.bits);
    // Each part is mirrored within its own width, not across the whole frame: an 8-bit pre_data of
    // 0x01 becomes 0x80.
    if (remote.Has(kLircReverse)) {
      // Only the first code of a button, as LIRC does.
      remote.pre_data = Reversed(remote.pre_data, remote.pre_data_bits);
      remote.post_data = Reversed(remote.post_data, remote.post_data_bits);
      // Buttons from raw_codes have an empty code list, hence the test before codes[0].
      for (LircButton& button : remote.buttons)
        if (!button.codes.empty())
          button.codes[0] = Reversed(button.codes[0], remote.bits);
    }
    // LIRC doubles an RC6 remote's toggle_bit even when toggle_bit_mask,
    // given too, says which bits toggle.
    const bool rc6_toggle = toggle_bit_ > 0 && remote.Protocol() == kLircRc6 &&
                            remote.rc6_mask == 0;
    if (rc6_toggle || (toggle_bit_ > 0 && !toggle_bit_mask_given_)) {
      // Keeps the shift below within 0 to 63, as shifting a 64-bit value further is undefined.
      if (toggle_bit_ > total || total - toggle_bit_ >= 64)
        throw LineError(file_, toggle_bit_line_,
                        "toggle_bit " + std::to_string(toggle_bit_) +
                            " of remote " + Quoted(remote.name) +
                            " is not one of its " + std::to_string(total) +
                            " bits (or beyond the 64th from the end)");
      // toggle_bit counts from 1 at the first, highest bit. With 13 bits in total, toggle_bit 2 is
      // a shift by 11, so the mask is 0x800; toggle_bit 13 gives 1.
      const uint64_t bit = uint64_t{1} << (total - toggle_bit_);
      // A mask from the file wins over the one derived from toggle_bit.
      if (!toggle_bit_mask_given_) remote.toggle_bit_mask = bit;
      if (rc6_toggle) remote.rc6_mask = bit;
    }
    // These belong to one remote but live in the reader, so they are cleared here or the next
    // remote would inherit them.
    toggle_bit_ = 0;
    toggle_bit_line_ = 0;
    toggle_bit_mask_given_ = false;
  }

  Lines lines_;
  // A reference, so the string given to the constructor must outlive the reader.
  const std::string& file_;
  std::vector<std::string> tokens_;
  std::vector<LircRemote> remotes_;
  // Counted from 1; 0 means that the current remote gave no toggle_bit.
  int toggle_bit_ = 0;
  int toggle_bit_line_ = 0;
  bool toggle_bit_mask_given_ = false;
};

}  // namespace

std::vector<LircRemote> ParseLircRemotes(const std::string& text,
                                         const std::string& file) {
  // The reader lives only for this statement, so its references to both arguments stay valid.
  return Reader(text, file).Read();
}

// Stops at the first "begin remote" line and checks nothing after it, so a true result does not
// mean that ParseLircRemotes will succeed. Lines with # in the first column are skipped as in
// Read.
bool IsLircRemoteFile(const std::string& text) {
  Lines lines(text);
  const char* begin;
  const char* end;
  std::vector<std::string> tokens;
  while (lines.Next(&begin, &end)) {
    if (begin < end && *begin == '#') continue;
    Tokens(begin, end, &tokens);
    if (tokens.size() >= 2 && Same(tokens[0], "begin") &&
        Same(tokens[1], "remote"))
      return true;
  }
  return false;
}

LircdConf LircdConf::Parse(const std::string& text, const std::string& file) {
  LircdConf conf;
  conf.file_ = file;
  conf.remotes_ = ParseLircRemotes(text, file);
  // states_[i] belongs to remotes_[i]; the two must keep the same size and order, as Press uses
  // one index for both.
  conf.states_.resize(conf.remotes_.size());
  return conf;
}

// Changes the remote's state, so pressing the same button twice need not give the same signal. An
// unknown remote or button throws before the toggle is advanced.
IrSignal LircdConf::Press(const std::string& remote_name,
                          const std::string& button_name) {
  const size_t index =
      remote_index_
          .Find(remote_name, remotes_.size(),
                [&](size_t i) -> const std::string& { return remotes_[i].name; })
          .first;
  if (index == NameIndex::kNone) {
    std::string known;
    for (const LircRemote& remote : remotes_)
      known += (known.empty() ? "" : ", ") + Quoted(remote.name);
    throw DatabaseError("remote " + Quoted(remote_name) + " not found in " +
                        file_ + ", which has " + known);
  }
  const LircRemote& remote = remotes_[index];
  State& state = states_[index];
  // Checked at a remote's first press and not while parsing, so one that cannot be sent does not
  // block the others in the file. If the check throws, `checked` stays false and the next press
  // runs it again.
  if (!state.checked) {
    CheckLircSendable(remote, file_);
    state.toggle = LircInitialToggle(remote);
    state.checked = true;
  }
  const size_t found =
      state.buttons
          .Find(button_name, remote.buttons.size(),
                [&](size_t i) -> const std::string& {
                  // The explicit reference return type keeps the lambda from copying each name it
                  // hands over.
                  return remote.buttons[i].name;
                })
          .first;
  if (found == NameIndex::kNone) {
    // Gathered only on this failing path, to let the hint compare the wanted name with those of
    // this remote.
    std::vector<std::string> names;
    names.reserve(remote.buttons.size());
    for (const LircButton& button : remote.buttons)
      names.push_back(button.name);
    throw DatabaseError("button " + Quoted(button_name) +
                        " not found for remote " + Quoted(remote.name) +
                        " in " + FileLine(file_, remote.line) +
                        MissingNameHint(button_name, names, "button"));
  }
  const LircButton* button = &remote.buttons[found];
  // Only the button pressed is encoded: lircd too refuses a button that
  // cannot be sent (a frame longer than its CONST_LENGTH gap) when it is
  // pressed, and sends the remote's others.
  state.toggle = LircNextToggle(remote, state.toggle);
  return EncodeLirc(remote, *button,
                    LircPressSends(remote, *button, state.toggle),
                    state.toggle, file_);
}

// Goes through Press, so it counts as a press: calling both for one key advances the toggle state
// twice.
std::string LircdConf::PressDefinition(const std::string& device,
                                       const std::string& button) {
  return FormatDefinition(Press(device, button));
}

}  // namespace zapline::ir::databases
