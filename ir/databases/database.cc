#include "ir/databases/database.h"

#include <fcntl.h>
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
  for (;;) {
    if (size == text.size()) text.resize(size + 65536);
    const ssize_t got = read(fd, &text[size], text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      throw fail(error);
    }
    if (got == 0) break;
    size += static_cast<size_t>(got);
  }
  text.resize(size);
  close(fd);
  return text;
}

}  // namespace zapline::ir::databases
