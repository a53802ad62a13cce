#ifndef ZAPLINE_IR_TEXT_H_
#define ZAPLINE_IR_TEXT_H_

#include <string>

namespace zapline::ir {

// A name or token as messages show it: "MENU".
inline std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_TEXT_H_
