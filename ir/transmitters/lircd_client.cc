#include "ir/transmitters/lircd_client.h"

#include <fcntl.h>
#include <grp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ir/ir_signal.h"
#include "ir/transmitters/posix_io.h"
#include "text/escape.h"

namespace zapline::ir::transmitters {

using text::Quoted;
using text::Shown;

namespace {

int64_t DeadlineAfter(std::chrono::milliseconds wait) {
  return MonotonicNs() + static_cast<int64_t>(wait.count()) * 1000000;
}

// Milliseconds left until `deadline`, for poll: 0 once it has passed.
int MillisLeft(int64_t deadline) {
  const int64_t left = deadline - MonotonicNs();
  if (left <= 0) return 0;
  return static_cast<int>((left + 999999) / 1000000);
}

std::string Seconds(std::chrono::milliseconds wait) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", wait.count() / 1000.0);
  return text;
}

// The owner, group and mode of `path`, as ls shows them, for the message
// about a socket the user may not write.
std::string Ownership(const struct stat& info, std::string* group_name) {
  const passwd* owner = getpwuid(info.st_uid);
  const group* group = getgrgid(info.st_gid);
  *group_name = Shown(group ? group->gr_name : std::to_string(info.st_gid));
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", info.st_mode & 07777);
  return "owner " +
         Shown(owner ? owner->pw_name : std::to_string(info.st_uid)) +
         ", group " + *group_name + ", mode " + mode;
}

[[noreturn]] void UnixConnectFailed(const LircdAddress& address, int error) {
  const std::string& real_path = address.socket_path;
  const std::string path = Shown(real_path);
  struct stat info {};
  const bool exists = stat(real_path.c_str(), &info) == 0;
  if (error == ENOENT || (error == ECONNREFUSED && !exists))
    throw TransmitError(
        "lircd is not running: its socket " + path +
            " does not exist. Start it with \"systemctl start lircd\", or "
            "name the socket your lircd was started with "
            "(RedRat3Name=lircd:/path/to/socket)",
        ENOENT);
  if (error == ECONNREFUSED && !S_ISSOCK(info.st_mode))
    throw TransmitError(path + " is not a socket, so no lircd listens there: "
                               "name lircd's socket (lircd --output, or "
                               "output = in /etc/lirc/lirc_options.conf)",
                        ENOTSOCK);
  if (error == ECONNREFUSED)
    throw TransmitError(
        "lircd is not running: nobody answers on its socket " + path +
            " (a lircd that ended leaves it behind). Start it with "
            "\"systemctl start lircd\"",
        ECONNREFUSED);
  if (error == EACCES || error == EPERM) {
    if (!exists)
      throw TransmitError("no permission to reach lircd's socket " + path +
                              ": a folder on its way is closed to this user",
                          EACCES);
    std::string group;
    const std::string ownership = Ownership(info, &group);
    throw TransmitError(
        "no permission to use lircd's socket " + path + " (" + ownership +
            "): add the user who runs Zapline to group " + group +
            " (sudo usermod -aG " + group +
            " USER, then log in again), or let lircd make the socket 0666 "
            "(permission = 666 in /etc/lirc/lirc_options.conf, Debian's "
            "default, then remove the socket and restart lircd)",
        EACCES);
  }
  throw TransmitError("cannot connect to lircd's socket " + path + ": " +
                          std::strerror(error),
                      error);
}

int ConnectUnix(const LircdAddress& address, int64_t deadline,
                std::chrono::milliseconds wait) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  if (address.socket_path.size() >= sizeof where.sun_path)
    throw TransmitError("the socket path " + Shown(address.socket_path) +
                            " is longer than the " +
                            std::to_string(sizeof where.sun_path - 1) +
                            " bytes a socket's name may have",
                        ENAMETOOLONG);
  std::memcpy(where.sun_path, address.socket_path.data(),
              address.socket_path.size());
  FdGuard fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0)
    throw TransmitError(std::string("cannot make a socket: ") +
                            std::strerror(errno),
                        errno);
  for (;;) {
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&where),
                sizeof where) == 0)
      return fd.Release();
    if (errno == EINTR) continue;
    // Its queue of connections waiting to be taken is full: a daemon that
    // does not take them.
    if (errno == EAGAIN) {
      if (MonotonicNs() >= deadline)
        throw TransmitError(address.Describe() +
                                " does not take connections (none within " +
                                Seconds(wait) +
                                "): it may hang; restart it with "
                                "\"systemctl restart lircd\"",
                            ETIMEDOUT);
      SleepMillis(10);
      continue;
    }
    UnixConnectFailed(address, errno);
  }
}

