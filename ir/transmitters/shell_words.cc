/*
 * Quotes words for a shell, leaving bare only those made wholly of characters on a fixed list.
 */
#include "ir/transmitters/shell_words.h"

namespace zapline::ir::transmitters {

bool PlainShellWord(const std::string& word) {
  // An empty word needs quotes or it would vanish from the command line.
  return !word.empty() &&
         word.find_first_not_of(
             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
             "_-+=./,:@%") == std::string::npos;
}

std::string SingleQuotedBody(const std::string& text) {
  std::string quoted;
  // A single quote closes the quoting, is escaped, and reopens it: it's becomes it'\''s.
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted;
}

std::string ShellWord(const std::string& word) {
  return PlainShellWord(word) ? word : "'" + SingleQuotedBody(word) + "'";
}

}  // namespace zapline::ir::transmitters
