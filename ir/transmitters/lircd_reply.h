#ifndef ZAPLINE_IR_TRANSMITTERS_LIRCD_REPLY_H_
#define ZAPLINE_IR_TRANSMITTERS_LIRCD_REPLY_H_

// lircd's reply to one command, read from its bytes as they arrive in
// pieces of any size, within bounds on what a reply may hold.

#include <cstddef>
#include <string>
#include <string_view>

#include "ir/name_list.h"

namespace zapline::ir::transmitters {

// What a reply may hold in all, lines skipped before it and line ends
// included. The largest LIST lircd makes of a shipped remote (devinput's,
// 450 buttons) is 12 KB; lircd's lines are at most 256 bytes.
inline constexpr size_t kLircdMaxReplyBytes = size_t{1} << 20;
inline constexpr size_t kLircdMaxLineBytes = 65536;

// What lircd answered to one command. Its lines are kept in one NameList,
// so that a reply within kLircdMaxReplyBytes takes a few MB at most however
// many lines it has.
struct LircdReply {
  bool success = false;
  NameList data;
};

// Reads lircd's reply to one command: lircd(8)'s packet BEGIN, the command,
// SUCCESS or ERROR, optionally DATA, a count and that many lines, END.
// Broadcast lines (keys lircd decoded) and SIGHUP packets before it are
// skipped. Throws TransmitError naming `daemon` and `command` for what is
// not lircd's protocol and for a reply beyond kLircdMaxReplyBytes or a line
// beyond kLircdMaxLineBytes, a line without its end as soon as it has more.
class LircdReplyReader {
 public:
  LircdReplyReader(std::string daemon, std::string command);
  // Reads what arrived; true once the reply is complete, the bytes that
  // came after it kept in BytesAfterReply().
  bool AddBytes(std::string_view bytes);
  LircdReply& Reply() { return reply_; }
  const std::string& BytesAfterReply() const { return unread_; }

 private:
  enum class State { kBetween, kHeader, kSighup, kStatus, kDataOrEnd,
                     kCount, kData, kEnd, kDone };
  void ReadLine(std::string_view line);
  // Refuses a line of `line_bytes` bytes beyond kLircdMaxLineBytes, and a
  // reply that it takes beyond kLircdMaxReplyBytes. A line counts toward
  // the reply with its line end once `line_ended`.
  void CheckBounds(size_t line_bytes, bool line_ended);
  [[noreturn]] void Garbled(std::string_view line) const;

  std::string daemon_, command_;
  State state_ = State::kBetween;
  LircdReply reply_;
  size_t data_lines_left_ = 0;
  size_t ended_line_bytes_ = 0;  // the lines read so far, their ends included
  std::string unread_;  // a line without its end yet; after the reply, the rest
};

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_LIRCD_REPLY_H_
