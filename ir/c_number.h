#ifndef ZAPLINE_IR_C_NUMBER_H_
#define ZAPLINE_IR_C_NUMBER_H_

#include <cstdint>
#include <string>

namespace zapline::ir {

// Whether `c` is a blank as C's isspace() sees it in the "C" locale,
// whatever locale the program runs in.
bool IsBlank(char c);

// The value of a hexadecimal digit, or 16 for any other character.
int HexDigitValue(char c);

// A whole number as C's strtoull(text, nullptr, 0) reads it, the way
// ir-ctl and LIRC read theirs: hexadecimal after 0x, octal after a leading
// 0, decimal otherwise; no sign, no blanks. False for an empty text, a
// stray character or a value above `max`.
bool ParseCNumber(const std::string& text, uint64_t max, uint64_t* value);

// Decimal digits only (leading zeros too), no sign, no blanks; false as
// ParseCNumber is false.
bool ParseDecimal(const std::string& text, uint64_t max, uint64_t* value);

// `value` in lower-case hexadecimal after 0x, as scancodes are written:
// "0x1f7f", "0x0".
std::string Hex(uint64_t value);

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_C_NUMBER_H_
