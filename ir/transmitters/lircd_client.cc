/*
 * Talks to a running lircd over a Unix or TCP socket: one command line out, one reply back. The
 * constructor connects, by socket path or, when that is empty, by host and port, and throws when
 * it cannot. The public calls build a command and hand it to Command, which writes it and reads
 * until the reply is whole; Refused turns an unsuccessful reply into an exception. The socket is
 * non-blocking, so waiting is done with poll or short sleeps against a deadline. Bytes that follow
 * a reply are kept in after_last_reply_ for the next command.
 */
#include "ir/transmitters/lircd_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ir/duration_text.h"
#include "ir/ir_signal.h"
#include "ir/transmitters/group_advice.h"
#include "ir/transmitters/lircd_host_lookup.h"
#include "ir/transmitters/posix_io.h"
#include "text/escape.h"

namespace zapline::ir::transmitters {

using text::Quoted;
using text::Shown;

namespace {

// A point on the monotonic clock, in nanoseconds, rather than a length: steps that share it use up
// one allowance between them, and a change of the wall clock does not move it.
int64_t DeadlineAfter(std::chrono::milliseconds wait) {
  return MonotonicNs() + static_cast<int64_t>(wait.count()) * 1000000;
}

// Milliseconds left until `deadline`, for poll: 0 once it has passed.
int MillisLeft(int64_t deadline) {
  // Rounded up, so that 1 ns left gives 1 ms and 1,000,001 ns gives 2. Rounding down would give
  // poll a 0 while time remains, and the wait would end early.
  const int64_t left = deadline - MonotonicNs();
  if (left <= 0) return 0;
  return static_cast<int>((left + 999999) / 1000000);
}

// The owner, group and mode of a socket, as ls shows them, for the message
// about a socket the user may not write.
std::string Ownership(const struct stat& info, const std::string& group) {
  // Null for a user id without an account; the bare number is shown then. The group comes in ready
  // for display.
  const passwd* owner = getpwuid(info.st_uid);
  char mode[8];
  // The mask drops the file type bits and leaves at most four octal digits, such as 0660, which
  // fit the buffer with their terminator.
  std::snprintf(mode, sizeof mode, "%04o", info.st_mode & 07777);
  return "owner " +
         Shown(owner ? owner->pw_name : std::to_string(info.st_uid)) +
         ", group " + group + ", mode " + mode;
}

// Turns the errno of a failed connect into advice and throws in every branch. The order matters: a
// refusal with no file behind it is taken first, so the S_ISSOCK test below reads an info that
// stat has filled. ECONNREFUSED thus splits into three causes: no file, a file that is not a
// socket, and a socket nobody listens on.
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
    // With permission denied on connect, a failing stat points to a folder on the way rather than
    // to the socket, so there is no owner or mode to show.
    if (!exists)
      throw TransmitError("no permission to reach lircd's socket " + path +
                              ": a folder on its way is closed to this user",
                          EACCES);
    const std::string group = Shown(GroupName(info.st_gid));
    throw TransmitError(
        "no permission to use lircd's socket " + path + " (" +
            Ownership(info, group) + "): " + JoinGroupAdvice(group) +
            ", or let lircd make the socket 0666 "
            "(permission = 666 in /etc/lirc/lirc_options.conf, Debian's "
            "default, then remove the socket and restart lircd)",
        EACCES);
  }
  throw TransmitError("cannot connect to lircd's socket " + path + ": " +
                          std::strerror(error),
                      error);
}

// Returns a connected descriptor that the caller must close. `wait` serves the message only;
// `deadline` is what ends the retries.
int ConnectUnix(const LircdAddress& address, int64_t deadline,
                std::chrono::milliseconds wait) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  // Equal length is refused too, since a byte must stay for the terminating zero: with the 108
  // bytes Linux gives sun_path, 107 is the longest path. The zero itself comes from the
  // initialiser above, as memcpy adds none.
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
      // Tested after a failed attempt, so at least one connect is tried however short the wait.
      if (MonotonicNs() >= deadline)
        throw TransmitError(address.Describe() +
                                " does not take connections (none within " +
                                SecondsText(wait) +
                                "): it may hang; restart it with "
                                "\"systemctl restart lircd\"",
                            ETIMEDOUT);
      // A Unix socket that answers EAGAIN has no connection under way that poll could wait for, so
      // the connect itself is repeated after a short sleep.
      SleepMillis(10);
      continue;
    }
    // Does not return, so the loop goes round again only after EINTR or EAGAIN.
    UnixConnectFailed(address, errno);
  }
}

