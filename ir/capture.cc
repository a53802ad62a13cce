/*
 * Appends signals to a text file of pulse and space lines under a single carrier line. The
 * constructor opens the file and refuses one with a foreign beginning; Send then takes the lock,
 * reads the carrier again, refuses a signal at another one and appends. FileCarrier serves both,
 * and its -1 for an empty file is what makes Send write the carrier line.
 */
#include "ir/capture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zapline::ir {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Holds the file's lock for one append.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {
    // A signal that interrupts the wait only starts it again.
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() { flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

}  // namespace

// Even positions are pulses: 9000, 4500 at 38000 Hz gives "carrier 38000", "pulse 9000", "space
// 4500", a line each.
std::string CaptureText(const IrSignal& signal, bool with_carrier) {
  std::string text;
  if (with_carrier)
    text += "carrier " + std::to_string(signal.carrier_hz) + "\n";
  for (size_t i = 0; i < signal.durations.size(); ++i) {
    text += i % 2 == 0 ? "pulse " : "space ";
    text += std::to_string(signal.durations[i]);
    text += '\n';
  }
  return text;
}

CaptureTransmitter::CaptureTransmitter(std::string path)
    : path_(std::move(path)) {
  // O_APPEND puts each write at the current end, wherever lseek left the offset; reading is needed
  // for FileCarrier.
  fd_ = open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int error = errno;
    std::string advice;
    if (error == ENOENT) advice = ": create its folder first";
    if (error == EACCES) advice = ": choose a file you may write";
    throw TransmitError("cannot open the capture file " + path_ + " (" +
                        ErrnoText(error) + ")" + advice, error);
  }
  struct stat status;
  if (fstat(fd_, &status) == 0 && !S_ISREG(status.st_mode)) {
    // A constructor that throws gets no destructor call, so the descriptor has to be closed here.
    close(fd_);
    fd_ = -1;
    throw TransmitError("the capture file " + path_ +
                        " is not a plain file: name a file to append to");
  }
  FileLock lock(fd_);
  try {
    // Called only for its refusal, so that a wrong file shows up before the first signal; the
    // carrier itself is read again in Send.
    FileCarrier();
  } catch (...) {
    close(fd_);
    fd_ = -1;
    throw;
  }
}

CaptureTransmitter::~CaptureTransmitter() {
  if (fd_ >= 0) close(fd_);
}

// Gives -1 for an empty file and throws for a first line of any other form. The caller holds the
// lock.
long CaptureTransmitter::FileCarrier() {
  char head[64];
  ssize_t got;
  do {
    got = pread(fd_, head, sizeof head - 1, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0)
    throw TransmitError("cannot read the capture file " + path_ + " (" +
                        ErrnoText(errno) + ")", errno);
  if (got == 0) return -1;
  head[got] = '\0';
  const char* end = std::strchr(head, '\n');
  const std::string first(head, end ? static_cast<size_t>(end - head)
                                    : static_cast<size_t>(got));
  const std::string keyword = "carrier ";
  // One to seven digits and nothing after them, which keeps stol within range.
  if (first.compare(0, keyword.size(), keyword) == 0 &&
      first.size() > keyword.size() && first.size() <= keyword.size() + 7 &&
      first.find_first_not_of("0123456789", keyword.size()) ==
          std::string::npos)
    return std::stol(first.substr(keyword.size()));
  throw TransmitError("the capture file " + path_ +
                      " does not begin with \"carrier N\", so it is not one "
                      "Zapline wrote: name a new file, or remove this one");
}

void CaptureTransmitter::Send(const IrSignal& signal) {
  FileLock lock(fd_);
  // Read afresh under the lock, because another process may have written the carrier line since
  // the file was opened.
  const long carrier = FileCarrier();
  if (carrier >= 0 && static_cast<unsigned long>(carrier) != signal.carrier_hz)
    throw TransmitError(
        "the capture file " + path_ + " holds presses at carrier " +
        std::to_string(carrier) + " Hz, and this one is at " +
        std::to_string(signal.carrier_hz) +
        " Hz; ir-ctl replays one carrier per file: capture it into "
        "another file");
  std::string text = CaptureText(signal, carrier < 0);
  if (carrier >= 0) {
    // A file someone edited may lack its last line end.
    const off_t size = lseek(fd_, 0, SEEK_END);
    // Stays a line end if nothing can be read, so no line break is added then. Without the break,
    // "space 4500" and "pulse 9000" would run into one line.
    char last = '\n';
    if (size > 0 && pread(fd_, &last, 1, size - 1) == 1 && last != '\n')
      text.insert(text.begin(), '\n');
  }
  size_t done = 0;
  // write may take only part of the text, so the loop goes on from where it stopped.
  while (done < text.size()) {
    const ssize_t wrote = write(fd_, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      throw TransmitError("cannot write to the capture file " + path_ + " (" +
                          ErrnoText(errno) + ")", errno);
    }
    done += static_cast<size_t>(wrote);
  }
}

}  // namespace zapline::ir
