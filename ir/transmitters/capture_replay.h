#ifndef ZAPLINE_IR_TRANSMITTERS_CAPTURE_REPLAY_H_
#define ZAPLINE_IR_TRANSMITTERS_CAPTURE_REPLAY_H_

// A capture's replay script: a shell script beside the capture that holds
// the one ir-ctl command line replaying every press captured, kept up to
// date after every press. A later run learns from it how many files the
// capture has, so that it reads only the last; it therefore trusts the
// script only when it is exactly as Zapline writes it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ir/transmitters/capture_folder.h"

namespace zapline::ir::transmitters {

// The device the replay command names; the user puts in their own.
inline constexpr char kReplayDevice[] = "/dev/lirc0";

// What ir-ctl takes for its gap (-g, in microseconds) and its duty cycle
// (-D, in percent); it refuses the whole command line for anything else.
inline constexpr uint32_t kMaxIrCtlGapMicros = 16777214;
inline constexpr uint32_t kMaxIrCtlDutyCycle = 99;

// The most of a replay script that is read. A command line longer than
// this could not be started anyway (the kernel's limit for one command's
// arguments is 2 MiB by default); a longer script is not taken as
// Zapline's, so the run reads the capture's files instead.
inline constexpr size_t kMaxReplayScriptBytes = 8 << 20;

// What a replay command line names: its files, the gap between them and the
// duty cycle. A file added changes only the command's end.
struct ReplayLine {
  size_t files = 0;
  uint32_t gap = 0;         // when files > 1
  uint32_t duty_cycle = 0;  // 0: none given
  bool operator==(const ReplayLine& other) const {
    return files == other.files && gap == other.gap &&
           duty_cycle == other.duty_cycle;
  }
};

class ReplayScript {
 public:
  // The script of the capture `capture_path`, a file in `folder`, which
  // must outlive it.
  ReplayScript(const CaptureFolder& folder, std::string capture_path);

  // The command line that replays `command`.
  std::string CommandText(const ReplayLine& command) const;

  // What the script an earlier run left says.
  struct Reading {
    // The command, when the script is exactly as Zapline writes it (files
    // 0 otherwise: missing, or edited by hand).
    ReplayLine command;
    // The duty cycle its command line gives, one ir-ctl takes, even in a
    // script edited by hand: the files do not record it. 0 when none.
    uint32_t duty_cycle = 0;
  };
  // Reads the script. Throws TransmitError for a script that is not a
  // plain file, is a link, or belongs to another user in a folder anyone
  // may write to.
  Reading Read();

  // Brings the script up to date with `command`: the words of files added
  // go on the end of its command line, so that a press costs the same
  // however many files it names; any other change writes it afresh.
  // Throws TransmitError.
  void Update(const ReplayLine& command);

 private:
  std::string Header() const;
  std::string SendWords(size_t from, size_t to) const;
  bool Parse(const std::string& text, ReplayLine* command) const;

  const CaptureFolder& folder_;
  std::string capture_;
  std::string name_;
  // The shell words of the numbered files: head, number, tail.
  std::string word_head_, word_tail_;
  // What the script holds (files 0: it must be written whole) and its size.
  ReplayLine written_;
  uint64_t size_ = 0;
};

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_CAPTURE_REPLAY_H_
