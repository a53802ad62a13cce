#ifndef ZAPLINE_COMPONENTS_SENT_BEFORE_H_
#define ZAPLINE_COMPONENTS_SENT_BEFORE_H_

// What a device's message of a failed press says of the run before it:
// the buttons already sent, so that whoever reads it knows where the run
// stopped. Every kind of device of ours says it in these words.

#include <string>
#include <vector>

#include "ir/text.h"

namespace zapline::component {

// "nothing was sent", or "sent before: 1, 2 (2 buttons)".
inline std::string SentBefore(const std::vector<std::string>& sent) {
  if (sent.empty()) return "nothing was sent";
  return "sent before: " + ir::Listed(sent) + " (" +
         std::to_string(sent.size()) +
         (sent.size() == 1 ? " button)" : " buttons)");
}

}  // namespace zapline::component

#endif  // ZAPLINE_COMPONENTS_SENT_BEFORE_H_
