#ifndef ZAPLINE_IR_DATABASES_DEFINITION_LINES_H_
#define ZAPLINE_IR_DATABASES_DEFINITION_LINES_H_

// A definition written over several lines of a database file, and the
// comments among them. A comment runs from "#" or "//" to the end of its
// line, wherever it stands, so it never swallows the lines after it; a
// line that holds only a comment (";" may begin one too) is passed over.

#include <string>
#include <string_view>

namespace zapline::ir::databases {

// Whether the line `line` (trimmed) is a comment line of a database
// written in lines: one that begins with "#", ";" or "//".
bool IsCommentLine(std::string_view line);

// Where the comment of `line` begins for telling its layout, the line's
// size when it has none: the first "#" or "//" at the line's start or
// after a blank. A name may hold "#" ("C#"), a comment anything.
size_t CommentStart(std::string_view line);

// The definition whose text runs over the lines of `text`, as one line:
// each line's comment cut off, blank and comment lines passed over, and
// the rest joined with single blanks between words.
std::string JoinDefinitionLines(std::string_view text);

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_DEFINITION_LINES_H_
