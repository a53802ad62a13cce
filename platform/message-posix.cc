#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/message.h"
#include "text/message_line.h"

namespace zapline {

// No desktop to put a box on: the message is one line on standard error,
// prefixed with the program's name. Nothing waits for it, so there is no
// time to wait for either.
void ShowSystemMessage(const std::string& title, const std::string& text,
                       UINT, DWORD) {
  std::string line = text::MessageLine(title + ": " + text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// The log file holds the message as standard error shows it.
std::string LogFileLine(const std::string& line) {
  return text::MessageLine(line) + '\n';
}

bool AppendBytesToFile(const std::string& path, const std::string& bytes) {
  // O_NONBLOCK: a FIFO that nobody reads would otherwise hold the run in
  // open() for ever; a regular file does not heed it.
  const int file = open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY |
                            O_NONBLOCK,
                        0666);
  if (file < 0) return false;
  ssize_t written;
  do {
    written = write(file, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  const bool closed = close(file) == 0;
  return closed && written == static_cast<ssize_t>(bytes.size());
}

LocalTime LocalTimeAt(long long seconds) {
  const time_t at = static_cast<time_t>(seconds);
  struct tm local = {};
  localtime_r(&at, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

LocalTime LocalTimeNow() { return LocalTimeAt(time(nullptr)); }

std::string PathBeside(const std::string& beside, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  const std::string::size_type slash = beside.rfind('/');
  if (slash == std::string::npos) return path;
  return beside.substr(0, slash + 1) + path;
}

}  // namespace zapline
