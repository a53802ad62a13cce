#ifndef ZAPLINE_IR_DATABASES_MISSING_NAME_H_
#define ZAPLINE_IR_DATABASES_MISSING_NAME_H_

// What a database's message adds when a button it was asked for is not
// there: the names it has that are nearest the one asked for, so that a
// typing error shows its fix, and, for a token that is the pause DELAY in
// another case, that the pause is written in capitals.

#include <string>
#include <vector>

namespace zapline::ir::databases {

// How many of the nearest names a message shows.
inline constexpr size_t kNearestNames = 5;

// The names among `names` nearest `wanted`, fewest edits first (ignoring
// case), the file's order among equals; at most kNearestNames.
std::vector<std::string> NearestNames(const std::string& wanted,
                                      const std::vector<std::string>& names);

// "; the nearest of its 12 signals: "MENU", "MUTE_ON", ..." for a button
// of `what` ("signal", "key", "button") not found among `names`, and the
// word on DELAY when `wanted` is "delay" in another case.
std::string MissingNameHint(const std::string& wanted,
                            const std::vector<std::string>& names,
                            const std::string& what);

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_MISSING_NAME_H_
