#ifndef ZAPLINE_PLATFORM_MESSAGE_H_
#define ZAPLINE_PLATFORM_MESSAGE_H_

// How a message leaves the program on this platform, and the log file it
// may also go to. One implementation per platform: on Windows a message
// box, or the Application event log where no one can see a box; elsewhere
// one line on standard error.

#include <string>

#include "platform/com.h"
#include "platform/local_time.h"

namespace zapline {

// What Os::ShowMessage does on this system.
void ShowSystemMessage(const std::string& title, const std::string& text,
                       UINT type, DWORD timeout_ms);

// What Os::AppendLine writes for `line`: the line as this system's log
// file holds it, with its line end.
std::string LogFileLine(const std::string& line);

// What Os::AppendToFile does on this system: one write, so that runs
// appending to the same file at once do not mix their lines.
bool AppendBytesToFile(const std::string& path, const std::string& bytes);

LocalTime LocalTimeNow();

#ifndef _WIN32
// The local date and time `seconds` after 1970-01-01 00:00:00 UTC, in the
// time zone the environment sets (TZ). LocalTimeNow is this of the clock.
LocalTime LocalTimeAt(long long seconds);
#endif

// `path` itself when it is absolute; otherwise `path` in the folder of
// the file `beside` (a log file named in the settings file sits beside
// it, wherever the program was started from).
std::string PathBeside(const std::string& beside, const std::string& path);

}  // namespace zapline

#endif  // ZAPLINE_PLATFORM_MESSAGE_H_
