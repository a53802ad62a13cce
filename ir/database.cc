/*
 * Turns a signal database file into a Database, choosing the parser by what the text holds, not by
 * the file's name. LoadDatabase reads the file whole and hands the text and path to ParseDatabase,
 * which passes the path on to the chosen parser.
 */
#include "ir/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ir/keymap.h"
#include "ir/lircd_conf.h"
#include "ir/signal_database.h"

namespace zapline::ir {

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
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Kept before close, which may overwrite errno.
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

std::unique_ptr<Database> ParseDatabase(const std::string& text,
                                        const std::string& file) {
  if (LooksLikeKeymap(text))
    return std::make_unique<Keymap>(Keymap::Parse(text, file));
  if (IsLircRemoteFile(text))
    return std::make_unique<LircdConf>(LircdConf::Parse(text, file));
  // The fallback: text that neither test above claims is parsed here, so a new format needs its
  // own test before this line.
  return std::make_unique<SignalDatabase>(SignalDatabase::Parse(text, file));
}

std::unique_ptr<Database> LoadDatabase(const std::string& path) {
  return ParseDatabase(ReadWholeFile(path, "signal database"), path);
}

}  // namespace zapline::ir
