#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/message.h"
#include "platform/os.h"
#include "platform/program_path.h"
#include "platform/system_arguments.h"

namespace zapline {

namespace {

std::string g_started;  // the name the program was started by (argv[0])
std::vector<std::string> g_arguments;

class PosixOs : public Os {
 public:
  // The name the program was started by, so that a link or a copy called
  // box2 reads box2.ini beside itself and signs its messages "box2", as a
  // renamed program does on Windows. Its folder is made absolute with
  // links resolved; the last link, the name itself, is kept.
  std::string ModuleFileName() override {
    return ProgramPathStartedAs(g_started);
  }

  std::vector<std::string> Arguments() override { return g_arguments; }

  void ShowMessage(const std::string& title, const std::string& text,
                   UINT type, DWORD timeout_ms) override {
    ShowSystemMessage(title, text, type, timeout_ms);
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
  g_started = argc > 0 && argv[0] ? argv[0] : "";
  g_arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

Os& SystemOs() {
  static PosixOs os;
  return os;
}

}  // namespace zapline
