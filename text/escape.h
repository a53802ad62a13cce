#ifndef ZAPLINE_TEXT_ESCAPE_H_
#define ZAPLINE_TEXT_ESCAPE_H_

// Text from outside as the program shows it to a user: names, paths, what a
// daemon or a file said. It is escaped, so that it can neither steer the
// terminal nor reorder or break the line it is shown in, and cut short, so
// that one message stays one readable line. Every part of the program may
// use this library (the platform layer, the IR library, the components), so
// it uses nothing but the C++ standard library.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zapline::text {

// How much of one name (a button, a remote, a path, a line of a file) a
// message shows, and how many names of a list: enough to recognise them,
// little enough that one message stays one readable line.
inline constexpr size_t kShownNameBytes = 200;
inline constexpr size_t kShownNames = 20;

// Where the character that begins at `at` (< text.size()) ends: after its
// UTF-8 sequence when one begins there whole, otherwise after the one
// byte. Cutting only at these places never splits a character.
size_t CharacterEnd(std::string_view text, size_t at);

// `text` with every character that could steer a terminal or reorder or
// break a line shown as its bytes, \xNN each: C0 (a NUL, a line break, an
// escape), DEL, C1 as UTF-8 writes it (U+0080 to U+009F), and the Unicode
// controls of direction and line (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069, U+2028, U+2029). Other UTF-8, and bytes that
// are not UTF-8, stay as they are. What leaves the program as text passes
// through here.
std::string Escaped(std::string_view text);

// How many bytes Escaped(text) has.
size_t EscapedSize(std::string_view text);

// The first `limit` bytes of `text`, not ending inside a character, and
// how many were left out after them.
std::string Cut(std::string_view text, size_t limit, size_t* left_out);

// A name as messages show it without quotes (a path, a host): cut after
// kShownNameBytes bytes and then escaped, saying how many more bytes it
// had.
std::string Shown(std::string_view text);

// A name or token as messages show it: "MENU", cut and escaped as Shown.
std::string Quoted(std::string_view text);

// Names as a message lists them: "A, B, C", each Shown, the first
// kShownNames of them and how many more there were.
std::string Listed(const std::vector<std::string>& names);

}  // namespace zapline::text

#endif  // ZAPLINE_TEXT_ESCAPE_H_
