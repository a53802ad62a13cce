#ifndef ZAPLINE_IR_SENT_SO_FAR_H_
#define ZAPLINE_IR_SENT_SO_FAR_H_

// The end of the message of a run that failed part of the way through:
// what it had sent before, so that the user knows where the set-top box
// was left.

#include <string>
#include <vector>

namespace zapline::ir {

// "; nothing was sent" when `sent` is empty, else "; sent before: KEY_1,
// KEY_0 (2 buttons)", the buttons listed as Listed lists names.
std::string SentSoFar(const std::vector<std::string>& sent);

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_SENT_SO_FAR_H_
