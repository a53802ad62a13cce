#ifndef ZAPLINE_TESTING_FAKE_LIRCD_H_
#define ZAPLINE_TESTING_FAKE_LIRCD_H_

// For tests: a LIRC daemon of the test's own on a Unix socket, answering
// as a broken or hostile one would. Each command line it reads goes to the
// test's answer, which sends what the daemon says (Packet() makes lircd's
// own packets) and may go on sending (a flood) until the client is gone.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zapline::peers {

class FakeLircd {
 public:
  using Answer = std::function<void(FakeLircd&, const std::string& command)>;

  FakeLircd(const std::string& socket_path, Answer answer)
      : answer_(std::move(answer)) {
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::strncpy(where.sun_path, socket_path.c_str(),
                 sizeof where.sun_path - 1);
    if (bind(listening_, reinterpret_cast<sockaddr*>(&where), sizeof where) ||
        listen(listening_, 4))
      throw std::runtime_error("cannot listen on " + socket_path);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeLircd() {
    stop_ = true;
    thread_.join();
    close(listening_);
  }

  // lircd's reply packet to `command`.
  static std::string Packet(const std::string& command, bool success,
                            const std::vector<std::string>& data = {}) {
    std::string packet =
        "BEGIN\n" + command + "\n" + (success ? "SUCCESS\n" : "ERROR\n");
    if (!data.empty()) {
      packet += "DATA\n" + std::to_string(data.size()) + "\n";
      for (const std::string& line : data) packet += line + "\n";
    }
    return packet + "END\n";
  }

  // Sends `bytes` to the client; false once it is gone.
  bool Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !stop_) {
      pollfd ready{client_, POLLOUT, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      const ssize_t wrote =
          send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (wrote < 0) return false;
      done += static_cast<size_t>(wrote);
    }
    return !stop_;
  }

  // Reads nothing more from the client, so that what it writes from now on
  // fails (EPIPE) rather than waiting for a reader.
  void StopReading() { shutdown(client_, SHUT_RD); }

  // The command lines it read, in order.
  std::vector<std::string> Commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd waiting{listening_, POLLIN, 0};
      if (poll(&waiting, 1, 100) <= 0) continue;
      client_ = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client_ < 0) continue;
      std::string line;
      char c;
      while (!stop_) {
        pollfd readable{client_, POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0) continue;
        if (read(client_, &c, 1) != 1) break;
        if (c != '\n') {
          line += c;
          continue;
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          commands_.push_back(line);
        }
        answer_(*this, line);
        line.clear();
      }
      close(client_);
    }
  }

  Answer answer_;
  int listening_ = -1;
  int client_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace zapline::peers

#endif  // ZAPLINE_TESTING_FAKE_LIRCD_H_
