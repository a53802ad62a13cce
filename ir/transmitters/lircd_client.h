#ifndef ZAPLINE_IR_TRANSMITTERS_LIRCD_CLIENT_H_
#define ZAPLINE_IR_TRANSMITTERS_LIRCD_CLIENT_H_

// The connection to a LIRC daemon (lircd): connecting to its socket or its
// network port, sending its commands and waiting for their replies, each
// wait bounded. The daemon's name (lircd_name.h), its replies
// (lircd_reply.h) and whether two names reach one daemon (same_lircd.h)
// have files of their own.

#include <chrono>
#include <cstdint>
#include <string>

#include "ir/ir_signal.h"
#include "ir/name_list.h"
#include "ir/transmitters/lircd_name.h"
#include "ir/transmitters/lircd_reply.h"

namespace zapline::ir::transmitters {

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

// A failure after lircd had taken a whole command, so that it may have
// carried it out: a press may have been sent.
class LircdAnswerLost : public TransmitError {
 public:
  using TransmitError::TransmitError;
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
  NameList Remotes();
  // LIST REMOTE: its button names. Throws when lircd has no such remote.
  // A line without a code is no button (lircd lists a name too long for
  // its packets as "code_too_long").
  NameList Buttons(const std::string& remote);
  // SEND_ONCE REMOTE BUTTON; returns when lircd has sent it.
  void SendOnce(const std::string& remote, const std::string& button);

  const LircdAddress& Address() const { return address_; }
  // As messages name it (LircdAddress::Describe).
  const std::string& Name() const { return name_; }

 private:
  // Sends `command` and reads its reply packet.
  LircdReply Command(const std::string& command);
  void ReadReply(LircdReplyReader& reader, int64_t deadline_ns,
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
  std::string after_last_reply_;  // read after the last reply
};

// Whether lircd takes `name` as one word of a command.
bool IsLircdWord(const std::string& name);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_LIRCD_CLIENT_H_
