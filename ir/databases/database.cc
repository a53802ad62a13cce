#include "ir/databases/database.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zapline::ir::databases {

std::string ReadWholeFile(const std::string& path, const std::string& what) {
  auto fail = [&](int error) {
    return DatabaseError("cannot read the " + what + " " + path + ": " +
                         std::strerror(error));
  };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fail(errno);
  // Read straight into a string of the file's size, so that a large
  // database costs its size in memory once, not again for growing.
  struct stat status;
  std::string text;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    text.resize(static_cast<size_t>(status.st_size));
  size_t size = 0;
  char more[65536];
  for (;;) {
    // Once the string is full, into a buffer: a file that has not grown
    // is not copied again.
    const bool full = size == text.size();
    const ssize_t got = full ? read(fd, more, sizeof more)
                             : read(fd, &text[size], text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      throw fail(error);
    }
    if (got == 0) break;
    if (full) text.append(more, static_cast<size_t>(got));
    size += static_cast<size_t>(got);
  }
  text.resize(size);
  close(fd);
  return text;
}

FileText OwnedText(std::string text) {
  auto owned = std::make_shared<const std::string>(std::move(text));
  return FileText{std::string_view(*owned), owned};
}

FileText MapWholeFile(const std::string& path, const std::string& what) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size > 0) {
      const size_t size = static_cast<size_t>(status.st_size);
      void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                          fd, 0);
      close(fd);
      if (mapped != MAP_FAILED) {
        // Mapped rather than read, which halves what a large database
        // costs a run. The file must not be shortened in place while a run
        // holds it (its lost end would fault); editors that save a new
        // file and rename it over the old leave the mapped one as it was.
        std::shared_ptr<const void> owner(
            mapped, [size](const void* at) {
              munmap(const_cast<void*>(at), size);
            });
        return FileText{
            std::string_view(static_cast<const char*>(mapped), size),
            std::move(owner)};
      }
    } else {
      close(fd);
    }
  }
  return OwnedText(ReadWholeFile(path, what));
}

}  // namespace zapline::ir::databases
