/*
 * Reads a whole file into a string, in blocks of up to 64 KiB until read returns 0, and throws
 * DatabaseError with the system's reason if opening or reading fails.
 */
#include "ir/databases/database.h"

#include <fcntl.h>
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
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A signal came before any bytes were read, so the read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      throw fail(error);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

}  // namespace zapline::ir::databases
