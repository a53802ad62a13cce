#include "ir/transmitters/capture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "ir/definition.h"
#include "ir/duration_text.h"
#include "ir/transmitters/lirc_writes.h"
#include "ir/transmitters/posix_io.h"
#include "ir/signal_check.h"

namespace zapline::ir::transmitters {

namespace {

// The values presses are packed into one file up to: the kernel's most for
// one write less one, since ir-ctl warns at a file's 1024th value even
// when that is the last space, which it drops anyway. A single piece of
// the kernel's most still gets a file (and the warning).
constexpr size_t kMaxPackedValues = kMaxValuesPerWrite - 1;

std::string ErrnoText(int error) { return std::strerror(error); }

// Whether the shell reads `word` as it is, with nothing to quote.
bool PlainWord(const std::string& word) {
  return !word.empty() &&
         word.find_first_not_of(
             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
             "_-+=./,:@%") == std::string::npos;
}

// The text between single quotes that the shell reads as `text`.
std::string QuotedBody(const std::string& text) {
  std::string quoted;
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted;
}

// A word for the shell: as it is when it holds nothing the shell reads
// otherwise, else in single quotes.
std::string ShellWord(const std::string& word) {
  return PlainWord(word) ? word : "'" + QuotedBody(word) + "'";
}

// The number at `at` in `text`, moving `at` past it; false when there is
// none, or one of more digits than a value has.
bool ReadNumber(std::string_view text, size_t* at, uint32_t* number) {
  size_t end = *at;
  uint64_t value = 0;
  while (end < text.size() && end - *at <= 9 && text[end] >= '0' &&
         text[end] <= '9')
    value = value * 10 + static_cast<uint64_t>(text[end++] - '0');
  if (end == *at || end - *at > 9 || value > 0xffffffffu) return false;
  *number = static_cast<uint32_t>(value);
  *at = end;
  return true;
}

// Where the extension of the file name in `path` begins (npos: none; a
// leading dot, as in ".capture", is part of the name).
size_t ExtensionAt(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot <= name ? std::string::npos : dot;
}

// What a look through the lines of an ir-ctl file finds.
struct LineScan {
  // The first line (1-based) that is not one ir-ctl --send takes: blank,
  // a comment, or "carrier", "pulse", "space" or "timeout" and a number,
  // in lower case, one a line, a comment after it allowed. 0 when all are.
  size_t foreign_line = 0;
  std::string foreign_text;
  bool holds_value = false;    // a line other than blank or a comment
  bool names_carrier = false;  // a "carrier N" line
};

LineScan ScanLines(const std::string& text) {
  LineScan scan;
  size_t at = 0;
  for (size_t number = 1; at < text.size(); ++number) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string kept =
        line.substr(0, std::min(line.find('#'), line.find("//")));
    std::vector<std::string> words;
    size_t from = kept.find_first_not_of(" \t\f\v");
    while (from != std::string::npos) {
      const size_t to = kept.find_first_of(" \t\f\v", from);
      words.push_back(kept.substr(from, to - from));
      from =
          to == std::string::npos ? to : kept.find_first_not_of(" \t\f\v", to);
    }
    if (words.empty()) continue;
    scan.holds_value = true;
    const bool keyword = words[0] == "carrier" || words[0] == "pulse" ||
                         words[0] == "space" || words[0] == "timeout";
    if (words.size() != 2 || !keyword || words[1].size() > 9 ||
        words[1].find_first_not_of("0123456789") != std::string::npos) {
      scan.foreign_line = number;
      scan.foreign_text = line;
      return scan;
    }
    if (words[0] == "carrier") scan.names_carrier = true;
  }
  return scan;
}

}  // namespace

std::string CaptureFileName(const std::string& path, size_t number) {
  if (number <= 1) return path;
  const size_t dot = ExtensionAt(path);
  const std::string suffix = "-" + std::to_string(number);
  return dot == std::string::npos
             ? path + suffix
             : path.substr(0, dot) + suffix + path.substr(dot);
}

std::string ReplayFileName(const std::string& path) {
  return path.substr(0, ExtensionAt(path)) + "-replay.sh";
}

