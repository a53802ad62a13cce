#ifndef ZAPLINE_IR_TRANSMITTERS_CAPTURE_H_
#define ZAPLINE_IR_TRANSMITTERS_CAPTURE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ir/ir_signal.h"
#include "ir/transmitters/posix_io.h"
#include "ir/transmitters/transmitter.h"

namespace zapline::ir::transmitters {

// How long a run waits for another run that holds the capture: as long as
// it would wait for a LIRC device another run holds.
inline constexpr std::chrono::milliseconds kCaptureLockWait = kRunLockWait;

// The device the replay command names; the user puts in their own.
inline constexpr char kReplayDevice[] = "/dev/lirc0";

// The files of a capture named `path`: number 1 is `path` itself, number
// N > 1 has "-N" before the extension ("/tmp/cap.txt" -> "/tmp/cap-2.txt").
std::string CaptureFileName(const std::string& path, size_t number);
// Beside them, the replay command: "/tmp/cap.txt" -> "/tmp/cap-replay.sh".
std::string ReplayFileName(const std::string& path);

// A transmitter for setting up without hardware: it records every press
// so that real hardware replays all of them with ONE command line,
//   ir-ctl -d /dev/lirc0 [-D DUTY] [-g GAP] --send FILE [--send FILE-2 ...]
// which it keeps in ReplayFileName(path) (a shell script of that line).
//
// ir-ctl sends each file in one write, so each must hold what one write
// may: at most 1023 values and 500 ms, its last space dropped, one
// carrier. (Presses are packed up to 1022, as ir-ctl warns at a file's
// 1024th value, even the last space it drops.)
// Presses are appended to the last file while it can take them and its
// last silence is shorter than a receiver's timeout (kReceiverTimeoutMicros:
// a receiver that takes in a whole write at once, as rc-loopback does,
// would not see the button released in a silence inside it); a press
// that it cannot take begins the next file, and a press that no file could
// take is cut at its long spaces (CutIntoWrites) into pieces that begin
// files of their own. A press that cannot be cut so is refused before
// anything of it is written. Inside a file every silence is kept exactly;
// between files ir-ctl waits GAP, the longest silence that ends a file
// (so none comes out shorter, and all come out exact when they are alike,
// as the presses of one remote are). ir-ctl sets one duty cycle for the
// whole command, so presses that give different ones are refused.
//
// The capture is locked for the object's life (a run), so that runs
// started together do not interleave, waiting up to `lock_wait` for the
// run before. A later run appends to what earlier runs captured; it reads
// the replay file and the last file, not the files before it, so that a
// press costs the same however much the capture holds.
class CaptureTransmitter : public Transmitter {
 public:
  // Creates `path` if it does not exist (its folder must), and reads what
  // earlier runs captured there. Throws TransmitError.
  explicit CaptureTransmitter(std::string path,
                              std::chrono::milliseconds lock_wait =
                                  kCaptureLockWait);
  ~CaptureTransmitter() override;
  CaptureTransmitter(const CaptureTransmitter&) = delete;
  CaptureTransmitter& operator=(const CaptureTransmitter&) = delete;

  void Send(const IrSignal& signal) override;
  // Lengthens the silence the last press of this run ended on, as the
  // file holds it: a replay keeps the wait, and the next press (of this
  // run or a later one) begins the next file.
  void KeepQuiet(uint32_t micros) override;
  const std::string& Name() const override { return path_; }

  // The command line that replays everything captured so far.
  std::string ReplayCommand() const;

 private:
  // One file as ir-ctl reads it.
  struct File {
    std::string path;
    uint32_t carrier = 0;
    // Its values, pulse first and a space last (0: it holds nothing
    // yet), their sum, and the last space, the silence after the file.
    size_t values = 0;
    uint64_t micros = 0;
    uint32_t last_space = 0;
    std::string newline = "\n";  // a file someone saved with CRLF keeps it
    bool open_line = false;    // its last line has no line end
    bool ends_on_pulse = false;
  };
  // What a command line names: its files, the gap between them and the
  // duty cycle; so a file added changes only its end.
  struct Command {
    size_t files = 0;
    uint32_t gap = 0;         // when files > 1
    uint32_t duty_cycle = 0;  // 0: none given
    bool operator==(const Command& other) const {
      return files == other.files && gap == other.gap &&
             duty_cycle == other.duty_cycle;
    }
  };

  File ReadFile(const std::string& path, const std::string& text) const;
  std::string ReadText(int fd, const std::string& path) const;
  void WriteAt(int fd, const std::string& path, const std::string& text,
               bool append) const;
  bool ReadReplayFile();
  void UpdateReplayFile();
  std::string ReplayHeader() const;
  std::string SendWords(size_t from, size_t to) const;
  std::string CommandText(const Command& command) const;

  std::string path_;
  FdGuard fd_;  // the first file, locked
  // The last file, the only one presses go on being added to; the ones
  // before it are known only by their number and longest last silence.
  File last_;
  Command command_;
  // What the replay file holds (files 0: it must be written whole), and
  // its size, so that a file added is appended to its command line.
  Command replayed_;
  uint64_t replay_size_ = 0;
  // The shell words of the numbered files: head, number, tail.
  std::string word_head_, word_tail_;
  // The last line of the last file is this run's "space N".
  bool ends_on_own_space_ = false;
};

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_CAPTURE_H_