// getaddrinfo within the deadline: a resolver that does not answer must
// not hang the run.
struct addrinfo* Resolve(const LircdAddress& address, int64_t deadline,
                         std::chrono::milliseconds wait) {
  // Owned by the lookup until it has ended: one that cannot be cancelled in
  // time keeps it (a few bytes, once, on a failing run).
  struct Lookup {
    std::string host, port;
    addrinfo hints{};
    gaicb request{};
  };
  auto lookup = std::make_unique<Lookup>();
  lookup->host = address.host;
  lookup->port = std::to_string(address.port);
  lookup->hints.ai_family = AF_UNSPEC;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->hints.ai_flags = AI_ADDRCONFIG;
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->port.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* list[] = {&lookup->request};
  int started = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
  if (started != 0)
    throw TransmitError("cannot look up the host " + Quoted(address.host) +
                            ": " + gai_strerror(started),
                        EHOSTUNREACH);
  int result;
  while ((result = gai_error(&lookup->request)) == EAI_INPROGRESS) {
    const int64_t left = deadline - MonotonicNs();
    if (left <= 0) break;
    const timespec timeout{static_cast<time_t>(left / 1000000000),
                           static_cast<long>(left % 1000000000)};
    gai_suspend(list, 1, &timeout);
  }
  if (result == EAI_INPROGRESS) {
    if (gai_cancel(&lookup->request) != EAI_CANCELED) lookup.release();
    throw TransmitError("the host " + Quoted(address.host) +
                            " could not be looked up within " +
                            Seconds(wait) + ": is the name server reachable?",
                        ETIMEDOUT);
  }
  if (result != 0) {
    const bool unknown = result == EAI_NONAME || result == EAI_NODATA ||
                         result == EAI_FAIL;
    throw TransmitError(
        "the host " + Quoted(address.host) +
            (unknown ? " cannot be found (" : " cannot be looked up (") +
            gai_strerror(result) +
            "): check its name in RedRat3Name=lircd:HOST:PORT",
        EHOSTUNREACH);
  }
  return lookup->request.ar_result;
}

int ConnectTcp(const LircdAddress& address, int64_t deadline,
               std::chrono::milliseconds wait) {
  addrinfo* found = Resolve(address, deadline, wait);
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(found, freeaddrinfo);
  const std::string where = address.Describe();
  int last_error = 0;
  for (addrinfo* each = found; each; each = each->ai_next) {
    FdGuard fd(socket(each->ai_family,
                      each->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                      each->ai_protocol));
    if (fd.Get() < 0) {
      last_error = errno;
      continue;
    }
    int error = 0;
    if (connect(fd.Get(), each->ai_addr, each->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS || error == EINTR) {
        pollfd waiting{fd.Get(), POLLOUT, 0};
        int ready;
        while ((ready = poll(&waiting, 1, MillisLeft(deadline))) < 0 &&
               errno == EINTR) {
        }
        if (ready == 0) {
          error = ETIMEDOUT;
        } else {
          socklen_t size = sizeof error;
          if (getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        }
      }
    }
    if (error == 0) {
      const int on = 1;
      setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return fd.Release();
    }
    // A refusal says more than an address that cannot be reached (a host
    // with IPv6 and IPv4 addresses, lircd listening on IPv4 only).
    if (last_error != ECONNREFUSED) last_error = error;
    if (error == ETIMEDOUT) break;
  }
  if (last_error == ECONNREFUSED)
    throw TransmitError(
        where + " refuses connections: is lircd running there and listening "
                "on the network (lircd --listen, or listen = in "
                "/etc/lirc/lirc_options.conf), on port " +
            std::to_string(address.port) + "?",
        ECONNREFUSED);
  if (last_error == ETIMEDOUT)
    throw TransmitError(where + " did not accept the connection within " +
                            Seconds(wait) +
                            ": is the host up, and does its firewall let "
                            "port " + std::to_string(address.port) +
                            " through?",
                        ETIMEDOUT);
  throw TransmitError(
      "cannot connect to " + where + ": " + std::strerror(last_error),
      last_error);
}

}  // namespace

