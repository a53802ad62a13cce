#include "ir/databases/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "ir/databases/database.h"
#include "text/escape.h"

namespace zapline::ir::databases {

using text::Shown;

namespace {

// ReadOnce's error for a file that is not a plain one; no errno has it.
constexpr int kNotAPlainFile = -1;

class SystemReader final : public Files::Reader {
 public:
  explicit SystemReader(int fd) : fd_(fd) {}
  ~SystemReader() override { close(fd_); }

  int Stat(Files::Version* version) override {
    struct stat status;
    if (fstat(fd_, &status) != 0) return errno;
    version->regular = S_ISREG(status.st_mode);
    version->device = static_cast<uint64_t>(status.st_dev);
    version->inode = static_cast<uint64_t>(status.st_ino);
    version->size = static_cast<uint64_t>(status.st_size);
    version->modified_ns =
        int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
    version->changed_ns =
        int64_t{status.st_ctim.tv_sec} * 1000000000 + status.st_ctim.tv_nsec;
    return 0;
  }

  ssize_t Read(char* into, size_t size, int* error) override {
    for (;;) {
      const ssize_t got = read(fd_, into, size);
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      *error = errno;
      return -1;
    }
  }

 private:
  int fd_;
};

class SystemFiles final : public Files {
 public:
  std::unique_ptr<Reader> Open(const std::string& path, int* error) override {
    // Not blocking, so that a FIFO in the file's place is refused at once
    // rather than waited on for a writer that may never come.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      *error = errno;
      return nullptr;
    }
    return std::make_unique<SystemReader>(fd);
  }

  void Pause(int milliseconds) override {
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  }
};

// One reading of the whole file: true when the file stayed as it was
// from before the first byte to after the last.
bool ReadOnce(Files::Reader& reader, std::string* text, int* error) {
  Files::Version before, after;
  if ((*error = reader.Stat(&before)) != 0) return false;
  // A FIFO, a device or a folder could block the run or fill its memory,
  // and is no database a user saves.
  if (!before.regular) {
    *error = kNotAPlainFile;
    return false;
  }
  // Straight into a string of the file's size, so that a large database
  // costs its size in memory once, not again for growing.
  text->resize(static_cast<size_t>(before.size));
  size_t size = 0;
  char more[65536];
  for (;;) {
    // Once the string is full, into a buffer: a file that has not grown
    // is not copied again.
    const bool full = size == text->size();
    const ssize_t got = full ? reader.Read(more, sizeof more, error)
                             : reader.Read(&(*text)[size], text->size() - size,
                                           error);
    if (got < 0) return false;
    if (got == 0) break;
    if (full) text->append(more, static_cast<size_t>(got));
    size += static_cast<size_t>(got);
  }
  text->resize(size);
  if ((*error = reader.Stat(&after)) != 0) return false;
  return before == after && size == after.size;
}

}  // namespace

bool Files::Version::operator==(const Version& other) const {
  return regular == other.regular && device == other.device &&
         inode == other.inode && size == other.size &&
         modified_ns == other.modified_ns && changed_ns == other.changed_ns;
}

Files& Files::System() {
  static SystemFiles files;
  return files;
}

std::string ReadWholeFile(const std::string& path, const std::string& what,
                          Files& files) {
  auto fail = [&](int error) {
    return DatabaseError("cannot read the " + what + " " + Shown(path) + ": " +
                         std::strerror(error));
  };
  std::string text;
  int pause_ms = 10;
  for (int attempt = 1;; ++attempt) {
    int error = 0;
    // Opened anew each time: a file saved by renaming a new one over it
    // is then read whole in its new version.
    std::unique_ptr<Files::Reader> reader = files.Open(path, &error);
    if (!reader) throw fail(error);
    if (ReadOnce(*reader, &text, &error)) return text;
    if (error == kNotAPlainFile)
      throw DatabaseError("the " + what + " " + Shown(path) +
                          " is not a plain file (a FIFO, a device or a "
                          "folder): name the file itself");
    if (error != 0) throw fail(error);
    if (attempt == kReadAttempts) break;
    files.Pause(pause_ms);
    pause_ms *= 2;
  }
  throw DatabaseError("the " + what + " " + Shown(path) +
                      " changed while it was read, each of " +
                      std::to_string(kReadAttempts) +
                      " times: run again once whatever writes it is done");
}

}  // namespace zapline::ir::databases
