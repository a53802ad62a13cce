#ifndef ZAPLINE_IR_TRANSMITTERS_LIRCD_CLIENT_H_
#define ZAPLINE_IR_TRANSMITTERS_LIRCD_CLIENT_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zapline::ir::transmitters {

// Where a LIRC daemon (lircd) takes commands: its Unix socket, or a host
// and port where it listens (lircd --listen).
struct LircdAddress {
  std::string socket_path;  // empty for the network form
  std::string host;
  uint16_t port = 0;

  bool operator==(const LircdAddress& other) const {
    return socket_path == other.socket_path && host == other.host &&
           port == other.port;
  }
  // "lircd at /var/run/lirc/lircd", "lircd at tv-room:8765": how messages
  // name the daemon.
  std::string Describe() const;
};

inline constexpr char kLircdName[] = "lircd";
// Where lircd and irsend put the socket unless LIRC_SOCKET_PATH says.
inline constexpr char kDefaultLircdSocket[] = "/var/run/lirc/lircd";
inline constexpr uint16_t kDefaultLircdPort = 8765;

// The names of a LIRC daemon:
//  - "lircd": the local one, at LIRC_SOCKET_PATH when that is set (as
//    irsend takes it), else at kDefaultLircdSocket;
//  - "lircd:PATH", PATH containing a "/": the daemon of that socket;
//  - "lircd:HOST" or "lircd:HOST:PORT": one listening on the network
//    (port kDefaultLircdPort unless given).
// False for every other name. Throws TransmitError for a lircd name that
// cannot be read (a port that is not a number from 1 to 65535, no host).
bool ParseLircdName(const std::string& name, LircdAddress* address);

// Every wait is bounded: a daemon that stops answering ends the run with a
// message instead of hanging it. A press is answered once lircd has sent
// it, repeats (min_repeat) included, which takes well under a second.
inline constexpr std::chrono::milliseconds kLircdConnectWait{3000};
inline constexpr std::chrono::milliseconds kLircdReplyWait{5000};

// A connection to lircd speaking its socket protocol (lircd(8)): one
// command line, answered by a packet BEGIN, the command, SUCCESS or ERROR,
// optionally DATA, a count and that many lines, END. Broadcast lines (keys
// lircd decoded) and SIGHUP packets may come between packets and are
// skipped. Names handed in become words of a command, so a name that is
// empty or holds a blank, a line break or another control character is
// refused: it could not name a remote or button and could make a command
// of its own. Every failure throws TransmitError whose text names the
// daemon and says what to do.
class LircdClient {
 public:
  // Connects within `connect_wait`; each reply is waited for up to
  // `reply_wait`.
  explicit LircdClient(LircdAddress address,
                       std::chrono::milliseconds connect_wait =
                           kLircdConnectWait,
                       std::chrono::milliseconds reply_wait = kLircdReplyWait);
  ~LircdClient();
  LircdClient(const LircdClient&) = delete;
  LircdClient& operator=(const LircdClient&) = delete;

  // LIST: the remotes lircd has loaded.
  std::vector<std::string> Remotes();
  // LIST REMOTE: its button names. Throws when lircd has no such remote.
  std::vector<std::string> Buttons(const std::string& remote);
  // SEND_ONCE REMOTE BUTTON; returns when lircd has sent it.
  void SendOnce(const std::string& remote, const std::string& button);

  const LircdAddress& Address() const { return address_; }
  // As messages name it (LircdAddress::Describe).
  const std::string& Name() const { return name_; }

 private:
  struct Reply {
    bool success = false;
    std::vector<std::string> data;
  };
  // Sends `command` and reads its reply packet.
  Reply Command(const std::string& command);
  // The next line from lircd, without its line end, by `deadline`.
  std::string ReadLine(int64_t deadline_ns, const std::string& command);
  void WriteAll(const std::string& text, int64_t deadline_ns,
                const std::string& command);
  // What the daemon answered for `command` when it was not SUCCESS.
  [[noreturn]] void Refused(const std::string& command,
                            const Reply& reply) const;

  LircdAddress address_;
  std::string name_;
  std::chrono::milliseconds reply_wait_;
  int fd_ = -1;
  std::string buffer_;  // read, not yet taken as lines
};

// Whether lircd takes `name` as one word of a command.
bool IsLircdWord(const std::string& name);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_LIRCD_CLIENT_H_
