/*
 * Implements the file helpers and the TempDir constructor on POSIX calls. Failures go through
 * Fail, which turns errno into text, so it has to run before any cleanup call that could change
 * errno. MakeFolders builds on MakeFolder, and RemoveTree calls itself for what a folder holds.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "testing/temp_dir.h"

namespace zapline {

namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

char PathSeparator() { return '/'; }

bool MakeFolder(const std::string& path, std::string* error) {
  if (mkdir(path.c_str(), 0777) != 0) return Fail(error, "mkdir");
  return true;
}

bool MakeFolders(const std::string& path, std::string* error) {
  // Starting at 1 steps over a leading slash: "/a/b" gives the prefixes "/a" and then, when no
  // slash is left, the whole "/a/b".
  for (std::string::size_type at = path.find('/', 1);;
       at = path.find('/', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (!prefix.empty() && !IsFolder(prefix) && !MakeFolder(prefix, error))
      return false;
    if (at == std::string::npos) return true;
  }
}

bool WriteFileBytes(const std::string& path, const std::string& bytes,
                    std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                      0666);
  if (fd < 0) return Fail(error, "open");
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so the loop goes on from what is done; an
    // interrupted call is simply repeated.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(error, "write");
      close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) return Fail(error, "close");
  return true;
}

bool ReadFileBytes(const std::string& path, std::string* bytes,
                   std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "open");
  bytes->clear();
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(error, "read");
      close(fd);
      return false;
    }
    // Zero bytes means the end of the file, not an error.
    if (n == 0) break;
    bytes->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool RemoveTree(const std::string& path, std::string* error) {
  struct stat info;
  // lstat does not follow links, so a link to a folder is unlinked below and its target keeps its
  // contents.
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    return Fail(error, "lstat " + path);
  }
  if (!S_ISDIR(info.st_mode)) {
    if (unlink(path.c_str()) != 0) return Fail(error, "unlink " + path);
    return true;
  }
  DIR* folder = opendir(path.c_str());
  if (!folder) return Fail(error, "opendir " + path);
  // Names are collected and the folder closed before anything is deleted, so deletions cannot
  // disturb the listing and no descriptor stays open while descending.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 &&
        std::strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  }
  closedir(folder);
  bool ok = true;
  // The call stands before "&& ok" so that the other entries are still removed after one fails.
  for (const std::string& name : names)
    ok = RemoveTree(JoinPath(path, name), error) && ok;
  if (rmdir(path.c_str()) != 0) return Fail(error, "rmdir " + path);
  return ok;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = JoinPath(base && *base ? base : "/tmp",
                                 "zapline-test-XXXXXX");
  // mkdtemp writes the chosen name over the X's, so it needs a writable, NUL-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    std::fprintf(stderr, "mkdtemp %s: %s\n", pattern.c_str(),
                 std::strerror(errno));
    std::abort();
  }
  path_ = name.data();
}

}  // namespace zapline
