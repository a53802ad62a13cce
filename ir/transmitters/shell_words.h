#ifndef ZAPLINE_IR_TRANSMITTERS_SHELL_WORDS_H_
#define ZAPLINE_IR_TRANSMITTERS_SHELL_WORDS_H_

// Words for a POSIX shell's command line, so that a script the capture
// writes names its files whatever characters their names hold.

#include <string>

namespace zapline::ir::transmitters {

// Whether the shell reads `word` as it is, with nothing to quote.
bool PlainShellWord(const std::string& word);

// The text between single quotes that the shell reads as `text`.
std::string SingleQuotedBody(const std::string& text);

// A word for the shell: as it is when it holds nothing the shell reads
// otherwise, else in single quotes.
std::string ShellWord(const std::string& word);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_SHELL_WORDS_H_
