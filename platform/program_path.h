#ifndef ZAPLINE_PLATFORM_PROGRAM_PATH_H_
#define ZAPLINE_PLATFORM_PROGRAM_PATH_H_

#include <string>

namespace zapline {

// The running executable's full path as the program takes it (Linux): the
// name it was started by, `started` (argv[0]), when that leads to the
// executable, so that a link or copy called box2 keeps its own name; its
// folder is made absolute with links resolved. Otherwise the executable
// with every link resolved. The transmitter components, which run in the
// program's process, use it to name the settings file the program read.
std::string ProgramPathStartedAs(const std::string& started);

}  // namespace zapline

#endif  // ZAPLINE_PLATFORM_PROGRAM_PATH_H_