std::string LircdAddress::Describe() const {
  if (!socket_path.empty()) return "lircd at " + Shown(socket_path);
  const bool bracket = host.find(':') != std::string::npos;
  return "lircd at " + (bracket ? "[" + Shown(host) + "]" : Shown(host)) +
         ":" + std::to_string(port);
}

bool ParseLircdName(const std::string& name, LircdAddress* address) {
  const std::string prefix = std::string(kLircdName) + ":";
  *address = LircdAddress();
  if (name == kLircdName) {
    const char* path = std::getenv("LIRC_SOCKET_PATH");
    address->socket_path = path && *path ? path : kDefaultLircdSocket;
    return true;
  }
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  if (rest.find('/') != std::string::npos) {
    address->socket_path = rest;
    return true;
  }
  // HOST, HOST:PORT, [IPV6] or [IPV6]:PORT
  std::string host = rest, port;
  bool has_port = false;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos ||
        (close + 1 < rest.size() && rest[close + 1] != ':'))
      throw TransmitError("cannot read " + Quoted(name) +
                              ": an IPv6 address is written in brackets, "
                              "lircd:[ADDRESS]:PORT",
                          EINVAL);
    host = rest.substr(1, close - 1);
    has_port = close + 1 < rest.size();
    if (has_port) port = rest.substr(close + 2);
  } else if (const size_t colon = rest.find(':');
             colon != std::string::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    has_port = true;
  }
  if (host.empty())
    throw TransmitError("cannot read " + Quoted(name) +
                            ": name the host after \"lircd:\" "
                            "(lircd:HOST or lircd:HOST:PORT), or a socket "
                            "path (lircd:/path/to/socket)",
                        EINVAL);
  address->host = host;
  address->port = kDefaultLircdPort;
  if (has_port) {
    unsigned long number = 0;
    const bool digits = !port.empty() && port.size() <= 5 &&
                        port.find_first_not_of("0123456789") ==
                            std::string::npos;
    if (digits) number = std::strtoul(port.c_str(), nullptr, 10);
    if (!digits || number < 1 || number > 65535)
      throw TransmitError("cannot read " + Quoted(name) + ": the port " +
                              Quoted(port) +
                              " is not a number from 1 to 65535 (lircd "
                              "listens on " +
                              std::to_string(kDefaultLircdPort) +
                              " unless told otherwise)",
                          EINVAL);
    address->port = static_cast<uint16_t>(number);
  }
  return true;
}

bool IsLircdWord(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

LircdClient::LircdClient(LircdAddress address,
                         std::chrono::milliseconds connect_wait,
                         std::chrono::milliseconds reply_wait)
    : address_(std::move(address)),
      name_(address_.Describe()),
      reply_wait_(reply_wait) {
  const int64_t deadline = DeadlineAfter(connect_wait);
  fd_ = address_.socket_path.empty()
            ? ConnectTcp(address_, deadline, connect_wait)
            : ConnectUnix(address_, deadline, connect_wait);
}

LircdClient::~LircdClient() {
  if (fd_ >= 0) close(fd_);
}

std::vector<std::string> LircdClient::Remotes() {
  const LircdReply reply = Command("LIST");
  if (!reply.success) Refused("LIST", reply);
  return reply.data;
}

std::vector<std::string> LircdClient::Buttons(const std::string& remote) {
  if (!IsLircdWord(remote))
    throw TransmitError("the remote name " + Quoted(remote) +
                            " cannot be given to lircd: its names are words "
                            "without blanks or control characters",
                        EINVAL);
  const std::string command = "LIST " + remote;
  const LircdReply reply = Command(command);
  if (!reply.success) Refused(command, reply);
  // Each line is "CODE NAME".
  std::vector<std::string> names;
  names.reserve(reply.data.size());
  for (const std::string& line : reply.data) {
    const size_t space = line.find(' ');
    if (space != std::string::npos) names.push_back(line.substr(space + 1));
  }
  return names;
}

void LircdClient::SendOnce(const std::string& remote,
                           const std::string& button) {
  for (const auto& [what, name] :
       {std::pair<const char*, const std::string&>{"remote", remote},
        {"button", button}})
    if (!IsLircdWord(name))
      throw TransmitError(std::string("the ") + what + " name " +
                              Quoted(name) +
                              " cannot be given to lircd: its names are "
                              "words without blanks or control characters",
                          EINVAL);
  const std::string command = "SEND_ONCE " + remote + " " + button;
  const LircdReply reply = Command(command);
  if (!reply.success) Refused(command, reply);
}

void LircdClient::Refused(const std::string& command,
                          const LircdReply& reply) const {
  std::string said;
  for (const std::string& line : reply.data)
    said += (said.empty() ? "" : " ") + line;
  // lircd's own words, shown as one name would be: escaped, and cut.
  throw TransmitError(name_ + " refused " + Quoted(command) +
                          (said.empty() ? std::string()
                                        : ", saying: " + Shown(said)),
                      0);
}

void LircdClient::WriteAll(const std::string& text, int64_t deadline,
                           const std::string& command) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = send(fd_, text.data() + done, text.size() - done,
                               MSG_NOSIGNAL);
    if (wrote >= 0) {
      done += static_cast<size_t>(wrote);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      pollfd waiting{fd_, POLLOUT, 0};
      if (MonotonicNs() >= deadline ||
          poll(&waiting, 1, MillisLeft(deadline)) == 0)
        throw TransmitError(name_ + " did not take " + Quoted(command) +
                                " within " + Seconds(reply_wait_) +
                                ": it may hang; restart it with "
                                "\"systemctl restart lircd\"",
                            ETIMEDOUT);
      continue;
    }
    if (errno == EPIPE || errno == ECONNRESET)
      throw TransmitError(name_ + " closed the connection before " +
                              Quoted(command) + " (did it stop?)",
                          ECONNRESET);
    throw TransmitError("cannot send " + Quoted(command) + " to " + name_ +
                            ": " + std::strerror(errno),
                        errno);
  }
}

