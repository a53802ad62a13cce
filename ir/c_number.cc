/*
 * Turns number texts into 64-bit values and a value back into hexadecimal text. ParseCNumber picks
 * the base from the prefix and, like ParseDecimal, hands the digits to ParseDigits, which writes
 * the result only once the whole text has passed.
 */
#include "ir/c_number.h"

#include <charconv>

namespace zapline::ir {

namespace {

// The digits of `text` from `next` on, in `base`, up to `max`.
bool ParseDigits(const std::string& text, size_t next, uint64_t base,
                 uint64_t max, uint64_t* value) {
  if (next == text.size()) return false;
  uint64_t result = 0;
  for (; next < text.size(); ++next) {
    const uint64_t digit = static_cast<uint64_t>(HexDigitValue(text[next]));
    // HexDigitValue gives 16 for a stray character, so this one test refuses it in any base, as it
    // does an 8 in octal.
    if (digit >= base) return false;
    // Tested before multiplying, so the result cannot wrap: with max 255 in decimal, 25 followed
    // by 6 is refused since (255 - 6) / 10 is 24.
    if (result > (max - digit) / base) return false;
    result = result * base + digit;
  }
  *value = result;
  return true;
}

}  // namespace

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' ||
         c == '\v';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 16;
}

bool ParseCNumber(const std::string& text, uint64_t max, uint64_t* value) {
  if (text.size() > 1 && text[0] == '0' &&
      (text[1] == 'x' || text[1] == 'X'))
    return ParseDigits(text, 2, 16, max, value);
  // A lone 0 falls through to decimal, as no digits would be left here; 010 gives 8.
  if (text.size() > 1 && text[0] == '0')
    return ParseDigits(text, 1, 8, max, value);
  return ParseDigits(text, 0, 10, max, value);
}

bool ParseDecimal(const std::string& text, uint64_t max, uint64_t* value) {
  return ParseDigits(text, 0, 10, max, value);
}

std::string Hex(uint64_t value) {
  char text[2 + 16] = {'0', 'x'};
  const std::to_chars_result end =
      std::to_chars(text + 2, text + sizeof text, value, 16);
  return std::string(text, end.ptr);
}

}  // namespace zapline::ir
