#ifndef ZAPLINE_TEXT_MESSAGE_LINE_H_
#define ZAPLINE_TEXT_MESSAGE_LINE_H_

// A whole message as it leaves the program as one line of text: on
// standard error, or in the log file. Like text/escape.h it uses nothing
// but the C++ standard library, so that the platform layer may use it.

#include <cstddef>
#include <string>
#include <string_view>

namespace zapline::text {

// How many bytes of one message a line shows, whatever its parts held.
// The names in it are cut already (Shown, Quoted); this is for a setting
// quoted whole. The start and the end (what was sent before) are kept.
inline constexpr size_t kLineHead = 6144;
inline constexpr size_t kLineTail = 1024;

// `text` with its line breaks (CR and LF) made blanks.
std::string LineBreaksBlanked(std::string_view text);

// A message as one line: its line breaks blanks and every other control
// character escaped (from a daemon, a setting, a token or a signal
// database alike), so that it can neither steer the terminal nor split
// the log's lines. Past kLineHead + kLineTail escaped bytes it keeps its
// first kLineHead and last kLineTail and says how many were left out
// between them; neither cut splits a character or its escape.
std::string MessageLine(std::string_view text);

}  // namespace zapline::text

#endif  // ZAPLINE_TEXT_MESSAGE_LINE_H_