// Tries the host's addresses in turn and returns the first descriptor that connects. The name
// lookup and the attempts share one deadline, so a slow lookup leaves less time for connecting.
int ConnectTcp(const LircdAddress& address, int64_t deadline,
               std::chrono::milliseconds wait) {
  const AddressList found = LookUpLircdHost(address, deadline, wait);
  const std::string where = address.Describe();
  int last_error = 0;
  for (const addrinfo* each = found.get(); each; each = each->ai_next) {
    FdGuard fd(socket(each->ai_family,
                      each->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                      each->ai_protocol));
    if (fd.Get() < 0) {
      // One family may be unavailable on this machine, for instance IPv6 switched off; the next
      // address may still work.
      last_error = errno;
      continue;
    }
    int error = 0;
    if (connect(fd.Get(), each->ai_addr, each->ai_addrlen) != 0) {
      error = errno;
      // The connection goes on in the background in both cases, after an interruption too, so it
      // is waited for and connect is not called a second time.
      if (error == EINPROGRESS || error == EINTR) {
        pollfd waiting{fd.Get(), POLLOUT, 0};
        int ready;
        while ((ready = poll(&waiting, 1, MillisLeft(deadline))) < 0 &&
               errno == EINTR) {
        }
        if (ready == 0) {
          error = ETIMEDOUT;
        } else {
          // Writable means finished, not connected: the result is in SO_ERROR, which is 0 on
          // success and otherwise the errno a blocking connect would have given.
          socklen_t size = sizeof error;
          if (getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        }
      }
    }
    if (error == 0) {
      const int on = 1;
      // Commands are short, and this keeps the system from holding one back to join it with later
      // data. The answer is ignored because the connection works without the option.
      setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return fd.Release();
    }
    // A refusal says more than an address that cannot be reached (a host
    // with IPv6 and IPv4 addresses, lircd listening on IPv4 only).
    if (last_error != ECONNREFUSED) last_error = error;
    // When poll ran out of time the shared deadline has passed, and further addresses would get no
    // time of their own.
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
                            SecondsText(wait) +
                            ": is the host up, and does its firewall let "
                            "port " + std::to_string(address.port) +
                            " through?",
                        ETIMEDOUT);
  throw TransmitError(
      "cannot connect to " + where + ": " + std::strerror(last_error),
      last_error);
}

// Refuses a name that could not be one word of a command; `what` it names.
void RequireWord(const char* what, const std::string& name) {
  if (!IsLircdWord(name))
    throw TransmitError(std::string("the ") + what + " name " + Quoted(name) +
                            " cannot be given to lircd: its names are words "
                            "without blanks or control characters",
                        EINVAL);
}

}  // namespace

