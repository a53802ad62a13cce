#include "ir/transmitters/capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ir/definition.h"
#include "ir/duration_text.h"
#include "ir/signal_check.h"
#include "ir/transmitters/lirc_writes.h"

namespace zapline::ir::transmitters {

namespace {

// The values presses are packed into one file up to: the kernel's most for
// one write less one, since ir-ctl warns at a file's 1024th value even
// when that is the last space, which it drops anyway. A single piece of
// the kernel's most still gets a file (and the warning).
constexpr size_t kMaxPackedValues = kMaxValuesPerWrite - 1;

constexpr char kCaptureFile[] = "the capture file";

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

CaptureTransmitter::CaptureTransmitter(std::string path,
                                       std::chrono::milliseconds lock_wait)
    : path_(CapturePath(path)),
      folder_(path_),
      fd_(folder_.Open(path_, CaptureOpen::kCreate, kCaptureFile)),
      script_(folder_, path_) {
  const int lock_error = LockWithin(fd_.Get(), lock_wait);
  if (lock_error == EWOULDBLOCK)
    throw TransmitError(
        "the capture file " + path_ +
            " is still in use by another run "
            "(another zapline capturing into it) after " +
            SecondsText(lock_wait) +
            ": wait for it to finish and try again, or give each its own "
            "capture file",
        EBUSY);
  if (lock_error != 0)
    throw TransmitError("cannot lock the capture file " + path_ + " (" +
                            ErrnoText(lock_error) + ")",
                        lock_error);

  const CaptureFile first = ReadCaptureFile(fd_.Get(), path_);
  last_ = first;
  command_.files = 1;
  // The replay script names the files before the last, their gap and the
  // duty cycle, so only the last is read; a capture without one that
  // matches (an older Zapline's, or one edited by hand) is read file by
  // file, as are files a run that ended early left beyond those it names.
  const ReplayScript::Reading script = script_.Read();
  command_.duty_cycle = script.duty_cycle;
  if (script.command.files > 1) {
    if (std::optional<CaptureFile> named =
            ReadNumberedFile(script.command.files, first)) {
      last_ = std::move(*named);
      command_ = script.command;
    }
  }
  // The files that continue it, up to the first that is not there. The
  // silence each one before them ends on counts in the gap.
  for (size_t number = command_.files + 1;; ++number) {
    std::optional<CaptureFile> next = ReadNumberedFile(number, first);
    if (!next) break;
    command_.gap = std::max(command_.gap, last_.last_space);
    command_.files = number;
    last_ = std::move(*next);
  }
}

std::optional<CaptureFile> CaptureTransmitter::ReadNumberedFile(
    size_t number, const CaptureFile& first) const {
  const std::string name = CaptureFileName(path_, number);
  const FdGuard fd(folder_.Open(name, CaptureOpen::kRead, kCaptureFile));
  if (fd.Get() < 0) return std::nullopt;
  if (first.values == 0) {
    const std::string second = CaptureFileName(path_, 2);
    throw TransmitError("the capture file " + path_ + " is empty, but " +
                        second + " is left from an earlier capture: remove " +
                        second +
                        " and the "
                        "others numbered after it to start afresh");
  }
  CaptureFile file = ReadCaptureFile(fd.Get(), name);
  if (file.values == 0)
    throw TransmitError(
        "the capture file " + name +
        " is empty, though a capture's "
        "numbered files each hold presses: remove it and the others "
        "numbered after it, or start afresh");
  return file;
}

// Closing the first file releases the lock.
CaptureTransmitter::~CaptureTransmitter() = default;

std::string CaptureTransmitter::ReplayCommand() const {
  return script_.CommandText(command_);
}

int CaptureTransmitter::LastFileFd() {
  if (command_.files == 1) return fd_.Get();
  if (!numbered_fd_) {
    numbered_fd_.emplace(
        folder_.Open(last_.path, CaptureOpen::kWrite, kCaptureFile));
    if (numbered_fd_->Get() < 0) {
      const int error = errno;
      numbered_fd_.reset();
      throw TransmitError("cannot write to the capture file " + last_.path +
                              " (" + ErrnoText(error) + ")",
                          error);
    }
  }
  return numbered_fd_->Get();
}

void CaptureTransmitter::Send(const IrSignal& signal) {
  try {
    CheckSignal(signal, "the press");
  } catch (const DefinitionError& error) {
    throw TransmitError(std::string(error.what()) +
                            ": nothing of it was "
                            "captured into " +
                            path_,
                        EINVAL);
  }
  std::vector<LircWrite> pieces;
  try {
    pieces = CutIntoWrites(signal.durations);
  } catch (const TransmitError& error) {
    throw TransmitError(
        "this press is not captured into " + path_ +
            ", since ir-ctl could not replay it either: " + error.what(),
        error.OsError());
  }
  if (signal.duty_cycle_percent != 0 && command_.duty_cycle != 0 &&
      signal.duty_cycle_percent != command_.duty_cycle)
    throw TransmitError(
        "the capture " + path_ + " holds presses at a duty cycle of " +
            std::to_string(command_.duty_cycle) + " %, and this one is at " +
            std::to_string(signal.duty_cycle_percent) +
            " %; one ir-ctl command line sets one duty cycle: capture it into "
            "another file",
        EINVAL);

  // What the last file and those after it will hold, and what is written
  // to each: all worked out before anything is written.
  std::vector<CaptureFile> files = {last_};
  std::vector<std::string> added(1);
  for (const LircWrite& piece : pieces) {
    uint64_t piece_micros = 0;
    for (uint32_t value : piece.values) piece_micros += value;
    const CaptureFile& last = files.back();
    // A silence a receiver times out in ends the file: rc-loopback takes
    // a whole write in at once, and would hear the presses on either side
    // of it as one held button.
    const bool fits = last.values == 0 ||
                      (last.carrier == signal.carrier_hz &&
                       last.last_space < kReceiverTimeoutMicros &&
                       last.values + piece.values.size() <= kMaxPackedValues &&
                       last.micros + piece_micros <= kMaxWriteMicros);
    if (!fits) {
      CaptureFile next;
      next.path = CaptureFileName(path_, command_.files + files.size());
      next.newline = last.newline;
      files.push_back(next);
      added.emplace_back();
    }
    CaptureFile& file = files.back();
    std::string& text = added.back();
    const std::string& nl = file.newline;
    if (file.open_line) text += nl;
    file.open_line = false;
    if (file.values == 0) {
      file.carrier = signal.carrier_hz;
      text += "carrier " + std::to_string(signal.carrier_hz) + nl;
    } else if (file.ends_on_pulse) {
      // The silence ir-ctl would not know of: the one a definition that
      // ends on a pulse gets.
      text += "space " + std::to_string(file.last_space) + nl;
      file.ends_on_pulse = false;
    }
    for (size_t i = 0; i < piece.values.size(); ++i)
      text += (i % 2 == 0 ? "pulse " : "space ") +
              std::to_string(piece.values[i]) + nl;
    text += "space " + std::to_string(piece.gap_after_micros) + nl;
    file.values += piece.values.size() + 1;
    file.last_space = piece.gap_after_micros;
    file.micros += piece_micros + piece.gap_after_micros;
  }
  const uint32_t duty_cycle = signal.duty_cycle_percent != 0
                                  ? signal.duty_cycle_percent
                                  : command_.duty_cycle;

  // What is on disk is known file by file, so that a failure part of the
  // way leaves the next press packed against what the files really hold.
  if (!added[0].empty())
    WriteAll(LastFileFd(), "the capture file " + last_.path, added[0], kAtEnd);
  last_ = files[0];
  for (size_t i = 1; i < files.size(); ++i) {
    FdGuard fd(
        folder_.Open(files[i].path, CaptureOpen::kCreateNew, kCaptureFile));
    if (fd.Get() < 0)
      throw TransmitError("the capture file " + files[i].path +
                              " is there already, but " + last_.path +
                              " was the last one of the capture " + path_ +
                              ": remove it, or name a new capture",
                          EEXIST);
    WriteAll(fd.Get(), "the capture file " + files[i].path, added[i], 0);
    command_.gap = std::max(command_.gap, last_.last_space);
    ++command_.files;
    last_ = std::move(files[i]);
    numbered_fd_.emplace(fd.Release());
  }
  command_.duty_cycle = duty_cycle;
  last_space_is_this_runs_ = true;
  // Brought up to date only when it changes: a new file, gap or duty
  // cycle.
  script_.Update(command_);
}

void CaptureTransmitter::KeepQuiet(uint32_t micros) {
  CaptureFile& file = last_;
  if (!last_space_is_this_runs_ || file.last_space >= micros) return;
  const std::string line =
      "space " + std::to_string(file.last_space) + file.newline;
  const std::string longer = "space " + std::to_string(micros) + file.newline;
  const int fd = LastFileFd();
  struct stat status;
  std::string tail(line.size(), '\0');
  if (fstat(fd, &status) != 0)
    throw TransmitError("cannot write to the capture file " + file.path + " (" +
                            ErrnoText(errno) + ")",
                        errno);
  const off_t at = status.st_size - static_cast<off_t>(line.size());
  if (at < 0 ||
      pread(fd, tail.data(), tail.size(), at) !=
          static_cast<ssize_t>(tail.size()) ||
      tail != line)
    throw TransmitError("the capture file " + file.path +
                            " was changed "
                            "while this run wrote to it: name a new file",
                        EIO);
  if (ftruncate(fd, at) != 0)
    throw TransmitError("cannot write to the capture file " + file.path + " (" +
                            ErrnoText(errno) + ")",
                        errno);
  WriteAll(fd, "the capture file " + file.path, longer, kAtEnd);
  file.micros += micros - file.last_space;
  // The longer silence is the gap before the file that the next press
  // begins (a receiver's timeout is past), as Send takes it up.
  file.last_space = micros;
}

}  // namespace zapline::ir::transmitters
