#include "ir/definition.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace zapline::ir {

namespace {

// One Pronto time unit is this many microseconds per unit of the
// frequency word (the Pronto's 4.145146 MHz reference clock).
constexpr double kProntoClockMicros = 0.241246;

const char kBothForms[] =
    "give a Pronto code (0000 006D ...) or raw timing (+9000 -4500 ...)";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' ||
         c == '\v';
}

std::vector<std::string> Words(const std::string& text, bool comma_too) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (IsBlank(c) || (comma_too && c == ',')) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Decimal digits only, no sign; false when empty, not a number or beyond
// what any limit below allows.
bool ParseDecimal(const std::string& digits, uint64_t* value) {
  if (digits.empty() || digits.size() > 12) return false;
  uint64_t result = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<uint64_t>(c - '0');
  }
  *value = result;
  return true;
}

bool ParseHexWord(const std::string& word, uint32_t* value) {
  if (word.size() != 4) return false;
  uint32_t result = 0;
  for (char c : word) {
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    result = result * 16 + digit;
  }
  *value = result;
  return true;
}

std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

// The common limits of both forms; `what` names the value for the message.
void CheckDuration(const std::string& form, const std::string& what,
                   bool pulse, uint64_t micros) {
  const uint64_t limit = pulse ? kMaxPulseMicros : kMaxSpaceMicros;
  if (micros > limit) {
    throw DefinitionError(
        form + ": " + what + " is a " + (pulse ? "pulse" : "space") + " of " +
        std::to_string(micros) + " microseconds, longer than the " +
        std::to_string(limit) +
        (pulse ? " a LIRC transmitter sends in one piece"
               : " (10 s) allowed between pulses"));
  }
}

std::string CarrierRange() {
  return std::to_string(kMinCarrierHz) + " to " +
         std::to_string(kMaxCarrierHz) + " Hz";
}

}  // namespace

IrSignal ParseDefinition(const std::string& text) {
  const std::vector<std::string> words = Words(text, false);
  if (words.empty())
    throw DefinitionError(std::string("the signal definition is empty: ") +
                          kBothForms);
  const std::string& first = words.front();
  if (first[0] == '+' || first[0] == '-' || first.rfind("carrier", 0) == 0)
    return ParseRawTiming(text);
  uint32_t ignored;
  if (!ParseHexWord(first, &ignored))
    throw DefinitionError("not a signal definition: " + Quoted(first) +
                          " begins neither a Pronto code nor raw timing: " +
                          kBothForms);
  return ParsePronto(text);
}

IrSignal ParseRawTiming(const std::string& text) {
  const std::string form = "raw timing";
  const std::vector<std::string> words = Words(text, true);
  IrSignal signal;
  signal.carrier_hz = kDefaultCarrierHz;
  size_t next = 0;
  if (!words.empty() && words[0] == "carrier") {
    uint64_t carrier = 0;
    if (words.size() < 2 || !ParseDecimal(words[1], &carrier))
      throw DefinitionError(form +
                            ": \"carrier\" must be followed by the carrier "
                            "frequency in Hz, as in \"carrier 38000\"" +
                            (words.size() < 2 ? "" : ", not " +
                                                         Quoted(words[1])));
    if (carrier != 0 && (carrier < kMinCarrierHz || carrier > kMaxCarrierHz))
      throw DefinitionError(form + ": carrier " + std::to_string(carrier) +
                            " Hz is outside " + CarrierRange() +
                            " (carrier 0 means unmodulated)");
    signal.carrier_hz = static_cast<uint32_t>(carrier);
    next = 2;
  }
  if (next == words.size())
    throw DefinitionError(form + ": no pulses: " +
                          "write them as +9000 -4500 +560 ... (microseconds)");

  for (size_t i = next; i < words.size(); ++i) {
    const std::string& word = words[i];
    const std::string what =
        "value " + std::to_string(i - next + 1) + " (" + word + ")";
    const bool pulse = (i - next) % 2 == 0;
    uint64_t micros = 0;
    if ((word[0] != '+' && word[0] != '-') ||
        !ParseDecimal(word.substr(1), &micros))
      throw DefinitionError(form + ": " + what +
                            " is not a pulse (+N) or space (-N) in whole "
                            "microseconds");
    if ((word[0] == '+') != pulse)
      throw DefinitionError(
          form + ": " + what +
          (pulse ? (i == next ? " is a space: the timing must begin with a "
                                "pulse (+N)"
                              : " follows a space: pulses (+) and spaces (-) "
                                "must alternate")
                 : " follows a pulse: pulses (+) and spaces (-) must "
                   "alternate"));
    if (micros == 0)
      throw DefinitionError(form + ": " + what +
                            " is zero: every pulse and space lasts at least "
                            "1 microsecond");
    CheckDuration(form, what, pulse, micros);
    signal.durations.push_back(static_cast<uint32_t>(micros));
  }
  if (signal.durations.size() % 2 != 0)
    signal.durations.push_back(kDefaultGapMicros);
  return signal;
}

