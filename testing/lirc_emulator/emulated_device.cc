/*
 * Runs programs against an imitated LIRC transmitter and reads back what they sent. The test
 * process and the preloaded emulator meet only in a temporary folder: the constructor writes the
 * behaviour and the backing file there, programs find it through an environment variable, and the
 * write log, the settings and the transmitter's lock are files in it. Run and Start both go
 * through Spawn with a merged environment, and Wait turns the result into one number. The object
 * has to outlive its programs, because the destructor deletes the folder.
 */
#include "testing/lirc_emulator/emulated_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace zapline::peers {

namespace {

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // Buffered output may fail only when flushed, so the check comes after the flush.
  if (!file.flush())
    throw std::runtime_error("emulated device: cannot write " + path);
}

// An inherited variable is dropped when preload or extra sets the same name, so the program cannot
// find the old value first. Comparing up to and including the "=" keeps PATH from matching an
// entry such as PATHEXT=x.
std::vector<std::string> Environment(
    const std::vector<std::string>& preload,
    const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const std::string& own : preload)
      if (own.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    for (const std::string& own : extra)
      if (own.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) env.push_back(text);
  }
  env.insert(env.end(), preload.begin(), preload.end());
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Returns the child's pid, which has to reach Wait to be reaped. A program that cannot be executed
// is no exception here: it shows as exit status 127, with the reason on the child's stderr.
int Spawn(const std::vector<std::string>& argv,
          const std::vector<std::string>& env, int output_fd) {
  std::vector<char*> args, vars;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  for (const std::string& var : env)
    vars.push_back(const_cast<char*>(var.c_str()));
  vars.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("emulated device: fork failed");
  if (pid == 0) {
    if (output_fd >= 0) {
      // Copies made by dup2 lose close-on-exec, so they survive the exec while Run's own pipe ends
      // do not.
      dup2(output_fd, 1);
      dup2(output_fd, 2);
      close(output_fd);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execvpe(args[0], args.data(), vars.data());
    std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which would
    // otherwise take effect twice.
    _exit(127);
  }
  return pid;
}

}  // namespace

// Sums in 64 bits: values 9000, 4500 and 560 give 14060 microseconds, hence 14060000 ns.
int64_t WriteRecord::SignalNs() const {
  int64_t micros = 0;
  for (uint32_t value : values) micros += value;
  return micros * 1000;
}

EmulatedDevice::EmulatedDevice(DeviceBehaviour behaviour)
    : behaviour_(std::move(behaviour)) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") +
                        "/zapline-lirc-XXXXXX";
  // mkdtemp fills in the X's in place, so pattern then holds the real folder name.
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("emulated device: cannot make " + pattern);
  folder_ = pattern;
  std::ostringstream config;
  // The emulator splits these lines at white space, so a path must contain none; booleans go out
  // as 0 or 1.
  config << "path " << behaviour_.path << "\n"
         << "max_values " << behaviour_.max_values << "\n"
         << "emitters " << behaviour_.emitters << "\n"
         << "features " << behaviour_.features << "\n"
         << "positive_setup_answers " << behaviour_.positive_setup_answers
         << "\n"
         << "busy_while_sending " << behaviour_.busy_while_sending << "\n"
         << "open_error " << behaviour_.open_error << "\n"
         << "write_only " << behaviour_.write_only << "\n"
         << "tick_micros " << behaviour_.tick_micros << "\n";
  WriteText(folder_ + "/config", config.str());
  // The emulator stays inactive if this file is absent when it loads, so it must exist before a
  // program starts.
  WriteText(folder_ + "/device", "");
}

EmulatedDevice::~EmulatedDevice() {
  StopTransmitting();
  // rmdir needs an empty folder, so a new kind of file in it must be added here. Files never
  // created merely make unlink fail.
  for (const char* name : {"config", "device", "state", "busy", "log"})
    unlink((folder_ + "/" + name).c_str());
  rmdir(folder_.c_str());
}

