#ifndef ZAPLINE_TESTING_LIRCD_DAEMON_H_
#define ZAPLINE_TESTING_LIRCD_DAEMON_H_

// Debian's LIRC daemon for tests and benchmarks, started in a folder of
// the caller's with everything of its own there: its socket, pid file, log
// and options file (so /etc/lirc/lirc_options.conf is not read), and the
// file driver, which writes what it sends into a file ("pulse N", "space
// N" a line), so that it can be read back. Optionally it listens on
// 127.0.0.1 at a free port. POSIX only, header only.

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace zapline::peers {

class LircdDaemon {
 public:
  struct Options {
    bool listen = false;          // also on 127.0.0.1 at a free port
    bool allow_simulate = false;  // SIMULATE, for broadcasts
    std::string permission;       // the socket's mode, as lircd takes it
  };

  // Starts lircd with `conf` (a remote file), files FOLDER/lircd.*; check
  // Running().
  LircdDaemon(const std::string& folder, const std::string& conf,
              const Options& options)
      : folder_(folder), conf_(conf), options_(options) {
    std::ofstream(folder_ + "/lirc_options.conf") << "[lircd]\n";
    // A port another test takes between our look and lircd's bind makes
    // lircd end at once: another port then.
    for (int attempt = 0; attempt < 5 && !Running(); ++attempt) Start();
  }
  LircdDaemon(const std::string& folder, const std::string& conf)
      : LircdDaemon(folder, conf, Options()) {}
  ~LircdDaemon() { Stop(); }
  LircdDaemon(const LircdDaemon&) = delete;
  LircdDaemon& operator=(const LircdDaemon&) = delete;

  bool Running() const {
    return pid_ > 0 && std::filesystem::exists(Socket()) &&
           (!options_.listen || port_ != 0);
  }
  std::string Socket() const { return folder_ + "/lircd.socket"; }
  uint16_t Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  std::string Log() const { return Read(folder_ + "/lircd.log"); }

  // Ends it (a stopped one too) and waits for it.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Ends it at once, leaving its socket behind.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void Signal(int number) const {
    if (pid_ > 0) kill(pid_, number);
  }

  // irsend SEND_ONCE remote BUTTON... in one run of irsend; its status.
  int Irsend(const std::string& remote,
             const std::vector<std::string>& buttons) const {
    std::string command = "irsend -d '" + Socket() + "' SEND_ONCE '" +
                          remote + "'";
    for (const std::string& button : buttons) command += " '" + button + "'";
    return std::system((command + " >/dev/null 2>&1").c_str());
  }
  void Press(const std::string& remote, const std::string& button) const {
    Irsend(remote, {button});
  }

  // Everything written by the file driver so far.
  std::string Output() const { return Read(folder_ + "/lircd.out"); }
  // What it sent, once it has sent everything (its repeats follow on
  // their own).
  std::vector<uint32_t> Sent() const {
    std::string text, before;
    do {
      before = text;
      usleep(400000);
      text = Output();
    } while (text != before);
    std::istringstream lines(text);
    std::vector<uint32_t> values;
    std::string kind;
    uint32_t value;
    while (lines >> kind >> value) values.push_back(value);
    return values;
  }
  // When each SEND_ONCE arrived, in microseconds of the day, with the
  // command, from its log.
  struct Command {
    int64_t micros;
    std::string text;
  };
  std::vector<Command> Commands() const {
    std::vector<Command> commands;
    std::istringstream lines(Log());
    std::string line;
    const std::string mark = "Sending once, msg: ";
    while (std::getline(lines, line)) {
      const size_t at = line.find(mark);
      int hours, minutes;
      double seconds;
      // "Dec 25 04:01:41.735783 host lircd: Debug: Sending once, msg: ..."
      if (at == std::string::npos || line.size() < 22 ||
          std::sscanf(line.c_str() + 7, "%d:%d:%lf", &hours, &minutes,
                      &seconds) != 3)
        continue;
      int64_t micros = static_cast<int64_t>(
          (hours * 3600 + minutes * 60) * 1e6 + seconds * 1e6 + 0.5);
      // Past midnight the clock of the day begins again.
      while (!commands.empty() && micros < commands.back().micros)
        micros += int64_t{86400} * 1000000;
      commands.push_back({micros, line.substr(at + mark.size())});
    }
    return commands;
  }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A port nothing listens on now.
  static uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (fd >= 0 &&
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
            0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
  }

  static bool Accepts(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected =
        fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address),
                           sizeof address) == 0;
    if (fd >= 0) close(fd);
    return connected;
  }

  static bool AcceptsOn(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address),
                           sizeof address) == 0;
    if (fd >= 0) close(fd);
    return connected;
  }

  void Start() {
    Stop();
    std::filesystem::remove(Socket());
    port_ = 0;
    const uint16_t port = options_.listen ? FreePort() : 0;
    std::vector<std::string> words = {
        "lircd", "-n", "-O", folder_ + "/lirc_options.conf",
        "--loglevel=debug", "-H", "file", "-d", folder_ + "/lircd.out",
        "-o", Socket(), "-P", folder_ + "/lircd.pid", "-L",
        folder_ + "/lircd.log"};
    if (options_.listen)
      words.push_back("--listen=127.0.0.1:" + std::to_string(port));
    if (options_.allow_simulate) words.push_back("--allow-simulate");
    if (!options_.permission.empty())
      words.push_back("--permission=" + options_.permission);
    words.push_back(conf_);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // Debian installs lircd in /usr/sbin, which a user's PATH lacks.
    const char kDebianLircd[] = "/usr/sbin/lircd";
    const int failed =
        access(kDebianLircd, X_OK) == 0
            ? posix_spawn(&pid_, kDebianLircd, nullptr, nullptr, argv.data(),
                          environ)
            : posix_spawnp(&pid_, "lircd", nullptr, nullptr, argv.data(),
                           environ);
    if (failed != 0) {
      pid_ = -1;
      return;
    }
    // A busy machine may take seconds to start it. It makes its socket
    // file (bind) before it listens on it, and a client that comes between
    // is refused (irsend's exit status 1): it is ready once it takes a
    // connection.
    for (int i = 0; i < 1500; ++i) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      if (AcceptsOn(Socket()) && (!options_.listen || Accepts(port))) {
        port_ = port;
        return;
      }
      usleep(20000);
    }
  }

  const std::string folder_;
  const std::string conf_;
  const Options options_;
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// Whether Debian's lirc (lircd, irsend) is installed.
inline bool LircdInstalled() {
  return std::system("command -v irsend >/dev/null") == 0 &&
         (access("/usr/sbin/lircd", X_OK) == 0 ||
          std::system("command -v lircd >/dev/null") == 0);
}

}  // namespace zapline::peers

#endif  // ZAPLINE_TESTING_LIRCD_DAEMON_H_
