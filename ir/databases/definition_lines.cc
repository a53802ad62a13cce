/*
 * Finds comments in database lines and folds a definition spread over several lines into one,
 * using IsCommentLine for whole lines and WithoutComments for the rest.
 */
#include "ir/databases/definition_lines.h"

#include "ir/c_number.h"
#include "ir/definition.h"
#include "ir/lines.h"

namespace zapline::ir::databases {

bool IsCommentLine(std::string_view line) {
  return !line.empty() &&
         (line[0] == '#' || line[0] == ';' || line.substr(0, 2) == "//");
}

size_t CommentStart(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    // In "C# # x" the first "#" follows a letter and is passed over, giving 3.
    if (i > 0 && !IsBlank(line[i - 1])) continue;
    if (line[i] == '#' || line.substr(i, 2) == "//") return i;
  }
  return line.size();
}

std::string JoinDefinitionLines(std::string_view text) {
  std::string joined;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = LineEnd(text, start);
    size_t at = start, stop = end;
    while (at < stop && IsBlank(text[at])) ++at;
    const std::string_view line = text.substr(at, stop - at);
    start = end + 1;
    if (IsCommentLine(line)) continue;
    // The definition's own reading of a comment, a line at a time.
    bool blank = true;
    for (char c : WithoutComments(std::string(line))) {
      if (IsBlank(c)) {
        blank = true;
        continue;
      }
      // The blank is written only before a following word, so lines "a  b " and "c" give "a b c"
      // with none trailing.
      if (blank && !joined.empty()) joined += ' ';
      blank = false;
      joined += c;
    }
  }
  return joined;
}

}  // namespace zapline::ir::databases
