#ifndef ZAPLINE_IR_TRANSMITTERS_CAPTURE_FOLDER_H_
#define ZAPLINE_IR_TRANSMITTERS_CAPTURE_FOLDER_H_

// The folder a capture lives in: the names of its files, and opening,
// reading and replacing them so that a file someone else put in their
// place cannot turn the capture against its user. The folder may be one
// that other users may write to (/tmp), where any of the names could have
// been made before the run: a link to another file, a FIFO, or a file its
// maker can rewrite later. So no file of a capture is opened through a
// symbolic link, only plain files are used, and in a sticky folder that
// anyone may write to a file another user owns is refused, as the
// kernel's fs.protected_symlinks and fs.protected_regular do where they
// are on.

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "ir/transmitters/posix_io.h"

namespace zapline::ir::transmitters {

// The files of a capture named `path`: number 1 is `path` itself, number
// N > 1 has "-N" before the extension ("/tmp/cap.txt" -> "/tmp/cap-2.txt").
std::string CaptureFileName(const std::string& path, size_t number);
// Beside them, the replay command: "/tmp/cap.txt" -> "/tmp/cap-replay.sh".
std::string ReplayFileName(const std::string& path);

// The path a capture's name stands for: "~/" at its start is the user's
// home folder ($HOME, else the user's entry in the password database), as
// a shell reads it, so that settings can put the capture in a place of the
// user's own. Any other name is the path as it is. Throws TransmitError.
std::string CapturePath(const std::string& name);

// How a file of the capture is opened.
enum class CaptureOpen {
  kRead,       // to read
  kWrite,      // to read and write a file that is there
  kCreate,     // to read and write, made when it is missing
  kCreateNew,  // to read and write a file that must not be there yet
};

class CaptureFolder {
 public:
  // Opens the folder that holds `path`. Throws TransmitError.
  explicit CaptureFolder(const std::string& path);

  // Opens `path`, a file in this folder: never through a symbolic link,
  // never anything but a plain file (a FIFO is refused without waiting
  // for a writer), and in a folder anyone may write to, never a file that
  // belongs to another user than this one or the folder's owner. `what`
  // names the file in messages ("the capture file"). Returns -1, with
  // errno set, for a missing file opened with kRead or kWrite and for one
  // that is there already opened with kCreateNew. Throws TransmitError.
  int Open(const std::string& path, CaptureOpen how,
           const std::string& what) const;

  // Makes `text` the whole of `path`, a file in this folder, so that a
  // reader sees the old file or the new one: it is written to a file made
  // exclusively under a fresh name beside it, then renamed into place.
  // Throws TransmitError.
  void Replace(const std::string& path, const std::string& text, mode_t mode,
               const std::string& what) const;

 private:
  std::string folder_;
  FdGuard fd_;
  // A sticky folder anyone may write to, and its owner.
  bool shared_ = false;
  uid_t owner_ = 0;
};

// Reads all of `fd` from its start, up to `limit` bytes; false when it
// holds more. `named` names the file in messages ("the capture file
// /tmp/cap.txt"). Throws TransmitError.
bool ReadAtMost(int fd, const std::string& named, size_t limit,
                std::string* text);

// Writes `text` to `fd` at `at` (kAtEnd: at its end). Throws
// TransmitError.
inline constexpr off_t kAtEnd = -1;
void WriteAll(int fd, const std::string& named, const std::string& text,
              off_t at);

}  // namespace zapline::ir::transmitters

#endif  // ZAPLINE_IR_TRANSMITTERS_CAPTURE_FOLDER_H_
