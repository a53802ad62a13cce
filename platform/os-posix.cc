#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/message.h"
#include "platform/os.h"
#include "platform/stop_signals.h"
#include "platform/system_arguments.h"

namespace zapline {

namespace {

std::string g_started;  // the name the program was started by (argv[0])
std::vector<std::string> g_arguments;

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
std::string StartedPath(const struct stat& executable) {
  if (g_started.empty()) return std::string();
  if (g_started.find('/') != std::string::npos)
    return IsFile(g_started, executable) ? g_started : std::string();
  const char* search = std::getenv("PATH");
  const std::string folders = search ? search : "/bin:/usr/bin";
  for (size_t begin = 0;;) {
    const size_t end = folders.find(':', begin);
    std::string folder = folders.substr(
        begin, end == std::string::npos ? std::string::npos : end - begin);
    if (folder.empty()) folder = ".";
    const std::string path = folder + "/" + g_started;
    if (IsFile(path, executable)) return path;
    if (end == std::string::npos) return std::string();
    begin = end + 1;
  }
}

class PosixOs : public Os {
 public:
  // The name the program was started by, so that a link or a copy called
  // box2 reads box2.ini beside itself and signs its messages "box2", as a
  // renamed program does on Windows. Its folder is made absolute with
  // links resolved; the last link, the name itself, is kept.
  std::string ModuleFileName() override {
    const std::string executable = ExecutablePath();
    struct stat status;
    if (executable.empty() || stat("/proc/self/exe", &status) != 0)
      return executable;
    const std::string started = StartedPath(status);
    const size_t slash = started.rfind('/');
    if (slash == std::string::npos) return executable;
    const std::string folder = slash == 0 ? "/" : started.substr(0, slash);
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return executable;
    std::string path = real;
    std::free(real);
    if (path.back() != '/') path += '/';
    return path + started.substr(slash + 1);
  }

  std::vector<std::string> Arguments() override { return g_arguments; }

  void ShowMessage(const std::string& title, const std::string& text,
                   UINT type, DWORD timeout_ms) override {
    ShowSystemMessage(title, text, type, timeout_ms);
  }

  // A pause ends early when the run is asked to stop, so that a stopped
  // run ends promptly wherever it is in its list.
  void Sleep(DWORD milliseconds) override {
    SleepUnlessStopped(std::chrono::milliseconds(milliseconds));
  }

  std::string StopRequest() override {
    const char* name = PendingStopName();
    return name ? name : "";
  }
};

}  // namespace

void SetSystemArguments(int argc, char** argv) {
  g_started = argc > 0 && argv[0] ? argv[0] : "";
  g_arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

Os& SystemOs() {
  static PosixOs os;
  return os;
}

}  // namespace zapline
