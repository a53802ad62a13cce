#ifndef ZAPLINE_PLATFORM_FORMAT_H_
#define ZAPLINE_PLATFORM_FORMAT_H_

#include <string>

namespace zapline {

// printf-style formatting into a string of any length. The format is
// always one of the program's own literals: texts from outside are only
// ever arguments.
std::string Format(const char* format, ...);

}  // namespace zapline

#endif  // ZAPLINE_PLATFORM_FORMAT_H_
