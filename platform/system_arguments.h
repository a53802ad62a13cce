#ifndef ZAPLINE_PLATFORM_SYSTEM_ARGUMENTS_H_
#define ZAPLINE_PLATFORM_SYSTEM_ARGUMENTS_H_

namespace zapline {

// Where the system does not keep the process's arguments for us (it does
// on Windows), main hands them over once here.
void SetSystemArguments(int argc, char** argv);

}  // namespace zapline

#endif  // ZAPLINE_PLATFORM_SYSTEM_ARGUMENTS_H_
