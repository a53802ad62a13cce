#ifndef ZAPLINE_IR_TEXT_H_
#define ZAPLINE_IR_TEXT_H_

#include <cstdio>
#include <string>

namespace zapline::ir {

// A name or token as messages show it: "MENU". A control character in it
// (a keymap's "\u0000", a stray byte of a file) is shown as \xNN, so that
// the message is neither cut short at a NUL nor able to steer the terminal
// it is shown on.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_TEXT_H_
