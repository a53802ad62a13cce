#ifndef ZAPLINE_COMPONENTS_RUN_BUTTONS_H_
#define ZAPLINE_COMPONENTS_RUN_BUTTONS_H_

// The buttons the program of this process will press, read from its own
// command line. A device that sends buttons by name through a daemon
// (lircd) checks all of them before the first press, so that a typing
// error in the last button sends nothing; the device is only handed one
// button at a time, and the order of the program's calls stays as it is.
//
// The seam is narrow on purpose: the list is what the program takes, the
// first argument that is neither empty nor a switch (one beginning with /
// or -), split at commas, each token trimmed of blanks, the pause token
// DELAY left out, as the program walks it. The device trusts it only while the
// presses it is handed are those tokens, in order; when they are not (a
// host process other than Zapline) each button is checked at its press.

#include <string>
#include <vector>

namespace zapline::component {

// The non-pause tokens of `arguments` (the arguments after the program's
// name), as the program presses them; empty when there is no list.
std::vector<std::string> RunButtons(const std::vector<std::string>& arguments);

// The command line of this process, its name first (/proc/self/cmdline);
// empty when it cannot be read.
std::vector<std::string> ProcessCommandLine();

// The same after the process's name.
std::vector<std::string> ProcessArguments();

}  // namespace zapline::component

#endif  // ZAPLINE_COMPONENTS_RUN_BUTTONS_H_
