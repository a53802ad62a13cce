#ifndef ZAPLINE_IR_TEXT_H_
#define ZAPLINE_IR_TEXT_H_

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// How much of one name (a button, a remote, a path, a line of a file) a
// message shows, and how many names of a list: enough to recognise them,
// little enough that one message stays one readable line.
inline constexpr size_t kShownNameBytes = 200;
inline constexpr size_t kShownNames = 20;

// `text` with every control character shown as \xNN: C0 (a NUL, a line
// break, an escape), DEL, and C1 as UTF-8 writes it (U+0080 to U+009F,
// which a terminal takes as commands too). Text shown this way is neither
// cut short at a NUL nor able to steer the terminal it is shown on. What
// leaves the program as text passes through here.
inline std::string Escaped(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  auto escape = [&](unsigned char byte) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    shown += escaped;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      escape(byte);
    } else if (byte == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      escape(byte);
      escape(static_cast<unsigned char>(text[++i]));
    } else {
      shown += text[i];
    }
  }
  return shown;
}

// The first `limit` bytes of `text`, not ending inside a UTF-8 character,
// and how many were left out after them.
inline std::string Cut(const std::string& text, size_t limit,
                       size_t* left_out) {
  if (text.size() <= limit) {
    *left_out = 0;
    return text;
  }
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
    --end;
  *left_out = text.size() - end;
  return text.substr(0, end);
}

// A name as messages show it without quotes (a path, a host): escaped, and
// cut after kShownNameBytes bytes, saying how many more there were.
inline std::string Shown(const std::string& text) {
  size_t left_out;
  const std::string kept = Escaped(Cut(text, kShownNameBytes, &left_out));
  if (left_out == 0) return kept;
  return kept + "... (" + std::to_string(left_out) + " more bytes)";
}

// A name or token as messages show it: "MENU", escaped and cut as Shown.
inline std::string Quoted(const std::string& text) {
  size_t left_out;
  const std::string kept =
      "\"" + Escaped(Cut(text, kShownNameBytes, &left_out)) + "\"";
  if (left_out == 0) return kept;
  return kept + "... (" + std::to_string(left_out) + " more bytes)";
}

// Names as a message lists them: "A, B, C", each Shown, the first
// kShownNames of them and how many more there were.
inline std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  const size_t shown = names.size() < kShownNames ? names.size() : kShownNames;
  for (size_t i = 0; i < shown; ++i)
    text += (i == 0 ? "" : ", ") + Shown(names[i]);
  if (shown < names.size())
    text += ", ... (" + std::to_string(names.size() - shown) + " more)";
  return text;
}

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_TEXT_H_
