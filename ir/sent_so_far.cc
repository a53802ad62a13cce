/*
 * Formats the buttons already sent as a clause to append to an error message, counting the whole
 * list itself.
 */
#include "ir/sent_so_far.h"

#include "text/escape.h"

namespace zapline::ir {

using text::Listed;

std::string SentSoFar(const std::vector<std::string>& sent) {
  if (sent.empty()) return "; nothing was sent";
  return "; sent before: " + Listed(sent) + " (" +
         std::to_string(sent.size()) +
         (sent.size() == 1 ? " button)" : " buttons)");
}

}  // namespace zapline::ir
