#ifndef ZAPLINE_IR_TRANSMITTERS_CAPTURE_H_
#define ZAPLINE_IR_TRANSMITTERS_CAPTURE_H_

// The capture transmitter, and how it packs presses into files that
// ir-ctl sends one write each. Its folder and files (capture_folder.h,
// capture_file.h) and its replay script (capture_replay.h) have files of
// their own.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ir/ir_signal.h"
#include "ir/transmitters/capture_file.h"
#include "ir/transmitters/capture_folder.h"
#include "ir/transmitters/capture_replay.h"
#include "ir/transmitters/posix_io.h"
#include "ir/transmitters/transmitter.h"

namespace zapline::ir::transmitters {

// How long a run waits for another run that holds the capture: as long as
// it would wait for a LIRC device another run holds.
inline constexpr std::chrono::milliseconds kCaptureLockWait = kRunLockWait;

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
  // Creates the capture `path` names (CapturePath) if it does not exist
  // (its folder must), and reads what earlier runs captured there. Throws
  // TransmitError.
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
  // The numbered file `number`, read as the last file presses would go
  // on into; nothing when it is not there.
  std::optional<CaptureFile> ReadNumberedFile(size_t number,
                                              const CaptureFile& first) const;
  // The last file, open to read and write: the first file's descriptor,
  // or the numbered one's, opened once.
  int LastFileFd();

  std::string path_;
  CaptureFolder folder_;
  FdGuard fd_;  // the first file, locked
  // The last file when it is a numbered one, once it was opened to write.
  std::optional<FdGuard> numbered_fd_;
  ReplayScript script_;
  // The last file, the only one presses go on being added to; the ones
  // before it are known only by their number and longest last silence.
  CaptureFile last_;
  ReplayLine command_;
  // The last line of the last file is the "space N" this run wrote after
  // its last press, so a hold waited out may lengthen it.
  bool last_space_is_this_runs_ = false;
};

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_CAPTURE_H_
