#include "platform/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zapline {

namespace {

// The running executable with every link resolved.
std::string ExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length =
        readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

bool IsFile(const std::string& path, const struct stat& file) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && status.st_dev == file.st_dev &&
         status.st_ino == file.st_ino;
}

// The path the program was started by, if it leads to `executable`: the
// name itself when it holds a slash, else the first folder of PATH (as
// execvp searches it) where that name is the executable. Empty otherwise,
// so that an argv[0] chosen by the caller cannot name another file.
std::string StartedPath(const std::string& started,
                        const struct stat& executable) {
  if (started.empty()) return std::string();
  if (started.find('/') != std::string::npos)
    return IsFile(started, executable) ? started : std::string();
  const char* search = std::getenv("PATH");
  const std::string folders = search ? search : "/bin:/usr/bin";
  for (size_t begin = 0;;) {
    const size_t end = folders.find(':', begin);
    std::string folder = folders.substr(
        begin, end == std::string::npos ? std::string::npos : end - begin);
    if (folder.empty()) folder = ".";
    const std::string path = folder + "/" + started;
    if (IsFile(path, executable)) return path;
    if (end == std::string::npos) return std::string();
    begin = end + 1;
  }
}

}  // namespace

std::string ProgramPathStartedAs(const std::string& started) {
  const std::string executable = ExecutablePath();
  struct stat status;
  if (executable.empty() || stat("/proc/self/exe", &status) != 0)
    return executable;
  const std::string path_started = StartedPath(started, status);
  const size_t slash = path_started.rfind('/');
  if (slash == std::string::npos) return executable;
  const std::string folder = slash == 0 ? "/" : path_started.substr(0, slash);
  char* real = realpath(folder.c_str(), nullptr);
  if (!real) return executable;
  std::string path = real;
  std::free(real);
  if (path.back() != '/') path += '/';
  return path + path_started.substr(slash + 1);
}

}  // namespace zapline