CaptureTransmitter::CaptureTransmitter(std::string path,
                                       std::chrono::milliseconds lock_wait)
    : path_(std::move(path)),
      fd_(open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
  if (fd_.Get() < 0) {
    const int error = errno;
    std::string advice;
    if (error == ENOENT) advice = ": create its folder first";
    if (error == EACCES) advice = ": choose a file you may write";
    throw TransmitError("cannot open the capture file " + path_ + " (" +
                        ErrnoText(error) + ")" + advice, error);
  }
  struct stat status;
  if (fstat(fd_.Get(), &status) == 0 && !S_ISREG(status.st_mode))
    throw TransmitError("the capture file " + path_ +
                        " is not a plain file: name a file to append to");
  const int lock_error = LockWithin(fd_.Get(), lock_wait);
  if (lock_error == EWOULDBLOCK)
    throw TransmitError(
        "the capture file " + path_ + " is still in use by another run "
        "(another zapline capturing into it) after " + SecondsText(lock_wait) +
        ": wait for it to finish and try again, or give each its own "
        "capture file", EBUSY);
  if (lock_error != 0)
    throw TransmitError("cannot lock the capture file " + path_ + " (" +
                        ErrnoText(lock_error) + ")", lock_error);
  const size_t dot = ExtensionAt(path_);
  const std::string stem = path_.substr(0, dot) + "-";
  const std::string extension =
      dot == std::string::npos ? std::string() : path_.substr(dot);
  // Digits and "-" need no quotes, so every numbered file's word is
  // quoted as the first file's is.
  if (PlainWord(path_)) {
    word_head_ = stem;
    word_tail_ = extension;
  } else {
    word_head_ = "'" + QuotedBody(stem);
    word_tail_ = QuotedBody(extension) + "'";
  }

  const File first = ReadFile(path_, ReadText(fd_.Get(), path_));
  last_ = first;
  command_.files = 1;
  // The replay file names the files before the last, their gap and the
  // duty cycle, so only the last is read; a capture without one that
  // matches (an older Zapline's, or one edited by hand) is read file by
  // file, as are files a run that ended early left beyond those it names.
  if (ReadReplayFile() && replayed_.files > 1) {
    const std::string name = CaptureFileName(path_, replayed_.files);
    const FdGuard fd(open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
      const int error = errno;
      if (error != ENOENT)
        throw TransmitError("cannot read the capture file " + name + " (" +
                            ErrnoText(error) + ")", error);
      replayed_ = Command();
    } else {
      const std::string text = ReadText(fd.Get(), name);
      if (first.values == 0)
        throw TransmitError(
            "the capture file " + path_ + " is empty, but " +
            CaptureFileName(path_, 2) + " is left from an earlier capture: "
            "remove " + CaptureFileName(path_, 2) + " and the others "
            "numbered after it to start afresh");
      last_ = ReadFile(name, text);
      if (last_.values == 0)
        throw TransmitError(
            "the capture file " + name + " is empty, though a capture's "
            "numbered files each hold presses: remove it and the others "
            "numbered after it, or start afresh");
      command_ = replayed_;
    }
  }
  // The files that continue it, up to the first that is not there.
  for (size_t number = command_.files + 1;; ++number) {
    const std::string name = CaptureFileName(path_, number);
    const FdGuard fd(open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
      const int error = errno;
      if (error == ENOENT) break;
      throw TransmitError("cannot read the capture file " + name + " (" +
                          ErrnoText(error) + ")", error);
    }
    const std::string text = ReadText(fd.Get(), name);
    if (first.values == 0)
      throw TransmitError(
          "the capture file " + path_ + " is empty, but " + name +
          " is left from an earlier capture: remove " + name + " and the "
          "others numbered after it to start afresh");
    File next = ReadFile(name, text);
    if (next.values == 0)
      throw TransmitError(
          "the capture file " + name + " is empty, though a capture's "
          "numbered files each hold presses: remove it and the others "
          "numbered after it, or start afresh");
    command_.gap = std::max(command_.gap, last_.last_space);
    command_.files = number;
    last_ = std::move(next);
  }
}

