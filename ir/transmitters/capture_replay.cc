#include "ir/transmitters/capture_replay.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "ir/ir_signal.h"
#include "ir/lines.h"
#include "ir/transmitters/posix_io.h"
#include "ir/transmitters/shell_words.h"

namespace zapline::ir::transmitters {

namespace {

constexpr char kWhat[] = "the replay script";

// The number at `at` in `text` as Zapline writes one (no leading zero, at
// most 9 digits), moving `at` past it; false when there is none.
bool ReadNumber(std::string_view text, size_t* at, uint32_t* number) {
  size_t end = *at;
  uint32_t value = 0;
  while (end < text.size() && end - *at < 9 && text[end] >= '0' &&
         text[end] <= '9')
    value = value * 10 + static_cast<uint32_t>(text[end++] - '0');
  if (end == *at ||
      (end < text.size() && text[end] >= '0' && text[end] <= '9') ||
      (text[*at] == '0' && end - *at > 1))
    return false;
  *number = value;
  *at = end;
  return true;
}

bool DutyCycleTaken(uint32_t duty_cycle) {
  return duty_cycle >= 1 && duty_cycle <= kMaxIrCtlDutyCycle;
}

// The last line of `text` that is not blank.
std::string_view LastLine(std::string_view text) {
  std::string_view last;
  for (size_t at = 0; at < text.size();) {
    const size_t end = LineEnd(text, at);
    if (end > at) last = text.substr(at, end - at);
    at = end + 1;
  }
  return last;
}

}  // namespace

ReplayScript::ReplayScript(const CaptureFolder& folder,
                           std::string capture_path)
    : folder_(folder),
      capture_(std::move(capture_path)),
      name_(ReplayFileName(capture_)) {
  // The script's name is the capture's without its extension, and
  // "-replay.sh"; the numbered files put their number just there.
  const size_t stem = name_.size() - std::strlen("-replay.sh");
  const std::string head = capture_.substr(0, stem) + "-";
  const std::string tail = capture_.substr(stem);
  // Digits and "-" need no quotes, so every numbered file's word is
  // quoted as the first file's is.
  if (PlainShellWord(capture_)) {
    word_head_ = head;
    word_tail_ = tail;
  } else {
    word_head_ = "'" + SingleQuotedBody(head);
    word_tail_ = SingleQuotedBody(tail) + "'";
  }
}

std::string ReplayScript::Header() const {
  // A line break in the path must not end the comment it is named in.
  std::string named = capture_;
  for (char& c : named)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return "#!/bin/sh\n"
         "# Replays on real hardware every press Zapline captured into\n"
         "# " +
         named +
         ", with the one ir-ctl command line below;\n"
         "# put your transmitter's device after -d.\n";
}

std::string ReplayScript::SendWords(size_t from, size_t to) const {
  std::string words;
  for (size_t number = from; number <= to; ++number) {
    words += " --send ";
    words += number == 1 ? ShellWord(capture_)
                         : word_head_ + std::to_string(number) + word_tail_;
  }
  return words;
}

std::string ReplayScript::CommandText(const ReplayLine& command) const {
  std::string text = std::string("ir-ctl -d ") + kReplayDevice;
  if (command.duty_cycle != 0)
    text += " -D " + std::to_string(command.duty_cycle);
  if (command.files > 1) text += " -g " + std::to_string(command.gap);
  return text + SendWords(1, command.files);
}

// Matched in place rather than against the whole text written again: the
// command of a large capture is long.
bool ReplayScript::Parse(const std::string& text, ReplayLine* command) const {
  const std::string header = Header();
  if (text.compare(0, header.size(), header) != 0 || text.empty() ||
      text.back() != '\n' || LineEnd(text, header.size()) != text.size() - 1)
    return false;
  const std::string_view line(text.data() + header.size(),
                              text.size() - 1 - header.size());
  size_t at = 0;
  const auto takes = [&](std::string_view word) {
    if (line.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  };
  ReplayLine named;
  if (!takes(std::string("ir-ctl -d ") + kReplayDevice)) return false;
  if (takes(" -D ") && (!ReadNumber(line, &at, &named.duty_cycle) ||
                        !DutyCycleTaken(named.duty_cycle)))
    return false;
  const bool gap = takes(" -g ");
  if (gap && (!ReadNumber(line, &at, &named.gap) || named.gap == 0 ||
              named.gap > kMaxIrCtlGapMicros))
    return false;
  if (!takes(" --send " + ShellWord(capture_))) return false;
  named.files = 1;
  const std::string head = " --send " + word_head_;
  while (at < line.size()) {
    uint32_t number = 0;
    if (!takes(head) || !ReadNumber(line, &at, &number) ||
        number != named.files + 1 || !takes(word_tail_))
      return false;
    ++named.files;
  }
  if (gap != (named.files > 1)) return false;
  *command = named;
  return true;
}

ReplayScript::Reading ReplayScript::Read() {
  Reading reading;
  const FdGuard fd(folder_.Open(name_, CaptureOpen::kRead, kWhat));
  std::string text;
  if (fd.Get() < 0 || !ReadAtMost(fd.Get(), std::string(kWhat) + " " + name_,
                                  kMaxReplayScriptBytes, &text))
    return reading;
  if (Parse(text, &reading.command)) {
    reading.duty_cycle = reading.command.duty_cycle;
    written_ = reading.command;
    size_ = text.size();
    return reading;
  }
  // A script edited by hand: its duty cycle is kept when ir-ctl takes it,
  // and dropped otherwise, as ir-ctl would refuse the replay.
  const std::string_view line = LastLine(text);
  const size_t duty_at = line.substr(0, line.find(" --send ")).find(" -D ");
  uint32_t duty_cycle = 0;
  size_t at = duty_at + 4;
  if (duty_at != std::string_view::npos && ReadNumber(line, &at, &duty_cycle) &&
      DutyCycleTaken(duty_cycle) && (at == line.size() || line[at] == ' '))
    reading.duty_cycle = duty_cycle;
  return reading;
}

void ReplayScript::Update(const ReplayLine& command) {
  if (command == written_) return;
  const bool files_added =
      written_.files > 1 && command.files > written_.files &&
      command.duty_cycle == written_.duty_cycle && command.gap == written_.gap;
  if (files_added) {
    int opened = -1;
    try {
      opened = folder_.Open(name_, CaptureOpen::kWrite, kWhat);
    } catch (const TransmitError& error) {
      // A script this user may not write to is written afresh instead.
      if (error.OsError() != EACCES) throw;
    }
    const FdGuard fd(opened);
    if (fd.Get() >= 0) {
      // The words go in place of the line end, and a new one after them.
      const std::string words = SendWords(written_.files + 1, command.files);
      WriteAll(fd.Get(), std::string(kWhat) + " " + name_, words + "\n",
               static_cast<off_t>(size_ - 1));
      size_ += words.size();
      written_ = command;
      return;
    }
  }
  const std::string text = Header() + CommandText(command) + "\n";
  folder_.Replace(name_, text, 0777, kWhat);
  written_ = command;
  size_ = text.size();
}

}  // namespace zapline::ir::transmitters
