#ifndef ZAPLINE_IR_DATABASES_FILES_H_
#define ZAPLINE_IR_DATABASES_FILES_H_

// How the database readers reach the files they read. A run reads its
// database whole into memory once, at its start, and sends from that copy,
// so that whatever happens to the file afterwards (an editor saving it in
// place, cp over it, truncate) can neither change what is sent nor kill
// the run. The readers reach files through Files, so that a test can put
// in its place a file that changes while it is being read.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zapline::ir::databases {

class Files {
 public:
  // What tells one state of a file from another, as fstat reports it.
  // A write to the file changes its size or its change time.
  struct Version {
    bool regular = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const Version& other) const;
    bool operator!=(const Version& other) const { return !(*this == other); }
  };

  // A file opened for reading.
  class Reader {
   public:
    virtual ~Reader() = default;
    // 0, or the errno of the failure.
    virtual int Stat(Version* version) = 0;
    // Up to `size` bytes at the reading position: their count, 0 at the
    // end of the file, or -1 with *error set.
    virtual ssize_t Read(char* into, size_t size, int* error) = 0;
  };

  virtual ~Files() = default;
  // The file opened, or null and *error set.
  virtual std::unique_ptr<Reader> Open(const std::string& path,
                                       int* error) = 0;
  // Waits between two attempts at reading a file that was being changed.
  virtual void Pause(int milliseconds) = 0;

  // The system's files.
  static Files& System();
};

// How many times a file that keeps changing while it is read is read
// again before ReadWholeFile gives up.
inline constexpr int kReadAttempts = 6;

// The whole text of the file at `path` as it was at one moment: a file
// that changes while it is read is read again, after a pause, so that the
// text is never part of one version and part of another. `what` names the
// file in the message of a DatabaseError ("signal database", "keymap").
std::string ReadWholeFile(const std::string& path, const std::string& what,
                          Files& files = Files::System());

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_FILES_H_
