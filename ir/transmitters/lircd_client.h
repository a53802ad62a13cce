#ifndef ZAPLINE_IR_TRANSMITTERS_LIRCD_CLIENT_H_
#define ZAPLINE_IR_TRANSMITTERS_LIRCD_CLIENT_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ir/ir_signal.h"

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

// Whether two addresses reach one daemon: socket paths naming one file
// (lircd:/run/lirc//lircd, lircd:/var/run/lirc/lircd through its link),
// hosts with an address in common (lircd:localhost, lircd:127.0.0.1) and
// the same port. Host names are looked up within kLircdConnectWait; one
// that cannot be is no daemon of the other's.
bool SameLircd(const LircdAddress& a, const LircdAddress& b);

// Every wait is bounded: a daemon that stops answering ends the run with a
// message instead of hanging it. A press is answered once lircd has sent
// it, repeats (min_repeat) included, which takes well under a second. The
// reply wait is one deadline from sending the command: whatever arrives in
// it (lines that are not the reply, a reply trickling in) does not extend
// it. A run talks with lircd at most kLircdConnectWait and kLircdReplyWait
// for each command: two LISTs before its first press and one SEND_ONCE
// for each press.
inline constexpr std::chrono::milliseconds kLircdConnectWait{3000};
inline constexpr std::chrono::milliseconds kLircdReplyWait{5000};

// What a reply may hold in all, lines skipped before it included. The
// largest LIST lircd makes of a shipped remote (devinput's, 450 buttons)
// is 12 KB; lircd's lines are at most 256 bytes.
inline constexpr size_t kLircdMaxReplyBytes = size_t{1} << 20;
inline constexpr size_t kLircdMaxLineBytes = 65536;

// A failure after lircd had taken a whole command, so that it may have
// carried it out: a press may have been sent.
class LircdAnswerLost : public TransmitError {
 public:
  using TransmitError::TransmitError;
};

// What lircd answered to one command.
struct LircdReply {
  bool success = false;
  std::vector<std::string> data;
};

// Reads lircd's reply to one command from the bytes as they arrive, in
// pieces of any size: lircd(8)'s packet BEGIN, the command, SUCCESS or
// ERROR, optionally DATA, a count and that many lines, END. Broadcast lines
// (keys lircd decoded) and SIGHUP packets before it are skipped. Throws
// TransmitError naming `daemon` and `command` for what is not lircd's
// protocol and for a reply beyond kLircdMaxReplyBytes or a line beyond
// kLircdMaxLineBytes.
class LircdReplyReader {
 public:
  LircdReplyReader(std::string daemon, std::string command);
  // Takes what arrived; true once the reply is complete, the bytes after
  // it kept in Rest().
  bool Take(std::string_view bytes);
  LircdReply& Reply() { return reply_; }
  const std::string& Rest() const { return pending_; }

 private:
  enum class State { kBetween, kHeader, kSighup, kStatus, kDataOrEnd,
                     kCount, kData, kEnd, kDone };
  void Line(std::string_view line);
  // Refuses a line of `line` bytes, and a reply beyond its bound with it;
  // counts it when it is `whole` (its line end has come).
  void Bound(size_t line, bool whole);
  [[noreturn]] void Garbled(std::string_view line) const;

  std::string daemon_, command_;
  State state_ = State::kBetween;
  LircdReply reply_;
  size_t remaining_ = 0;  // DATA lines still to come
  size_t taken_ = 0;  // whole lines taken
  std::string pending_;  // not yet a whole line
};

// A connection to lircd speaking its socket protocol (lircd(8)): one
// command line, answered by a packet (LircdReplyReader). Names handed in
// become words of a command, so a name that is empty or holds a blank, a
// line break or another control character is refused: it could not name a
// remote or button and could make a command of its own. Every failure
// throws TransmitError whose text names the daemon and says what to do,
// LircdAnswerLost once lircd had the whole command. What the daemon said
// is shown escaped (text/escape.h).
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
  // A line without a code is no button (lircd lists a name too long for
  // its packets as "code_too_long").
  std::vector<std::string> Buttons(const std::string& remote);
  // SEND_ONCE REMOTE BUTTON; returns when lircd has sent it.
  void SendOnce(const std::string& remote, const std::string& button);

  const LircdAddress& Address() const { return address_; }
  // As messages name it (LircdAddress::Describe).
  const std::string& Name() const { return name_; }

 private:
  // Sends `command` and reads its reply packet.
  LircdReply Command(const std::string& command);
  void Read(LircdReplyReader& reader, int64_t deadline_ns,
            const std::string& command);
  void WriteAll(const std::string& text, int64_t deadline_ns,
                const std::string& command);
  // What the daemon answered for `command` when it was not SUCCESS.
  [[noreturn]] void Refused(const std::string& command,
                            const LircdReply& reply) const;

  LircdAddress address_;
  std::string name_;
  std::chrono::milliseconds reply_wait_;
  int fd_ = -1;
  std::string buffer_;  // read after the last reply
};

// Whether lircd takes `name` as one word of a command.
bool IsLircdWord(const std::string& name);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_LIRCD_CLIENT_H_
