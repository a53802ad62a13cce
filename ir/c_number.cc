#include "ir/c_number.h"

namespace zapline::ir {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 16;
}

bool ParseCNumber(const std::string& text, uint64_t max, uint64_t* value) {
  uint64_t base = 10;
  size_t next = 0;
  if (text.size() > 1 && text[0] == '0' &&
      (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    next = 2;
  } else if (text.size() > 1 && text[0] == '0') {
    base = 8;
    next = 1;
  }
  if (next == text.size()) return false;
  uint64_t result = 0;
  for (; next < text.size(); ++next) {
    const uint64_t digit = static_cast<uint64_t>(HexDigitValue(text[next]));
    if (digit >= base) return false;
    if (result > (max - digit) / base) return false;
    result = result * base + digit;
  }
  *value = result;
  return true;
}

}  // namespace zapline::ir
