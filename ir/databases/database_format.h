#ifndef ZAPLINE_IR_DATABASES_DATABASE_FORMAT_H_
#define ZAPLINE_IR_DATABASES_DATABASE_FORMAT_H_

// Telling the database formats apart by what their lines hold, not by a
// file's name: a kernel keymap has a [[protocols]] heading, a LIRC remote
// file a line that begins with "begin" ("begin remote"), and our own
// format neither. Our own format's reader notes these clues in the pass it
// makes anyway, so that the most common case reads its file once.

#include <string_view>

namespace zapline::ir::databases {

struct FormatClues {
  bool keymap_heading = false;  // a [[protocols]] line
  bool begin_line = false;      // a line whose first word is "begin"
  // Notes what one line (its line end left out) tells.
  void NoteLine(std::string_view line);
};

// The clues of every line of `text`.
FormatClues CluesOf(std::string_view text);

// Whether `line`, its spaces and tabs left out, begins with [[protocols]].
bool IsKeymapHeading(std::string_view line);

// Whether `text` is a keymap rather than another database format: it has a
// [[protocols]] table heading.
bool LooksLikeKeymap(std::string_view text);

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_DATABASE_FORMAT_H_
