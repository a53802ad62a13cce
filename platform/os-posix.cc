#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/message.h"
#include "platform/os.h"
#include "platform/program_path.h"
#include "platform/stop_signals.h"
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
