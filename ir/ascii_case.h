#ifndef ZAPLINE_IR_ASCII_CASE_H_
#define ZAPLINE_IR_ASCII_CASE_H_

// Case as LIRC and our own keywords ignore it: ASCII letters only, so that
// the C locale's rule holds whatever locale the run has, and UTF-8 names
// compare byte for byte.

namespace zapline::ir {

// `c` with an ASCII capital made small; every other byte as it is.
inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_ASCII_CASE_H_