void LircdClient::Read(LircdReplyReader& reader, int64_t deadline,
                       const std::string& command) {
  std::string pending;
  pending.swap(buffer_);
  if (!pending.empty() && reader.Take(pending)) return;
  for (;;) {
    // Looked at before every wait, so that a daemon that keeps sending
    // holds the run no longer than one that sends nothing.
    const int left = MillisLeft(deadline);
    pollfd waiting{fd_, POLLIN, 0};
    int ready = 0;
    if (left > 0)
      while ((ready = poll(&waiting, 1, left)) < 0 && errno == EINTR) {
      }
    if (ready == 0)
      throw TransmitError(name_ + " did not answer " + Quoted(command) +
                              " within " + Seconds(reply_wait_) +
                              ": it may hang (or be stopped); restart it "
                              "with \"systemctl restart lircd\"",
                          ETIMEDOUT);
    char chunk[4096];
    const ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got > 0) {
      if (reader.Take(std::string_view(chunk, static_cast<size_t>(got))))
        return;
      continue;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got == 0 || errno == ECONNRESET)
      throw TransmitError(name_ + " closed the connection before it "
                                  "answered " +
                              Quoted(command) + " (did it stop?)",
                          ECONNRESET);
    throw TransmitError("cannot read the answer of " + name_ + " to " +
                            Quoted(command) + ": " + std::strerror(errno),
                        errno);
  }
}

LircdReply LircdClient::Command(const std::string& command) {
  const int64_t deadline = DeadlineAfter(reply_wait_);
  WriteAll(command + "\n", deadline, command);
  LircdReplyReader reader(name_, command);
  try {
    Read(reader, deadline, command);
  } catch (const TransmitError& error) {
    // lircd has the command: whatever went wrong with its answer, it may
    // have carried it out.
    throw LircdAnswerLost(error.what(), error.OsError());
  }
  buffer_ = reader.Rest();
  return std::move(reader.Reply());
}

LircdReplyReader::LircdReplyReader(std::string daemon, std::string command)
    : daemon_(std::move(daemon)), command_(std::move(command)) {}

void LircdReplyReader::Garbled(std::string_view line) const {
  throw TransmitError(daemon_ + " answered " + Quoted(command_) +
                          " with the line " + Quoted(std::string(line)) +
                          ", which is not lircd's protocol: is it a LIRC "
                          "daemon?",
                      EPROTO);
}

