/*
 * Turns the text of a recorded infrared signal into an IrSignal, and an IrSignal back into text.
 * Reading blanks out comments, splits the rest into words, and lets the shape of those words
 * choose between the Pronto parser and the raw timing parser. Both parsers fill a list of
 * durations that starts with a pulse and alternates, so an even index is a pulse and an odd one a
 * space. Both end in CheckSignal, handing it a function that names the offending word or value by
 * its duration index. Writing runs the same check first and produces raw timing with an explicit
 * carrier.
 */
#include "ir/definition.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "ir/ascii_case.h"
#include "ir/c_number.h"
#include "ir/signal_check.h"
#include "text/escape.h"

namespace zapline::ir {

using text::Quoted;

namespace {

// One Pronto time unit is this many microseconds per unit of the
// frequency word (the Pronto's 4.145146 MHz reference clock).
constexpr double kProntoClockMicros = 0.241246;

const char kBothForms[] =
    "give a Pronto code (0000 006D ...) or raw timing (+9000 -4500 ...)";

}  // namespace

// Each comment character becomes one blank, so the result has the length of the input. A second
// pass changes nothing, which lets ParseRawTiming strip text that ParseRecording has already
// stripped.
std::string WithoutComments(const std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  bool comment = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Tested before the start of a comment, so the line break that ends a comment is itself kept
    // and still parts words.
    if (c == '\n' || c == '\r') comment = false;
    if (!comment && (c == '#' || (c == '/' && i + 1 < text.size() &&
                                  text[i + 1] == '/')))
      comment = true;
    kept += comment ? ' ' : c;
  }
  return kept;
}