IrSignal ParsePronto(const std::string& text) {
  const std::string form = "Pronto code";
  const std::vector<std::string> words = Words(text, false);
  std::vector<uint32_t> values;
  for (size_t i = 0; i < words.size(); ++i) {
    uint32_t value = 0;
    if (!ParseHexWord(words[i], &value))
      throw DefinitionError(form + ": word " + std::to_string(i + 1) + " " +
                            Quoted(words[i]) +
                            " is not a four-digit hexadecimal number");
    values.push_back(value);
  }
  if (values.size() < 4)
    throw DefinitionError(
        form + ": " + std::to_string(values.size()) +
        " words are too few: it begins with four (type, frequency, once "
        "and repeat pair counts)");

  const uint32_t type = values[0];
  if (type != 0x0000 && type != 0x0100)
    throw DefinitionError(form + ": type " + Hex4(type) +
                          " (word 1) is not supported: only learned codes, "
                          "0000 (modulated) and 0100 (unmodulated)");
  const uint32_t frequency = values[1];
  if (frequency == 0)
    throw DefinitionError(form + ": the frequency word (word 2) is 0000");
  const uint32_t once = values[2];
  const uint32_t repeat = values[3];
  if (once == 0 && repeat == 0)
    throw DefinitionError(form +
                          ": no burst pairs: the once (word 3) and repeat "
                          "(word 4) counts are both 0000");
  const size_t expected = 4 + 2 * (static_cast<size_t>(once) + repeat);
  if (values.size() != expected)
    throw DefinitionError(
        form + ": its counts say " + std::to_string(once) + " once and " +
        std::to_string(repeat) + " repeat pairs, " + std::to_string(expected) +
        " words in all, but it has " + std::to_string(values.size()) +
        (values.size() < expected ? " (cut short?)" : ""));

  const double unit = frequency * kProntoClockMicros;
  IrSignal signal;
  if (type == 0x0000) {
    // To the nearest 100 Hz: no receiver tells the difference, and the
    // codes of a remote then share the carrier its raw timings default to
    // (006D is 38029 Hz, taken as 38000), so they capture into one file.
    const long carrier = std::lround(1e6 / unit / 100) * 100;
    if (carrier < static_cast<long>(kMinCarrierHz) ||
        carrier > static_cast<long>(kMaxCarrierHz))
      throw DefinitionError(form + ": the frequency word " + Hex4(frequency) +
                            " (word 2) means a carrier of " +
                            std::to_string(carrier) + " Hz, outside " +
                            CarrierRange());
    signal.carrier_hz = static_cast<uint32_t>(carrier);
  }

  // One press: the once sequence, or the repeat sequence once when there
  // is no once sequence.
  const size_t first = 4;  // the repeat pairs follow the once pairs
  const size_t count = 2 * static_cast<size_t>(once > 0 ? once : repeat);
  for (size_t i = first; i < first + count; ++i) {
    const std::string what =
        "word " + std::to_string(i + 1) + " (" + Hex4(values[i]) + ")";
    const bool pulse = (i - first) % 2 == 0;
    if (values[i] == 0)
      throw DefinitionError(form + ": " + what + " is a " +
                            (pulse ? "pulse" : "space") + " of zero length");
    const uint64_t micros =
        static_cast<uint64_t>(std::llround(values[i] * unit));
    CheckDuration(form, what, pulse, micros);
    signal.durations.push_back(static_cast<uint32_t>(micros));
  }
  return signal;
}

}  // namespace zapline::ir