bool LircdReplyReader::Take(std::string_view bytes) {
  const size_t scanned = pending_.size();
  pending_.append(bytes.data(), bytes.size());
  size_t start = 0;
  size_t end = pending_.find('\n', scanned);
  while (end != std::string::npos) {
    Bound(end - start, true);
    Line(std::string_view(pending_).substr(start, end - start));
    start = end + 1;
    if (state_ == State::kDone) break;
    end = pending_.find('\n', start);
  }
  pending_.erase(0, start);
  if (state_ == State::kDone) return true;
  Bound(pending_.size(), false);
  return false;
}

void LircdReplyReader::Bound(size_t line, bool whole) {
  if (line > kLircdMaxLineBytes)
    throw TransmitError(daemon_ + " answered " + Quoted(command_) +
                            " with a line of more than " +
                            std::to_string(kLircdMaxLineBytes) +
                            " bytes: is it a LIRC daemon?",
                        EPROTO);
  const size_t taken = taken_ + line + (whole ? 1 : 0);
  if (taken > kLircdMaxReplyBytes)
    throw TransmitError(daemon_ + " sent more than " +
                            std::to_string(kLircdMaxReplyBytes) +
                            " bytes without ending its answer to " +
                            Quoted(command_) +
                            ", far more than lircd answers: is it a LIRC "
                            "daemon?",
                        EPROTO);
  if (whole) taken_ = taken;
}

void LircdReplyReader::Line(std::string_view line) {
  switch (state_) {
    case State::kBetween:
      // Broadcasts (keys lircd decoded) are not ours.
      if (line == "BEGIN") state_ = State::kHeader;
      return;
    case State::kHeader:
      // lircd read its configuration again; it tells every client.
      if (line == "SIGHUP") {
        state_ = State::kSighup;
        return;
      }
      if (line != command_) Garbled(line);
      state_ = State::kStatus;
      return;
    case State::kSighup:
      if (line != "END") Garbled(line);
      state_ = State::kBetween;
      return;
    case State::kStatus:
      if (line != "SUCCESS" && line != "ERROR") Garbled(line);
      reply_.success = line == "SUCCESS";
      state_ = State::kDataOrEnd;
      return;
    case State::kDataOrEnd:
      if (line == "END") {
        state_ = State::kDone;
        return;
      }
      if (line != "DATA") Garbled(line);
      state_ = State::kCount;
      return;
    case State::kCount: {
      // Each line takes a byte at least, so the bound on bytes bounds
      // the count too.
      if (line.empty() || line.size() > 9 ||
          line.find_first_not_of("0123456789") != std::string_view::npos)
        Garbled(line);
      remaining_ = std::strtoul(std::string(line).c_str(), nullptr, 10);
      reply_.data.reserve(std::min<size_t>(remaining_, 1024));
      state_ = remaining_ == 0 ? State::kEnd : State::kData;
      return;
    }
    case State::kData:
      reply_.data.emplace_back(line);
      if (--remaining_ == 0) state_ = State::kEnd;
      return;
    case State::kEnd:
      if (line != "END") Garbled(line);
      state_ = State::kDone;
      return;
    case State::kDone:
      return;
  }
}

namespace {

// The addresses `address` names, each with its port; empty when the host
// cannot be looked up.
std::vector<std::string> SocketAddresses(const LircdAddress& address) {
  std::vector<std::string> found;
  addrinfo* list = nullptr;
  try {
    list = Resolve(address, DeadlineAfter(kLircdConnectWait),
                   kLircdConnectWait);
  } catch (const TransmitError&) {
    return found;
  }
  for (addrinfo* each = list; each; each = each->ai_next)
    found.emplace_back(reinterpret_cast<const char*>(each->ai_addr),
                       each->ai_addrlen);
  freeaddrinfo(list);
  return found;
}

}  // namespace

bool SameLircd(const LircdAddress& a, const LircdAddress& b) {
  if (a == b) return true;
  if (a.socket_path.empty() != b.socket_path.empty()) return false;
  if (!a.socket_path.empty()) {
    struct stat first {}, second {};
    return stat(a.socket_path.c_str(), &first) == 0 &&
           stat(b.socket_path.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  if (a.port != b.port) return false;
  const std::vector<std::string> theirs = SocketAddresses(b);
  for (const std::string& each : SocketAddresses(a))
    if (std::find(theirs.begin(), theirs.end(), each) != theirs.end())
      return true;
  return false;
}

}  // namespace zapline::ir::transmitters