bool CaptureTransmitter::ReadReplayFile() {
  const std::string name = ReplayFileName(path_);
  const FdGuard replay(open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (replay.Get() < 0) return false;
  const std::string text = ReadText(replay.Get(), name);
  // Its last line, the command; the path in the comments above it could
  // hold anything.
  size_t line_end = text.size();
  while (line_end > 0 && text[line_end - 1] == '\n') --line_end;
  const void* newline = memrchr(text.data(), '\n', line_end);
  const size_t line_at =
      newline ? static_cast<size_t>(static_cast<const char*>(newline) -
                                    text.data()) + 1
              : 0;
  const std::string_view line(text.data() + line_at, line_end - line_at);
  // The duty cycle an earlier run recorded lives in its command line,
  // before the files.
  const size_t duty_at = line.substr(0, line.find(" --send ")).find(" -D ");
  if (duty_at != std::string::npos)
    command_.duty_cycle = static_cast<uint32_t>(
        std::strtoul(text.c_str() + line_at + duty_at + 4, nullptr, 10));

  // The command as this Zapline writes it, for some number of files,
  // matched in place: the command of a large capture is long.
  Command named;
  const std::string start = std::string("ir-ctl -d ") + kReplayDevice;
  const std::string first_word = " --send " + ShellWord(path_);
  const std::string head = " --send " + word_head_;
  if (line.substr(0, start.size()) != start) return false;
  size_t at = start.size();
  const auto takes = [&](const std::string& word) {
    if (line.substr(at, word.size()) != word) return false;
    at += word.size();
    return true;
  };
  if (takes(" -D ") &&
      (!ReadNumber(line, &at, &named.duty_cycle) || named.duty_cycle == 0))
    return false;
  const bool gap = takes(" -g ");
  if (gap && !ReadNumber(line, &at, &named.gap)) return false;
  if (!takes(first_word)) return false;
  named.files = 1;
  while (at < line.size()) {
    uint32_t number = 0;
    if (!takes(head) || !ReadNumber(line, &at, &number) ||
        number != named.files + 1 || !takes(word_tail_))
      return false;
    ++named.files;
  }
  if (gap != (named.files > 1)) return false;
  const std::string header = ReplayHeader();
  if (line_at != header.size() || text.size() != line_end + 1 ||
      text.compare(0, header.size(), header) != 0)
    return false;
  replayed_ = named;
  replay_size_ = text.size();
  return true;
}

// Closing the first file releases the lock.
CaptureTransmitter::~CaptureTransmitter() = default;

std::string CaptureTransmitter::ReadText(int fd,
                                         const std::string& path) const {
  std::string text;
  char buffer[8192];
  off_t at = 0;
  while (true) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw TransmitError("cannot read the capture file " + path + " (" +
                          ErrnoText(errno) + ")", errno);
    }
    if (got == 0) return text;
    text.append(buffer, static_cast<size_t>(got));
    at += got;
  }
}

CaptureTransmitter::File CaptureTransmitter::ReadFile(
    const std::string& path, const std::string& text) const {
  File file;
  file.path = path;
  if (text.find("\r\n") != std::string::npos) file.newline = "\r\n";
  file.open_line = !text.empty() && text.back() != '\n';
  const LineScan scan = ScanLines(text);
  if (!scan.holds_value) return file;
  const std::string foreign =
      "the capture file " + path + " is not one Zapline wrote (";
  const std::string advice = "): name a new file, or remove this one";
  if (scan.foreign_line != 0)
    throw TransmitError(
        path + ":" + std::to_string(scan.foreign_line) + ": \"" +
        scan.foreign_text +
        "\" is not a line ir-ctl --send reads (\"carrier N\", \"pulse N\", "
        "\"space N\", \"timeout N\" or a # comment), so this is not a "
        "capture file Zapline wrote: name a new file, or remove this one");
  if (!scan.names_carrier)
    throw TransmitError(foreign + "it names no carrier, \"carrier N\"" +
                        advice);
  IrSignal signal;
  try {
    signal = ParseRawTiming(text, &file.ends_on_pulse);
  } catch (const DefinitionError& error) {
    throw TransmitError(foreign + error.what() + advice);
  }
  file.carrier = signal.carrier_hz;
  file.values = signal.durations.size();
  for (uint32_t value : signal.durations) file.micros += value;
  file.last_space = signal.durations.back();
  // What ir-ctl sends of it: all but the last space, in one write.
  const size_t values = file.values - 1;
  const uint64_t micros = file.micros - file.last_space;
  if (values > kMaxValuesPerWrite || micros > kMaxWriteMicros)
    throw TransmitError(
        "the capture file " + path + " holds " + std::to_string(values) +
        " values lasting " + MillisText(micros) + " before its last space, "
        "more than ir-ctl sends from one file (" +
        std::to_string(kMaxValuesPerWrite) + " values, 500 ms): an older "
        "Zapline or someone else wrote it; remove it, or name a new file");
  return file;
}

