/*
 * Tells database formats apart by scanning text line by line, in place. NoteLine only ever sets
 * flags, so a reader can feed it lines during its own pass; CluesOf and LooksLikeKeymap make a
 * pass of their own.
 */
#include "ir/databases/database_format.h"

#include <strings.h>

#include "ir/lines.h"

namespace zapline::ir::databases {

bool IsKeymapHeading(std::string_view line) {
  // Matched in place, since every line of every database is looked at.
  static const char kHeading[] = "[[protocols]]";
  size_t matched = 0;
  for (size_t i = 0; i < line.size() && kHeading[matched] != '\0'; ++i) {
    // Blanks are skipped inside the heading too, so "[ [protocols] ]" matches.
    if (line[i] == ' ' || line[i] == '\t') continue;
    if (line[i] != kHeading[matched]) break;
    ++matched;
  }
  return kHeading[matched] == '\0';
}

void FormatClues::NoteLine(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
    ++first;
  line.remove_prefix(first);
  // Size is tested first, since a string_view need not end in a null; "BEGIN remote" counts,
  // "beginning" does not.
  if (line.size() >= 5 && strncasecmp(line.data(), "begin", 5) == 0 &&
      (line.size() == 5 || line[5] == ' ' || line[5] == '\t'))
    begin_line = true;
  if (!line.empty() && line[0] == '[' && IsKeymapHeading(line))
    keymap_heading = true;
}

FormatClues CluesOf(std::string_view text) {
  FormatClues clues;
  // Stops once a heading is found, so begin_line says nothing of later lines.
  for (size_t start = 0; start < text.size() && !clues.keymap_heading;) {
    const size_t end = LineEnd(text, start);
    clues.NoteLine(text.substr(start, end - start));
    start = end + 1;
  }
  return clues;
}

bool LooksLikeKeymap(std::string_view text) {
  for (size_t start = 0; start < text.size();) {
    const size_t end = LineEnd(text, start);
    if (IsKeymapHeading(text.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace zapline::ir::databases
