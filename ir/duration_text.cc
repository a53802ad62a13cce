/*
 * Prints a count of thousandths as a decimal in the larger unit, in integer arithmetic so that
 * nothing is rounded.
 */
#include "ir/duration_text.h"

namespace zapline::ir {

namespace {

std::string Thousandths(uint64_t count, const char* unit) {
  std::string text = std::to_string(count / 1000);
  if (count % 1000) {
    // Adding 1000 keeps the leading zeros: 13050 leaves 50, then "1050", "050" and "05", giving
    // "13.05 ms".
    std::string fraction = std::to_string(1000 + count % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " " + unit;
}

}  // namespace

std::string MillisText(uint64_t micros) { return Thousandths(micros, "ms"); }

std::string SecondsText(std::chrono::milliseconds duration) {
  return Thousandths(static_cast<uint64_t>(duration.count()), "s");
}

}  // namespace zapline::ir