// Commands are separated by blanks and ended by a line feed, so a name holding either would change
// the command: "tv\nLIST" would send a second one.
bool IsLircdWord(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    // Where char is signed, bytes of 0x80 and up would be negative and fail the test below. As
    // unsigned they pass, so a UTF-8 name such as "é" (0xC3 0xA9) is accepted.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// name_ is made from address_, not from the parameter, which has been moved from by then; address_
// must therefore stay declared before name_. If connecting throws, the destructor does not run,
// and no descriptor has reached fd_ yet.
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

NameList LircdClient::Remotes() {
  // Not const, unlike the replies in the other calls, so that its data can be moved out to the
  // caller.
  LircdReply reply = Command("LIST");
  if (!reply.success) Refused("LIST", reply);
  return std::move(reply.data);
}

// Checks the name before anything is sent, then keeps the part of each line behind the first
// blank: "0074 KEY_POWER" gives "KEY_POWER". A line without a blank is left out.
NameList LircdClient::Buttons(const std::string& remote) {
  RequireWord("remote", remote);
  const std::string command = "LIST " + remote;
  const LircdReply reply = Command(command);
  if (!reply.success) Refused(command, reply);
  // Each line is "CODE NAME".
  NameList names;
  for (size_t i = 0; i < reply.data.Size(); ++i) {
    const std::string_view line = reply.data[i];
    const size_t space = line.find(' ');
    if (space != std::string_view::npos) names.Add(line.substr(space + 1));
  }
  return names;
}

// Returning means that lircd reported success. LircdAnswerLost leaves it open whether the button
// was sent, so a caller that repeats the command after it may send the button twice.
void LircdClient::SendOnce(const std::string& remote,
                           const std::string& button) {
  RequireWord("remote", remote);
  RequireWord("button", button);
  const std::string command = "SEND_ONCE " + remote + " " + button;
  const LircdReply reply = Command(command);
  if (!reply.success) Refused(command, reply);
}

// Throws in every case, which the callers rely on: they go on to use the reply as a successful
// one. Lines of the answer are joined by blanks into one sentence, and the OS error is 0 because
// no system call failed.
void LircdClient::Refused(const std::string& command,
                          const LircdReply& reply) const {
  std::string said;
  for (size_t i = 0; i < reply.data.Size(); ++i) {
    if (!said.empty()) said += ' ';
    said += reply.data[i];
  }
  // lircd's own words, shown as one name would be: escaped, and cut.
  throw TransmitError(name_ + " refused " + Quoted(command) +
                          (said.empty() ? std::string()
                                        : ", saying: " + Shown(said)),
                      0);
}

// Sends the whole text, resuming after a partial write at `done`. `command` is the same text
// without its line feed, for the messages.
void LircdClient::WriteAll(const std::string& text, int64_t deadline,
                           const std::string& command) {
  size_t done = 0;
  while (done < text.size()) {
    // Without MSG_NOSIGNAL, writing to a connection lircd has closed would raise SIGPIPE and by
    // default end the program; with it the EPIPE below is reported.
    const ssize_t wrote = send(fd_, text.data() + done, text.size() - done,
                               MSG_NOSIGNAL);
    if (wrote >= 0) {
      done += static_cast<size_t>(wrote);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      pollfd waiting{fd_, POLLOUT, 0};
      // The clock is looked at besides poll, since a socket that turns writable again and again
      // would otherwise outlast the deadline. A poll that fails also leads back to send.
      if (MonotonicNs() >= deadline ||
          poll(&waiting, 1, MillisLeft(deadline)) == 0)
        throw TransmitError(name_ + " did not take " + Quoted(command) +
                                " within " + SecondsText(reply_wait_) +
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

// Feeds the reader until AddBytes reports the reply complete. Leftovers of the previous read come
// first, as they precede anything still in the socket; they may hold the whole reply, and then no
// wait is needed.
void LircdClient::ReadReply(LircdReplyReader& reader, int64_t deadline,
                            const std::string& command) {
  std::string earlier;
  // Empties the member as it takes the bytes, so they are not fed to a later reader again, even if
  // this one throws.
  earlier.swap(after_last_reply_);
  if (!earlier.empty() && reader.AddBytes(earlier)) return;
  for (;;) {
    // Looked at before every wait, so that a daemon that keeps sending
    // holds the run no longer than one that sends nothing.
    const int left = MillisLeft(deadline);
    pollfd waiting{fd_, POLLIN, 0};
    // Stays 0 when no time is left, so a passed deadline ends in the same error as a poll that
    // timed out.
    int ready = 0;
    if (left > 0)
      while ((ready = poll(&waiting, 1, left)) < 0 && errno == EINTR) {
      }
    if (ready == 0)
      throw TransmitError(name_ + " did not answer " + Quoted(command) +
                              " within " + SecondsText(reply_wait_) +
                              ": it may hang (or be stopped); restart it "
                              "with \"systemctl restart lircd\"",
                          ETIMEDOUT);
    char chunk[4096];
    const ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got > 0) {
      if (reader.AddBytes(std::string_view(chunk, static_cast<size_t>(got))))
        return;
      continue;
    }
    // The sign is tested first because errno means something only after a failed read; at 0, the
    // end of the stream, it may hold an old value. EAGAIN can follow a poll that reported data,
    // and the loop then waits again.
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

// One deadline covers writing and reading: with a reply wait of 5 s, a write that took 2 s leaves
// 3 s for the answer.
LircdReply LircdClient::Command(const std::string& command) {
  const int64_t deadline = DeadlineAfter(reply_wait_);
  // Outside the try on purpose of meaning: a failure here comes before the last byte, the line
  // feed, was taken, so lircd lacks the complete line and the error stays a plain TransmitError.
  WriteAll(command + "\n", deadline, command);
  LircdReplyReader reader(name_, command);
  try {
    ReadReply(reader, deadline, command);
  } catch (const TransmitError& error) {
    // lircd has the command: whatever went wrong with its answer, it may
    // have carried it out.
    throw LircdAnswerLost(error.what(), error.OsError());
  }
  // A read takes up to 4096 bytes and may run past the end of the reply. What follows it is saved
  // before the reader goes, or the next command would miss the start of its input.
  after_last_reply_ = reader.BytesAfterReply();
  return std::move(reader.Reply());
}

}  // namespace zapline::ir::transmitters
