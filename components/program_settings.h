#ifndef ZAPLINE_COMPONENTS_PROGRAM_SETTINGS_H_
#define ZAPLINE_COMPONENTS_PROGRAM_SETTINGS_H_

// What the settings file of the program in this process says about the
// device a component was asked for, so that a device that cannot be opened
// is explained by where its name came from: a settings file that was not
// found or not read, a Port that was left out and so is 1, a RedRat3Name
// misspelt. The components run inside the program's process: they find
// the file as the program does, beside the executable the process was
// started as. Each note is given only when the settings account for the
// request; a host process other than Zapline, or a number the settings do
// not give, gets none.

#include <string>

#include "platform/com.h"

namespace zapline::component {

// The settings file of the program this process runs (its name from
// /proc/self/cmdline, as the program reads its own).
std::string ProgramSettingsPath();

// Where port `number` came from in the settings file at `settings`:
// "Port=2 in [General] of FILE", or for 1 when no Port is given "Port 1,
// the default, as ..." and why; empty when the file gives another number.
std::string PortChoice(LONG number, const std::string& settings);

// "RedRat3Name=NAME in [General] of FILE" when the file gives `name`.
std::string RedRat3NameChoice(const std::string& name,
                              const std::string& settings);

// `description` with `choice` in brackets after the first `path` in it
// ("no IR transmitter at /dev/lirc1 (Port 1, the default, ...): plug it
// in"), or at its end when the path is not in it; unchanged when `choice`
// is empty.
std::string WithChoice(const std::string& description, const std::string& path,
                       const std::string& choice);

}  // namespace zapline::component

#endif  // ZAPLINE_COMPONENTS_PROGRAM_SETTINGS_H_