std::string CaptureTransmitter::SendWords(size_t from, size_t to) const {
  std::string words;
  for (size_t number = from; number <= to; ++number) {
    words += " --send ";
    words += number == 1 ? ShellWord(path_)
                         : word_head_ + std::to_string(number) + word_tail_;
  }
  return words;
}

std::string CaptureTransmitter::CommandText(const Command& command) const {
  std::string text = std::string("ir-ctl -d ") + kReplayDevice;
  if (command.duty_cycle != 0)
    text += " -D " + std::to_string(command.duty_cycle);
  if (command.files > 1) text += " -g " + std::to_string(command.gap);
  return text + SendWords(1, command.files);
}

std::string CaptureTransmitter::ReplayCommand() const {
  return CommandText(command_);
}

void CaptureTransmitter::WriteAt(int fd, const std::string& path,
                                 const std::string& text, bool append) const {
  if (append && lseek(fd, 0, SEEK_END) < 0)
    throw TransmitError("cannot write to the capture file " + path + " (" +
                        ErrnoText(errno) + ")", errno);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      throw TransmitError("cannot write to the capture file " + path + " (" +
                          ErrnoText(errno) + ")", errno);
    }
    done += static_cast<size_t>(wrote);
  }
}

std::string CaptureTransmitter::ReplayHeader() const {
  // A line break in the path must not end the comment it is named in.
  std::string named = path_;
  for (char& c : named)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return "#!/bin/sh\n"
         "# Replays on real hardware every press Zapline captured into\n"
         "# " + named + ", with the one ir-ctl command line below;\n"
         "# put your transmitter's device after -d.\n";
}

void CaptureTransmitter::UpdateReplayFile() {
  if (command_ == replayed_) return;
  const std::string name = ReplayFileName(path_);
  // Files added, and nothing else changed: their words go on the end of
  // the command line, so a press costs the same however many files the
  // command names.
  const bool same_start =
      replayed_.files != 0 && command_.files > replayed_.files &&
      command_.duty_cycle == replayed_.duty_cycle && replayed_.files > 1 &&
      command_.gap == replayed_.gap;
  if (same_start) {
    const FdGuard fd(open(name.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.Get() >= 0) {
      const std::string words =
          SendWords(replayed_.files + 1, command_.files) + "\n";
      if (lseek(fd.Get(), static_cast<off_t>(replay_size_ - 1), SEEK_SET) < 0)
        throw TransmitError("cannot write the replay command " + name + " (" +
                            ErrnoText(errno) + ")", errno);
      WriteAt(fd.Get(), name, words, false);
      replay_size_ += words.size() - 1;
      replayed_ = command_;
      return;
    }
  }
  const std::string fresh = name + ".new";
  const std::string text = ReplayHeader() + CommandText(command_) + "\n";
  {
    const FdGuard fd(
        open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0777));
    if (fd.Get() < 0) {
      const int error = errno;
      throw TransmitError("cannot write the replay command " + fresh + " (" +
                          ErrnoText(error) + ")", error);
    }
    try {
      WriteAt(fd.Get(), fresh, text, false);
    } catch (...) {
      unlink(fresh.c_str());
      throw;
    }
  }
  // Renamed into place, so a reader sees the old command or the new one.
  if (rename(fresh.c_str(), name.c_str()) != 0) {
    const int error = errno;
    unlink(fresh.c_str());
    throw TransmitError("cannot write the replay command " + name + " (" +
                        ErrnoText(error) + ")", error);
  }
  replayed_ = command_;
  replay_size_ = text.size();
}

