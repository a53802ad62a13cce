#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/os.h"
#include "platform/system_arguments.h"

namespace zapline {

namespace {

std::vector<std::string> g_arguments;

class PosixOs : public Os {
 public:
  std::string ModuleFileName() override {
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

  std::vector<std::string> Arguments() override { return g_arguments; }

  // No desktop to put a box on: the message is one line on standard
  // error, prefixed with the program's name.
  void ShowMessage(const std::string& title, const std::string& text,
                   UINT) override {
    std::string line = title + ": " + text;
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }

  void Sleep(DWORD milliseconds) override {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

void SetSystemArguments(int argc, char** argv) {
  g_arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

Os& SystemOs() {
  static PosixOs os;
  return os;
}

}  // namespace zapline