std::vector<std::string> EmulatedDevice::Environment() const {
  std::string preload = ZAPLINE_LIRC_EMULATOR;
  // A sanitizer's runtime must come first.
  if (const char* existing = std::getenv("LD_PRELOAD"); existing && *existing)
    preload = std::string(existing) + ":" + preload;
  // A sanitized program (a sanitizer build's zapline) meets the emulator
  // before its runtime; that order is harmless here.
  std::string asan = "verify_asan_link_order=0";
  if (const char* existing = std::getenv("ASAN_OPTIONS"); existing && *existing)
    asan = std::string(existing) + ":" + asan;
  return {"LD_PRELOAD=" + preload, "ZAPLINE_LIRC_EMULATOR_DIR=" + folder_,
          "ASAN_OPTIONS=" + asan};
}

int EmulatedDevice::Start(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extra_env) const {
  // The member Environment hides the helper of that name, hence the qualified call. With -1 the
  // program keeps the test's own stdout and stderr.
  return Spawn(argv, peers::Environment(Environment(), extra_env), -1);
}

int EmulatedDevice::Wait(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Without WUNTRACED, a child that did not exit was killed by a signal: SIGTERM (15) gives 143.
  return 128 + WTERMSIG(status);
}

int EmulatedDevice::Run(const std::vector<std::string>& argv,
                        std::string* output,
                        const std::vector<std::string>& extra_env) const {
  int pipe_fds[2] = {-1, -1};
  if (output && pipe2(pipe_fds, O_CLOEXEC) != 0)
    throw std::runtime_error("emulated device: no pipe");
  const int pid = Spawn(argv, peers::Environment(Environment(), extra_env),
                        output ? pipe_fds[1] : -1);
  if (output) {
    // While the parent held this write end open, the read below would never see end of file.
    close(pipe_fds[1]);
    output->clear();
    char buffer[4096];
    ssize_t got;
    // Draining comes before Wait: a program blocked on a full pipe would never exit.
    while ((got = read(pipe_fds[0], buffer, sizeof buffer)) != 0) {
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      output->append(buffer, static_cast<size_t>(got));
    }
    close(pipe_fds[0]);
  }
  return Wait(pid);
}

std::vector<WriteRecord> EmulatedDevice::Writes() const {
  std::vector<WriteRecord> writes;
  std::ifstream log(folder_ + "/log");
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    WriteRecord record;
    size_t count = 0;
    // The order must match the emulator's Log. If parsing fails before or at count, count is 0 and
    // the check below throws.
    fields >> record.pid >> record.start_ns >> record.end_ns >>
        record.clock_read_ns >> record.carrier >> record.duty_cycle >>
        record.mask >> record.error >> count;
    record.values.resize(count);
    for (uint32_t& value : record.values) fields >> value;
    if (!fields)
      throw std::runtime_error("emulated device: bad log line: " + line);
    writes.push_back(std::move(record));
  }
  return writes;
}

void EmulatedDevice::StartTransmitting() const {
  // A second open would have its own lock and wait for the first forever.
  if (transmitting_fd_ >= 0) return;
  // The emulator's writes hold the same lock while they transmit.
  transmitting_fd_ =
      open((folder_ + "/busy").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (transmitting_fd_ < 0 || flock(transmitting_fd_, LOCK_EX) != 0)
    throw std::runtime_error("emulated device: cannot hold " + folder_ +
                             "/busy");
}

void EmulatedDevice::StopTransmitting() const {
  if (transmitting_fd_ < 0) return;
  // Closing the descriptor releases the lock and lets waiting writes go on.
  close(transmitting_fd_);
  transmitting_fd_ = -1;
}

// The emulator opens the log by name for each write, so the next one starts a new file.
void EmulatedDevice::ClearLog() const { unlink((folder_ + "/log").c_str()); }

void EmulatedDevice::Settings(uint32_t* carrier, uint32_t* duty_cycle,
                              uint32_t* mask) const {
  // As the emulator starts a device that nobody has set.
  uint32_t state[3] = {
      38000, 50,
      behaviour_.emitters >= 32 ? ~0u : (1u << behaviour_.emitters) - 1};
  // Without a state file the read leaves the defaults in place; two emitters give mask (1 << 2) -
  // 1 = 3.
  std::ifstream file(folder_ + "/state", std::ios::binary);
  file.read(reinterpret_cast<char*>(state), sizeof state);
  *carrier = state[0];
  *duty_cycle = state[1];
  *mask = state[2];
}

}  // namespace zapline::peers
