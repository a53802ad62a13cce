#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ir/text.h"
#include "platform/message.h"

namespace zapline {

namespace {

// How many bytes of one message a line shows, whatever its parts held:
// the names in it are cut already (ir/text.h); this is for a setting
// quoted whole. The start and the end (what was sent before) are kept.
constexpr size_t kLineHead = 6144;
constexpr size_t kLineTail = 1024;

// A message as it leaves the program as text, on standard error or in the
// log file: one line, its line breaks blanks, every other control
// character shown as \xNN (from the daemon, a setting, a token or a
// signal database alike), neither able to steer the terminal nor to split
// the log's lines.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::string line = ir::Escaped(text);
  if (line.size() <= kLineHead + kLineTail) return line;
  size_t head_left, tail_start = line.size() - kLineTail;
  const std::string head = ir::Cut(line, kLineHead, &head_left);
  while (tail_start < line.size() &&
         (static_cast<unsigned char>(line[tail_start]) & 0xc0) == 0x80)
    ++tail_start;
  return head + " ... (" + std::to_string(tail_start - head.size()) +
         " bytes left out) ... " + line.substr(tail_start);
}

}  // namespace

// No desktop to put a box on: the message is one line on standard error,
// prefixed with the program's name. Nothing waits for it, so there is no
// time to wait for either.
void ShowSystemMessage(const std::string& title, const std::string& text,
                       UINT, DWORD) {
  std::string line = OneLine(title + ": " + text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

bool AppendLineToFile(const std::string& path, const std::string& line) {
  // O_NONBLOCK: a FIFO that nobody reads would otherwise hold the run in
  // open() for ever; a regular file does not heed it.
  const int file = open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY |
                            O_NONBLOCK,
                        0666);
  if (file < 0) return false;
  const std::string text = OneLine(line) + '\n';
  ssize_t written;
  do {
    written = write(file, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  const bool closed = close(file) == 0;
  return closed && written == static_cast<ssize_t>(text.size());
}

LocalTime LocalTimeNow() {
  const time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string PathBeside(const std::string& beside, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  const std::string::size_type slash = beside.rfind('/');
  if (slash == std::string::npos) return path;
  return beside.substr(0, slash + 1) + path;
}

}  // namespace zapline
