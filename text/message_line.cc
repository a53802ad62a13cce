#include "text/message_line.h"

#include "text/escape.h"

namespace zapline::text {

std::string LineBreaksBlanked(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

std::string MessageLine(std::string_view message) {
  const std::string text = LineBreaksBlanked(message);
  const size_t size = EscapedSize(text);
  if (size <= kLineHead + kLineTail) return Escaped(text);
  // The head ends after the last character whose escape still fits in
  // kLineHead bytes; the tail begins at the first character from which
  // the rest fits in kLineTail.
  size_t head_end = 0, head_size = 0, tail_begin = 0, before_tail = 0;
  for (size_t at = 0, before = 0; at < text.size();) {
    const size_t end = CharacterEnd(text, at);
    const size_t after = before + EscapedSize(text.substr(at, end - at));
    if (after <= kLineHead) {
      head_end = end;
      head_size = after;
    }
    if (size - after <= kLineTail) {
      tail_begin = end;
      before_tail = after;
      break;
    }
    at = end;
    before = after;
  }
  return Escaped(std::string_view(text).substr(0, head_end)) + " ... (" +
         std::to_string(before_tail - head_size) + " bytes left out) ... " +
         Escaped(std::string_view(text).substr(tail_begin));
}

}  // namespace zapline::text
