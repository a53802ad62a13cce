/*
 * Turns a definition text into a signal to send. ParseDefinition strips comments and looks at the
 * shape of what remains: a name before a colon goes to ParseScancode, everything else to
 * ParseRecording. ParseScancode splits the text into protocol, scancode and optional frame count,
 * then leaves the frame itself to EncodeScancode. Bad scancode text ends in a DefinitionError that
 * quotes it.
 */
#include "ir/protocols/scancode.h"

#include <cctype>
#include <cstdint>

#include "ir/c_number.h"
#include "ir/definition.h"
#include "ir/protocols/protocols.h"

namespace zapline::ir::protocols {

namespace {

const char kForm[] =
    "write a scancode as PROTOCOL:SCANCODE, as in nec:0x0401 (hexadecimal "
    "with 0x, octal with a leading 0, otherwise decimal)";

// Blank text gives an empty string, since both loops stop where begin meets end.
std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsNameCharacter(char c) {
  // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can be.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         c == '-' || c == ' ';
}

}  // namespace

// Judges form only, without looking the protocol up: "rc6:1" passes although rc6 is no protocol,
// so the user gets ParseScancode's message listing the protocols.
bool LooksLikeScancode(const std::string& text) {
  const std::string trimmed = Trimmed(text);
  const size_t colon = trimmed.find(':');
  if (colon == 0 || colon == std::string::npos) return false;
  if (!std::isalpha(static_cast<unsigned char>(trimmed[0]))) return false;
  for (size_t i = 0; i < colon; ++i)
    if (!IsNameCharacter(trimmed[i])) return false;
  return true;
}

IrSignal ParseScancode(const std::string& text, bool toggle) {
  const std::string trimmed = Trimmed(text);
  const size_t colon = trimmed.find(':');
  if (colon == std::string::npos)
    throw DefinitionError("\"" + trimmed + "\" has no colon: " + kForm);
  const std::string protocol = Trimmed(trimmed.substr(0, colon));
  std::string number = Trimmed(trimmed.substr(colon + 1));
  // "*FRAMES" after the scancode asks for a longer press than the
  // protocol's own, for a device that needs one.
  int frames = 0;
  // For "sony12:0x10015*5" number is "0x10015*5" here; it splits into count "5" and scancode
  // "0x10015". Without a star, frames stays 0, the protocol's own count.
  const size_t star = number.find('*');
  if (star != std::string::npos) {
    const std::string count = Trimmed(number.substr(star + 1));
    // A plain decimal number that does not begin with 0 (which ParseCNumber
    // would take for octal or hexadecimal).
    uint64_t value = 0;
    if (count.empty() || count[0] < '1' || count[0] > '9' ||
        !ParseCNumber(count, kMaxPressFrames, &value))
      throw DefinitionError(
          "scancode \"" + trimmed + "\": \"" + count +
          "\" after the * is not a number of frames from 1 to " +
          std::to_string(kMaxPressFrames) + ": write a longer press as "
          "PROTOCOL:SCANCODE*FRAMES, as in sony12:0x10015*5");
    frames = static_cast<int>(value);
    number = Trimmed(number.substr(0, star));
  }
  if (!IsProtocolName(protocol))
    throw DefinitionError("scancode \"" + trimmed + "\": " +
                          (protocol.empty() ? "no protocol before the colon"
                                            : "unknown protocol \"" +
                                                  protocol + "\"") +
                          ": " + kForm + "; the protocols are " +
                          ScancodeProtocolNames());
  uint64_t scancode = 0;
  // This bound is only the widest any protocol takes. "nec:0x10000" passes here and is refused by
  // EncodeScancode for nec's narrower range.
  if (!ParseCNumber(number, 0xffffffffu, &scancode))
    throw DefinitionError(
        "scancode \"" + trimmed + "\": " +
        (number.empty() ? std::string("no scancode after the colon")
                        : "\"" + number +
                              "\" is not a number from 0 to 0xffffffff") +
        ": " + kForm);
  // EncodeScancode's message knows nothing of the definition text, so it is rethrown with the text
  // in front.
  try {
    return EncodeScancode(protocol, scancode, toggle, frames);
  } catch (const DefinitionError& error) {
    throw DefinitionError("scancode \"" + trimmed + "\": " + error.what());
  }
}

IrSignal ParseDefinition(const std::string& text, bool toggle) {
  const std::string plain = WithoutComments(text);
  if (LooksLikeScancode(plain)) return ParseScancode(plain, toggle);
  // The recording parser gets the text as given, not the stripped copy.
  return ParseRecording(text);
}

}  // namespace zapline::ir::protocols
