/*
 * Turns the bytes a daemon sends into one LircdReply, however they are split on arrival. AddBytes
 * gathers them in unread_, measures each ended line with CheckBounds and hands it to ReadLine, a
 * state machine that state_ carries from call to call. Between packets unknown lines are skipped;
 * inside one, a line that does not fit the state makes Garbled throw. The line that reaches kDone
 * ends the reading, and what follows it stays in unread_.
 */
#include "ir/transmitters/lircd_reply.h"

#include <cerrno>
#include <cstdlib>

#include "ir/ir_signal.h"
#include "ir/lines.h"
#include "text/escape.h"

namespace zapline::ir::transmitters {

using text::Quoted;

LircdReplyReader::LircdReplyReader(std::string daemon, std::string command)
    : daemon_(std::move(daemon)), command_(std::move(command)) {}

void LircdReplyReader::Garbled(std::string_view line) const {
  throw TransmitError(daemon_ + " answered " + Quoted(command_) +
                          " with the line " + Quoted(std::string(line)) +
                          ", which is not lircd's protocol: is it a LIRC "
                          "daemon?",
                      EPROTO);
}

bool LircdReplyReader::AddBytes(std::string_view bytes) {
  // Only the new bytes can hold a line end not yet seen.
  const size_t scanned = unread_.size();
  unread_.append(bytes.data(), bytes.size());
  size_t start = 0;
  size_t end = LineEnd(unread_, scanned);
  while (end < unread_.size()) {
    CheckBounds(end - start, true);
    ReadLine(std::string_view(unread_).substr(start, end - start));
    start = end + 1;
    if (state_ == State::kDone) break;
    end = LineEnd(unread_, start);
  }
  // Erased once, after the loop: start and end are offsets into unread_, and ReadLine was given
  // views of it.
  unread_.erase(0, start);
  if (state_ == State::kDone) return true;
  // The tail is measured but not added to ended_line_bytes_, since the next call measures it again
  // with whatever joined it.
  CheckBounds(unread_.size(), false);
  return false;
}

void LircdReplyReader::CheckBounds(size_t line_bytes, bool line_ended) {
  if (line_bytes > kLircdMaxLineBytes)
    throw TransmitError(daemon_ + " answered " + Quoted(command_) +
                            " with a line of more than " +
                            std::to_string(kLircdMaxLineBytes) +
                            " bytes: is it a LIRC daemon?",
                        EPROTO);
  // "BEGIN" with its end makes 5 + 1 = 6. If "LI" is then waiting, 6 + 2 = 8 is tested but not
  // kept; once "LIST" has ended, 6 + 4 + 1 = 11 is.
  const size_t reply_bytes =
      ended_line_bytes_ + line_bytes + (line_ended ? 1 : 0);
  if (reply_bytes > kLircdMaxReplyBytes)
    throw TransmitError(daemon_ + " sent more than " +
                            std::to_string(kLircdMaxReplyBytes) +
                            " bytes without ending its answer to " +
                            Quoted(command_) +
                            ", far more than lircd answers: is it a LIRC "
                            "daemon?",
                        EPROTO);
  if (line_ended) ended_line_bytes_ = reply_bytes;
}

void LircdReplyReader::ReadLine(std::string_view line) {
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
      // ERROR does not throw: the caller finds success false and any explanation in data.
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
    case State::kCount:
      // Each line takes a byte at least, so the bound on bytes bounds
      // the count too.
      if (line.empty() || line.size() > 9 ||
          line.find_first_not_of("0123456789") != std::string_view::npos)
        Garbled(line);
      // Nine digits at most, so even 999999999 fits a 32-bit unsigned long. The copy gives strtoul
      // the terminating null that a view lacks.
      data_lines_left_ = std::strtoul(std::string(line).c_str(), nullptr, 10);
      // A count of 0 has to bypass kData, where the decrement would wrap round.
      state_ = data_lines_left_ == 0 ? State::kEnd : State::kData;
      return;
    case State::kData:
      reply_.data.Add(line);
      if (--data_lines_left_ == 0) state_ = State::kEnd;
      return;
    case State::kEnd:
      if (line != "END") Garbled(line);
      state_ = State::kDone;
      return;
    case State::kDone:
      return;
  }
}

}  // namespace zapline::ir::transmitters
