#ifndef ZAPLINE_COMPONENTS_PROGRAM_PREFIX_H_
#define ZAPLINE_COMPONENTS_PROGRAM_PREFIX_H_

// For tests and benchmarks of whole runs: the program in a prefix of its
// own, so that the settings file beside it is the test's, and runs of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"

extern char** environ;

namespace zapline::ir {

// How LayOutProgram provides the runtime and components.
enum class Runtime {
  kLinked,  // a link to the build's
  // A copy of the build's that every user may read and run, with the
  // program and settings: for a run as another user, who may not reach
  // the build tree (a clone in a folder of mode 0700).
  kCopiedForAll,
};

// Lays out FOLDER/bin/zapline with the build's runtime and components in
// FOLDER/lib, and FOLDER/bin/zapline.ini holding `settings` when given.
// Returns the program's path.
inline std::string LayOutProgram(const std::string& folder,
                                 const std::string& settings = "",
                                 Runtime runtime = Runtime::kLinked) {
  namespace fs = std::filesystem;
  const fs::path root(folder);
  fs::create_directories(root / "bin");
  fs::copy_file(ZAPLINE_PROGRAM, root / "bin/zapline");
  if (runtime == Runtime::kLinked) {
    fs::create_directory_symlink(ZAPLINE_BUILD_LIB, root / "lib");
  } else {
    fs::copy(ZAPLINE_BUILD_LIB, root / "lib",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  if (!settings.empty()) WriteFile((root / "bin/zapline.ini").string(), settings);
  if (runtime == Runtime::kCopiedForAll) {
    // Whatever the umask made of them.
    auto open_to_all = [](const fs::path& path) {
      const fs::file_status status = fs::symlink_status(path);
      if (fs::is_symlink(status)) return;
      fs::perms add = fs::perms::group_read | fs::perms::others_read;
      if (fs::is_directory(status) ||
          (status.permissions() & fs::perms::owner_exec) != fs::perms::none)
        add |= fs::perms::group_exec | fs::perms::others_exec;
      fs::permissions(path, add, fs::perm_options::add);
    };
    for (const char* top : {"bin", "lib"}) {
      open_to_all(root / top);
      for (const auto& entry : fs::recursive_directory_iterator(root / top))
        open_to_all(entry.path());
    }
  }
  return (root / "bin/zapline").string();
}

// `settings`, the text of a settings file (a shipped example), with its
// RedRat3Name line naming `name` instead.
inline std::string WithRedRat3Name(std::string settings,
                                   const std::string& name) {
  // At the start of a line: after a line break (one put before the first).
  const size_t line = ("\n" + settings).find("\nRedRat3Name=");
  if (line == std::string::npos)
    throw std::invalid_argument("the settings have no RedRat3Name line");
  settings.replace(line, settings.find('\n', line) - line,
                   "RedRat3Name=" + name);
  return settings;
}

// How a run ended.
struct ProgramRun {
  int status = -1;     // its exit status; -1 if it did not start or exit
  std::string errors;  // what it wrote on standard error, when kept
  std::chrono::steady_clock::duration took{};
  double cpu_seconds = 0;  // user and system
  long peak_kib = 0;       // its largest resident size
};

// Runs `argv` (argv[0] the program's path) and waits for it: standard input
// and output are /dev/null, standard error goes into `errors_file` (read
// back into .errors) or, when that is empty, /dev/null too.
inline ProgramRun RunProgram(const std::vector<std::string>& argv,
                             const std::string& errors_file = "") {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(
      &actions, 2, errors_file.empty() ? "/dev/null" : errors_file.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ProgramRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  const int error =
      posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error == 0) {
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.took = std::chrono::steady_clock::now() - start;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                      usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
    run.peak_kib = usage.ru_maxrss;
  }
  if (!errors_file.empty()) run.errors = ReadFile(errors_file);
  return run;
}

// A signal database the program cannot use, FOLDER/`file_name` holding
// `database`, with the device "box" in it: the run of `buttons` through
// the RedRat3 family ends with status 1 and one line, the component's
// message naming the file and, after "FILE:", `message`. Nothing is sent.
inline void ExpectABadDatabaseToEndTheRun(const std::string& file_name,
                                          const std::string& database,
                                          const std::string& buttons,
                                          const std::string& message) {
  TempFolder folder;
  peers::EmulatedDevice device;
  const std::string path = folder / file_name;
  WriteFile(path, database);
  LayOutProgram(folder.Path(), "[General]\nRedRat3Name=" + device.Path() +
                                   "\nSignalDatabase=" + path +
                                   "\nDeviceName=box\n");
  std::string output;
  EXPECT_EQ(device.Run({folder / "bin/zapline", buttons}, &output), 1);
  const std::string start = "zapline: RedRat3 COM Exception, Error:";
  EXPECT_EQ(output.substr(0, start.size()), start);
  EXPECT_PRED_FORMAT2(::testing::IsSubstring, " " + path + ":" + message,
                      output);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_TRUE(device.Writes().empty());
}

}  // namespace zapline::ir

#endif  // ZAPLINE_COMPONENTS_PROGRAM_PREFIX_H_