void CaptureTransmitter::Send(const IrSignal& signal) {
  try {
    CheckSignal(signal, "the press");
  } catch (const DefinitionError& error) {
    throw TransmitError(std::string(error.what()) + ": nothing of it was "
                        "captured into " + path_, EINVAL);
  }
  std::vector<LircWrite> pieces;
  try {
    pieces = CutIntoWrites(signal.durations);
  } catch (const TransmitError& error) {
    throw TransmitError("this press is not captured into " + path_ +
                        ", since ir-ctl could not replay it either: " +
                        error.what(), error.OsError());
  }
  if (signal.duty_cycle_percent != 0 && command_.duty_cycle != 0 &&
      signal.duty_cycle_percent != command_.duty_cycle)
    throw TransmitError(
        "the capture " + path_ + " holds presses at a duty cycle of " +
        std::to_string(command_.duty_cycle) + " %, and this one is at " +
        std::to_string(signal.duty_cycle_percent) +
        " %; one ir-ctl command line sets one duty cycle: capture it into "
        "another file", EINVAL);

  // What the last file and those after it will hold, and what is written
  // to each: all worked out before anything is written.
  std::vector<File> files = {last_};
  std::vector<std::string> added(1);
  for (const LircWrite& piece : pieces) {
    uint64_t piece_micros = 0;
    for (uint32_t value : piece.values) piece_micros += value;
    const File& last = files.back();
    // A silence a receiver times out in ends the file: rc-loopback takes
    // a whole write in at once, and would hear the presses on either side
    // of it as one held button.
    const bool fits =
        last.values == 0 ||
        (last.carrier == signal.carrier_hz &&
         last.last_space < kReceiverTimeoutMicros &&
         last.values + piece.values.size() <= kMaxPackedValues &&
         last.micros + piece_micros <= kMaxWriteMicros);
    if (!fits) {
      File next;
      next.path = CaptureFileName(path_, command_.files + files.size());
      next.newline = last.newline;
      files.push_back(next);
      added.emplace_back();
    }
    File& file = files.back();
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
  if (!added[0].empty()) {
    if (command_.files == 1) {
      WriteAt(fd_.Get(), path_, added[0], true);
    } else {
      const FdGuard fd(open(last_.path.c_str(),
                            O_WRONLY | O_APPEND | O_CLOEXEC));
      if (fd.Get() < 0) {
        const int error = errno;
        throw TransmitError("cannot write to the capture file " +
                            last_.path + " (" + ErrnoText(error) + ")", error);
      }
      WriteAt(fd.Get(), last_.path, added[0], false);
    }
  }
  last_ = files[0];
  for (size_t i = 1; i < files.size(); ++i) {
    const FdGuard fd(open(files[i].path.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Get() < 0) {
      const int error = errno;
      throw TransmitError(
          error == EEXIST
              ? "the capture file " + files[i].path + " is there already, "
                "but " + last_.path + " was the last one of the capture " +
                path_ + ": remove it, or name a new capture"
              : "cannot write to the capture file " + files[i].path + " (" +
                    ErrnoText(error) + ")",
          error);
    }
    WriteAt(fd.Get(), files[i].path, added[i], false);
    command_.gap = std::max(command_.gap, last_.last_space);
    ++command_.files;
    last_ = std::move(files[i]);
  }
  command_.duty_cycle = duty_cycle;
  ends_on_own_space_ = true;
  // Brought up to date only when it changes: a new file, gap or duty
  // cycle.
  UpdateReplayFile();
}

void CaptureTransmitter::KeepQuiet(uint32_t micros) {
  File& file = last_;
  if (!ends_on_own_space_ || file.last_space >= micros) return;
  const std::string line =
      "space " + std::to_string(file.last_space) + file.newline;
  const std::string longer = "space " + std::to_string(micros) + file.newline;
  const bool first = command_.files == 1;
  const FdGuard other(first ? -1
                            : open(file.path.c_str(), O_RDWR | O_CLOEXEC));
  const int fd = first ? fd_.Get() : other.Get();
  struct stat status;
  std::string tail(line.size(), '\0');
  if (fd < 0 || fstat(fd, &status) != 0)
    throw TransmitError("cannot write to the capture file " + file.path +
                        " (" + ErrnoText(errno) + ")", errno);
  const off_t at = status.st_size - static_cast<off_t>(line.size());
  if (at < 0 || pread(fd, tail.data(), tail.size(), at) !=
                    static_cast<ssize_t>(tail.size()) ||
      tail != line)
    throw TransmitError("the capture file " + file.path + " was changed "
                        "while this run wrote to it: name a new file", EIO);
  if (ftruncate(fd, at) != 0)
    throw TransmitError("cannot write to the capture file " + file.path +
                        " (" + ErrnoText(errno) + ")", errno);
  WriteAt(fd, file.path, longer, true);
  file.micros += micros - file.last_space;
  // The longer silence is the gap before the file that the next press
  // begins (a receiver's timeout is past), as Send takes it up.
  file.last_space = micros;
}

}  // namespace zapline::ir::transmitters
