#ifndef ZAPLINE_IR_LINES_H_
#define ZAPLINE_IR_LINES_H_

// Walking the lines of a file that a reader parses (a signal database, a
// keymap, a LIRC remote file).

#include <cstddef>
#include <cstring>
#include <string_view>

namespace zapline::ir {

// Where the line that begins at or holds `from` ends: the place of the
// first '\n' in [from, limit), or `limit` (the text's end unless given)
// when there is none. A whole file's lines are walked with it, so it
// looks for the line end with memchr rather than byte by byte.
inline size_t LineEnd(std::string_view text, size_t from,
                      size_t limit = std::string_view::npos) {
  if (limit > text.size()) limit = text.size();
  if (from >= limit) return limit;
  const void* stop = std::memchr(text.data() + from, '\n', limit - from);
  return stop ? static_cast<size_t>(static_cast<const char*>(stop) -
                                    text.data())
              : limit;
}

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_LINES_H_