namespace {

// The words of a text without comments, parted by blanks or commas.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // A run of separators such as ", " adds no empty word, so callers can look at the first
    // character of each word.
    if (IsBlank(c) || c == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// A number of raw timing: decimal digits, no sign, at most 32 bits as a
// signal holds its lengths and carrier (CheckSignal holds them to less).
bool ParseRawNumber(const std::string& digits, uint64_t* value) {
  // Leading zeros are accepted, as in 000000000038000. The limit is what makes the later casts of
  // these numbers to uint32_t lossless.
  return ParseDecimal(digits, 0xffffffffu, value);
}

bool IsDecimal(const std::string& word) {
  uint64_t ignored;
  return ParseRawNumber(word, &ignored);
}

// Exactly four digits, so the result is at most FFFF; 006D gives 6 * 16 + 13 = 109. The output is
// written only on success.
bool ParseHexWord(const std::string& word, uint32_t* value) {
  if (word.size() != 4) return false;
  uint32_t result = 0;
  for (char c : word) {
    const int digit = HexDigitValue(c);
    if (digit > 15) return false;
    result = result * 16 + static_cast<uint32_t>(digit);
  }
  *value = result;
  return true;
}

bool IsHexWord(const std::string& word) {
  uint32_t ignored;
  return ParseHexWord(word, &ignored);
}

// The reverse of ParseHexWord, for messages: 109 gives 006D. Callers pass values that came from
// four digits, so the text and its terminator fit the buffer.
std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

// The keywords of raw timing. "timeout" is how ir-ctl records the silence
// that ended a recording: a space.
enum class Keyword { kNone, kCarrier, kDutyCycle, kPulse, kSpace };

Keyword KeywordOf(const std::string& word) {
  std::string lower;
  for (char c : word)
    lower += AsciiLower(c);
  if (lower == "carrier") return Keyword::kCarrier;
  if (lower == "duty_cycle") return Keyword::kDutyCycle;
  if (lower == "pulse") return Keyword::kPulse;
  if (lower == "space" || lower == "timeout") return Keyword::kSpace;
  return Keyword::kNone;
}

// A word raw timing can hold: a keyword or a number, signed or not.
bool IsRawWord(const std::string& word) {
  // Judges one word alone. Whether a keyword has its number, and whether pulses and spaces
  // alternate, is left to ParseRawTiming.
  if (KeywordOf(word) != Keyword::kNone) return true;
  return IsDecimal(word[0] == '+' || word[0] == '-' ? word.substr(1) : word);
}

std::string CarrierRange() {
  return std::to_string(kMinCarrierHz) + " to " +
         std::to_string(kMaxCarrierHz) + " Hz";
}

// The words of a Pronto code, as ParseRecording told it by them.
IrSignal ParsePronto(const std::vector<std::string>& words) {
  const std::string form = "Pronto code";
  std::vector<uint32_t> values;
  bool all_decimal = true;
  // The whole text is converted before any count is looked at, so a malformed word is reported by
  // its position rather than as a wrong word count.
  for (size_t i = 0; i < words.size(); ++i) {
    uint32_t value = 0;
    if (!ParseHexWord(words[i], &value))
      throw DefinitionError(form + ": word " + std::to_string(i + 1) + " " +
                            Quoted(words[i]) +
                            " is not a four-digit hexadecimal number");
    values.push_back(value);
    // Only feeds the hint in the type message: digits alone suggest bare raw timing such as 9000
    // 4500 1690 0560.
    all_decimal = all_decimal && IsDecimal(words[i]);
  }
  if (values.size() < 4)
    throw DefinitionError(
        form + ": " + std::to_string(values.size()) +
        " words are too few: it begins with four (type, frequency, once "
        "and repeat pair counts)");

  const uint32_t type = values[0];
  // RC-5 and RC-6 codes (5000, 5001, 6000, 6001) are Pronto types made of
  // digits only; other such texts are more likely raw timing.
  const bool other_pronto_type = type == 0x5000 || type == 0x5001 ||
                                 type == 0x6000 || type == 0x6001;
  if (type != 0x0000 && type != 0x0100)
    throw DefinitionError(
        form + ": type " + Hex4(type) +
        " (word 1) is not supported: only learned codes, 0000 (modulated) "
        "and 0100 (unmodulated)" +
        (all_decimal && !other_pronto_type
             ? "; raw timing whose values all have four digits is "
               "written with signs: +" +
                   words[0] + " -" + words[1] + " ..."
             : ""));
  const uint32_t frequency = values[1];
  // A zero here would make the unit zero, and the carrier is found by dividing by the unit.
  if (frequency == 0)
    throw DefinitionError(form + ": the frequency word (word 2) is 0000");
  const uint32_t once = values[2];
  const uint32_t repeat = values[3];
  if (once == 0 && repeat == 0)
    throw DefinitionError(form +
                          ": no burst pairs: the once (word 3) and repeat "
                          "(word 4) counts are both 0000");
  // Four header words, then two words for each pair: 0022 once and 0000 repeat mean 34 pairs, so 4
  // + 2 * 34 = 72 words.
  const size_t expected = 4 + 2 * (static_cast<size_t>(once) + repeat);
  if (values.size() != expected)
    throw DefinitionError(
        form + ": its counts say " + std::to_string(once) + " once and " +
        std::to_string(repeat) + " repeat pairs, " + std::to_string(expected) +
        " words in all, but it has " + std::to_string(values.size()) +
        (values.size() < expected ? " (cut short?)" : ""));

  // Microseconds for one count of a burst word. 006D is 109, so the unit is 109 * 0.241246 =
  // 26.295814, and the burst word 0156 (342) lasts 8993 microseconds.
  const double unit = frequency * kProntoClockMicros;
  IrSignal signal;
  if (type == 0x0000) {
    // To the nearest 100 Hz: no receiver tells the difference, and the
    // codes of a remote then share the carrier its raw timings default to
    // (006D is 38029 Hz, taken as 38000).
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
  // Counts words, not pairs. With no once pairs the repeat pairs start right after the header, so
  // the same starting index serves both cases. When both are present, the repeat pairs count
  // towards the expected length but are not sent.
  const size_t count = 2 * static_cast<size_t>(once > 0 ? once : repeat);
  // Maps a duration index to the word's position in the text, counted from 1: index 0 is word 5.
  // This holds because the loop below adds exactly one duration for each word, in order.
  const auto word_name = [&](size_t index) {
    return "word " + std::to_string(first + index + 1) + " (" +
           Hex4(values[first + index]) + ")";
  };
  for (size_t i = 0; i < count; ++i) {
    const uint32_t word = values[first + i];
    const char* kind = i % 2 == 0 ? "pulse" : "space";
    // Kept apart from the rounding check below, whose message blames the frequency word; here the
    // burst word itself is zero.
    if (word == 0)
      throw DefinitionError(form + ": " + word_name(i) + " is a " + kind +
                            " of zero length");
    // The unrounded length is kept for the message. With the frequency word 0003 one count is 0.72
    // microseconds and rounds to 1, while with 0002 it is 0.48 and rounds to 0.
    const double exact = word * unit;
    const uint64_t micros = static_cast<uint64_t>(std::llround(exact));
    // Unmodulated codes have no carrier to keep their unit large, so a
    // small frequency word can make a burst shorter than a microsecond.
    if (micros < kMinDurationMicros) {
      char length[32];
      std::snprintf(length, sizeof length, "%.2f", exact);
      throw DefinitionError(
          form + ": " + word_name(i) + " is a " + kind + " of " + length +
          " microseconds (the frequency word " + Hex4(frequency) +
          " makes a unit that short), which rounds to 0: every pulse and "
          "space lasts at least 1 microsecond");
    }
    // The largest product, FFFF counts of the FFFF unit, is about 1036 million microseconds, so it
    // fits 32 bits. Lengths too long to send are refused by CheckSignal.
    signal.durations.push_back(static_cast<uint32_t>(micros));
  }
  CheckSignal(signal, form, word_name);
  return signal;
}

}  // namespace

IrSignal ParseRecording(const std::string& text) {
  const std::string plain = WithoutComments(text);
  const std::vector<std::string> words = Words(plain);
  if (words.empty())
    throw DefinitionError(std::string("the signal definition is empty: ") +
                          kBothForms);
  // Both flags are needed because the forms overlap: 9000 is a hexadecimal word and a raw number
  // alike.
  bool all_hex = true;
  bool all_raw = true;
  for (const std::string& word : words) {
    all_hex = all_hex && IsHexWord(word);
    all_raw = all_raw && IsRawWord(word);
  }
  const std::string& first = words.front();
  // "9000 4500 560 40000" starts with a hexadecimal word but is not all such words, and raw timing
  // can hold each of them, so it goes on as raw timing. "0000 006D 0001 0000 0156 00G1" has a word
  // neither form can hold; its first word sends it to ParsePronto, which then names word 6.
  if (all_hex || (IsHexWord(first) && !all_raw)) return ParsePronto(words);
  // The sign is tested by itself so that a malformed first value such as "+9k" still reaches
  // ParseRawTiming and gets a message about that value.
  if (first[0] == '+' || first[0] == '-' || IsRawWord(first))
    return ParseRawTiming(plain);
  throw DefinitionError("not a signal definition: " + Quoted(first) +
                        " begins neither a Pronto code nor raw timing: " +
                        kBothForms);
}

IrSignal ParseRawTiming(const std::string& text, bool* ends_on_pulse) {
  const std::string form = "raw timing";
  const std::vector<std::string> words = Words(WithoutComments(text));
  IrSignal signal;
  signal.carrier_hz = kDefaultCarrierHz;
  // Tells a carrier stated in the text from the default set above, which the first "carrier" may
  // replace with any number.
  bool carrier_given = false;
  // Where each value's words begin, for messages.
  std::vector<size_t> sources;
  // For a value written with a keyword, the name includes the number after it, as in "value 2
  // (space 0)". That next word exists, since a keyword without a number throws before this is
  // called. The gap added at the end has no entry in sources, so the default gap must be a length
  // CheckSignal accepts.
  const auto value_name = [&](size_t index) {
    const size_t at = sources[index];
    const bool keyword = KeywordOf(words[at]) != Keyword::kNone;
    return "value " + std::to_string(index + 1) + " (" + words[at] +
           (keyword ? " " + words[at + 1] : std::string()) + ")";
  };

  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const Keyword keyword = KeywordOf(word);
    uint64_t number = 0;
    if (keyword == Keyword::kCarrier || keyword == Keyword::kDutyCycle) {
      const bool carrier = keyword == Keyword::kCarrier;
      const bool has_number =
          i + 1 < words.size() && ParseRawNumber(words[i + 1], &number);
      if (!has_number)
        throw DefinitionError(
            form + ": " + Quoted(word) +
            (carrier ? " must be followed by the carrier frequency in Hz, "
                       "as in \"carrier 38000\""
                     : " must be followed by the duty cycle in percent, as "
                       "in \"duty_cycle 33\"") +
            (i + 1 < words.size() ? ", not " + Quoted(words[i + 1]) : ""));
      // Steps over the number, which would otherwise be read as a bare duration.
      ++i;
      if (carrier) {
        // CheckSignal holds it to the carrier range.
        if (carrier_given && number != signal.carrier_hz)
          throw DefinitionError(form + ": a second carrier, " +
                                std::to_string(number) + " Hz after " +
                                std::to_string(signal.carrier_hz) +
                                " Hz: a signal has one carrier");
        signal.carrier_hz = static_cast<uint32_t>(number);
        carrier_given = true;
      } else {
        if (number < 1 || number > 99)
          throw DefinitionError(form + ": duty cycle " +
                                std::to_string(number) +
                                " % is outside 1 to 99 %");
        // Zero stands for no duty cycle given yet; the range check above keeps a stated one from
        // being zero. Repeating the same percentage is accepted.
        if (signal.duty_cycle_percent != 0 &&
            number != signal.duty_cycle_percent)
          throw DefinitionError(form + ": a second duty cycle, " +
                                std::to_string(number) + " % after " +
                                std::to_string(signal.duty_cycle_percent) +
                                " %: a signal has one duty cycle");
        signal.duty_cycle_percent = static_cast<uint32_t>(number);
      }
      // Settings add no duration, so the alternation carries on across them: in "+9000 carrier
      // 36000 -4500" the -4500 is still value 2.
      continue;
    }

    // Nothing is added for a skipped leading space, so the index stays 0 and several in a row are
    // all dropped. A leading "space" without a number falls through to the error below, and a
    // leading -4500 is refused as out of turn.
    const size_t index = signal.durations.size();
    // A recording may begin with the silence before the first pulse, as a
    // "space" or "timeout" line; ir-ctl leaves it out, and so do we.
    if (index == 0 && keyword == Keyword::kSpace && i + 1 < words.size() &&
        ParseRawNumber(words[i + 1], &number)) {
      ++i;
      continue;
    }
    const bool pulse_due = index % 2 == 0;
    // Recorded before the index moves on to a keyword's number, and before the alternation check,
    // whose message already looks this value up.
    sources.push_back(i);
    // A bare number takes whichever kind is due, so "+9000 4500 560" reads as pulse, space, pulse;
    // only a sign or a keyword can contradict the order.
    bool pulse = pulse_due;
    bool numbered = false;
    if (keyword == Keyword::kPulse || keyword == Keyword::kSpace) {
      pulse = keyword == Keyword::kPulse;
      if (i + 1 < words.size() && ParseRawNumber(words[i + 1], &number)) {
        numbered = true;
        ++i;
      } else {
        throw DefinitionError(
            form + ": value " + std::to_string(index + 1) + ": " +
            Quoted(word) + " must be followed by its length in whole "
            "microseconds, as in \"" + (pulse ? "pulse 9000" : "space 4500") +
            "\"" + (i + 1 < words.size() ? ", not " + Quoted(words[i + 1])
                                         : ""));
      }
    } else if (word[0] == '+' || word[0] == '-') {
      pulse = word[0] == '+';
      // A sign standing alone leaves no digits and is refused as a value, so "- 4500" is not
      // joined into one number.
      numbered = ParseRawNumber(word.substr(1), &number);
    } else {
      numbered = ParseRawNumber(word, &number);
    }
    if (!numbered)
      throw DefinitionError(form + ": value " + std::to_string(index + 1) +
                            " (" + word +
                            ") is not a pulse or space in whole microseconds "
                            "(+9000, -4500, 9000, pulse 9000, space 4500)");
    if (pulse != pulse_due)
      throw DefinitionError(
          form + ": " + value_name(index) +
          (pulse_due ? (index == 0 ? " is a space: the timing must begin "
                                     "with a pulse (+N)"
                                   : " follows a space: pulses (+) and "
                                     "spaces (-) must alternate")
                     : " follows a pulse: pulses (+) and spaces (-) must "
                       "alternate"));
    // CheckSignal holds it to the lengths a transmitter sends.
    signal.durations.push_back(static_cast<uint32_t>(number));
  }
  // Reached when the text held only settings or leading spaces, or, for a direct caller, nothing
  // at all.
  if (signal.durations.empty())
    throw DefinitionError(form + ": no pulses: " +
                          "write them as +9000 -4500 +560 ... (microseconds)");
  // Must be taken before the gap is appended, because afterwards the count is even either way.
  if (ends_on_pulse) *ends_on_pulse = signal.durations.size() % 2 != 0;
  if (signal.durations.size() % 2 != 0)
    signal.durations.push_back(kDefaultGapMicros);
  // Runs after the last word because the shortest pulse allowed depends on the carrier, which may
  // come after the values: "+10 -10 carrier 38000" fails against a cycle of 26 microseconds.
  CheckSignal(signal, form, value_name);
  return signal;
}

std::string FormatDefinition(const IrSignal& signal) {
  // Refuses what would not read back the same, such as a signal ending on a pulse, to which the
  // parser would add a gap.
  CheckSignal(signal, "the signal to write as a definition");
  // Written even when it is 0 or the default, since a text without it reads back as
  // kDefaultCarrierHz. The leading keyword also keeps ParseRecording from taking the text for a
  // Pronto code.
  std::string text = "carrier " + std::to_string(signal.carrier_hz);
  // Zero means none was given, and the parser would refuse "duty_cycle 0".
  if (signal.duty_cycle_percent != 0)
    text += " duty_cycle " + std::to_string(signal.duty_cycle_percent);
  for (size_t i = 0; i < signal.durations.size(); ++i)
    text += (i % 2 == 0 ? " +" : " -") + std::to_string(signal.durations[i]);
  return text;
}

}  // namespace zapline::ir
