/*
 * Names the files of a capture and does the file work on them. A CaptureFolder holds one
 * descriptor of the folder from its construction on, and Open and Replace reach files through it
 * by base name alone, so both keep to the same folder even if its path comes to mean another. The
 * constructor also notes whether the folder is shared and who owns it, which Open needs to judge a
 * file's owner. ReadAtMost and WriteAll then work on plain descriptors, and system errors surface
 * as TransmitError.
 */
#include "ir/transmitters/capture_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ir/ir_signal.h"

namespace zapline::ir::transmitters {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Where the extension of the file name in `path` begins (npos: none; a
// leading dot, as in ".capture", is part of the name).
size_t ExtensionAt(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // In "/tmp/a.d/cap" the last dot is at 6 but the name starts at 9, so that dot belongs to the
  // folder and there is no extension.
  return dot == std::string::npos || dot <= name ? std::string::npos : dot;
}

// The name of `path` within its folder.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A user as a message names one: "nobody (uid 65534)".
std::string UserText(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  const std::string number = "uid " + std::to_string(uid);
  // A failed lookup, or a buffer too small for the entry, leaves just the number. The entry's
  // strings point into buffer, so the name is copied before returning.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr)
    return number;
  return std::string(found->pw_name) + " (" + number + ")";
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

// Without an extension, substr up to npos keeps the whole path. The ReplayScript constructor takes
// the length of "-replay.sh" off this name to find the stem, so the two must change together.
std::string ReplayFileName(const std::string& path) {
  return path.substr(0, ExtensionAt(path)) + "-replay.sh";
}

std::string CapturePath(const std::string& name) {
  if (name.compare(0, 2, "~/") != 0) return name;
  std::string home;
  // An empty or relative HOME is passed over for the password database, whose folder must be
  // absolute as well.
  if (const char* variable = std::getenv("HOME");
      variable != nullptr && variable[0] == '/') {
    home = variable;
  } else {
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) ==
            0 &&
        found != nullptr && found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  if (home.empty())
    throw TransmitError("the capture " + name +
                            " begins with ~/, your home "
                            "folder, but this user has none (HOME is not set, "
                            "and the password database names none): give the "
                            "capture's full path",
                        ENOENT);
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // The slash after "~" stays in name.substr(1), so home must not end in one: "/home/me/" gives
  // "/home/me/cap.txt", and a home of "/" gives "/cap.txt" rather than "//cap.txt".
  return (home == "/" ? "" : home) + name.substr(1);
}

// folder_ must stay declared before fd_, whose initializer uses it. O_PATH is enough for openat
// and fstat, and asks for no right to read the folder.
CaptureFolder::CaptureFolder(const std::string& path)
    : folder_(FolderOf(path)),
      fd_(open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  const std::string name = BaseName(path);
  if (name.empty() || name == "." || name == "..")
    throw TransmitError(
        "cannot open the capture file " + path + " (" + ErrnoText(EISDIR) + ")",
        EISDIR);
  if (fd_.Get() < 0) {
    const int error = errno;
    std::string advice;
    if (error == ENOENT) advice = ": create its folder first";
    if (error == EACCES) advice = ": choose a file you may write";
    throw TransmitError("cannot open the capture file " + path + " (" +
                            ErrnoText(error) + ")" + advice,
                        error);
  }
  struct stat status;
  if (fstat(fd_.Get(), &status) != 0)
    throw TransmitError(
        "cannot open the capture file " + path + " (" + ErrnoText(errno) + ")",
        errno);
  // Both bits are needed: mode 01777 sets shared_, 0755 does not.
  shared_ = (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH);
  owner_ = status.st_uid;
}

int CaptureFolder::Open(const std::string& path, CaptureOpen how,
                        const std::string& what) const {
  const std::string name = BaseName(path);
  const int access = how == CaptureOpen::kRead ? O_RDONLY
                     : how == CaptureOpen::kCreateNew
                         ? O_RDWR | O_CREAT | O_EXCL
                         : O_RDWR;
  // O_NOFOLLOW makes a link as the last part fail with ELOOP, and O_NONBLOCK keeps the open of a
  // FIFO from waiting for its other end.
  const int flags = access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int opened = openat(fd_.Get(), name.c_str(), flags, 0666);
  // A missing file is made exclusively, so that what is opened is either
  // the file that was there, checked below, or a new one. (O_CREAT alone
  // on a link is refused with EACCES by some kernels, not ELOOP.)
  if (opened < 0 && errno == ENOENT && how == CaptureOpen::kCreate) {
    opened = openat(fd_.Get(), name.c_str(), flags | O_CREAT | O_EXCL, 0666);
    // Made by someone else just now: what is there is checked below.
    if (opened < 0 && errno == EEXIST)
      opened = openat(fd_.Get(), name.c_str(), flags, 0666);
  }
  FdGuard fd(opened);
  const std::string named = what + " " + path;
  const std::string not_plain =
      named + " is not a plain file: " +
      (how == CaptureOpen::kCreate ? "name a file to append to"
                                   : "remove it, or name another capture");
  if (fd.Get() < 0) {
    const int error = errno;
    // These are answers the caller asked for, not failures. With kCreate, a file that vanishes
    // between the tries above still ends in a throw.
    if ((error == ENOENT &&
         (how == CaptureOpen::kRead || how == CaptureOpen::kWrite)) ||
        (error == EEXIST && how == CaptureOpen::kCreateNew))
      return -1;
    if (error == ELOOP)
      throw TransmitError(
          named +
              " is a symbolic link: a capture follows none, since "
              "someone else could have put it there; name the file itself",
          error);
    // A FIFO that no one reads, opened to write without waiting.
    if (error == ENXIO) throw TransmitError(not_plain, error);
    const char* verb = how == CaptureOpen::kRead     ? "cannot read "
                       : how == CaptureOpen::kCreate ? "cannot open "
                                                     : "cannot write to ";
    std::string advice;
    if (how == CaptureOpen::kCreate && error == EACCES)
      advice = ": choose a file you may write";
    throw TransmitError(verb + named + " (" + ErrnoText(error) + ")" + advice,
                        error);
  }
  struct stat status;
  // The checks ask the descriptor, not the name, so they hold for the very file that is returned
  // even if the name is changed meanwhile.
  if (fstat(fd.Get(), &status) != 0)
    throw TransmitError("cannot read " + named + " (" + ErrnoText(errno) + ")",
                        errno);
  if (!S_ISREG(status.st_mode)) throw TransmitError(not_plain, EINVAL);
  if (shared_ && status.st_uid != geteuid() && status.st_uid != owner_)
    throw TransmitError(
        named + " belongs to " + UserText(status.st_uid) +
            ", another user, in " + folder_ +
            ", a folder anyone may write to: it may have been put there to "
            "catch what Zapline writes; remove it, or keep the capture in a "
            "folder of your own (~/zapline-capture.txt)",
        EPERM);
  // Until here the guard closes the file on a throw; now the caller owns it.
  return fd.Release();
}

// Since the rename swaps the folder's entry, the old file is never opened and its own mode does
// not matter. ReplayScript::Update relies on that when it may not write to the script. The umask
// still applies to mode.
void CaptureFolder::Replace(const std::string& path, const std::string& text,
                            mode_t mode, const std::string& what) const {
  const std::string name = BaseName(path);
  std::string fresh;
  int made = -1;
  for (int attempt = 0; attempt < 16 && made < 0; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != sizeof random)
      throw TransmitError(
          "cannot write " + what + " " + path + " (" + ErrnoText(errno) + ")",
          errno);
    fresh = name + ".new-";
    // Each byte becomes two hex digits, 0xa7 giving "a7", so the name gains 12 characters.
    for (unsigned char byte : random) {
      fresh += "0123456789abcdef"[byte >> 4];
      fresh += "0123456789abcdef"[byte & 15];
    }
    made = openat(fd_.Get(), fresh.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Only a name already taken is worth another try; errno is left for the throw below.
    if (made < 0 && errno != EEXIST) break;
  }
  const FdGuard fd(made);
  if (fd.Get() < 0)
    throw TransmitError(
        "cannot write " + what + " " + path + " (" + ErrnoText(errno) + ")",
        errno);
  try {
    WriteAll(fd.Get(), what + " " + path, text, 0);
  } catch (...) {
    unlinkat(fd_.Get(), fresh.c_str(), 0);
    throw;
  }
  if (renameat(fd_.Get(), fresh.c_str(), fd_.Get(), name.c_str()) != 0) {
    // Saved first, as unlinkat may overwrite errno.
    const int error = errno;
    unlinkat(fd_.Get(), fresh.c_str(), 0);
    throw TransmitError(
        "cannot write " + what + " " + path + " (" + ErrnoText(error) + ")",
        error);
  }
}

// pread keeps its own offset, so the descriptor's position neither matters nor moves. A file of
// exactly `limit` bytes takes one more read to see its end and returns true. On false, text holds
// more than `limit` bytes, by at most one buffer.
bool ReadAtMost(int fd, const std::string& named, size_t limit,
                std::string* text) {
  text->clear();
  char buffer[8192];
  off_t at = 0;
  while (text->size() <= limit) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw TransmitError(
          "cannot read " + named + " (" + ErrnoText(errno) + ")", errno);
    }
    if (got == 0) return true;
    text->append(buffer, static_cast<size_t>(got));
    at += got;
  }
  return false;
}

// Overwrites from `at` and never truncates, so old bytes beyond the new text stay.
// ReplayScript::Update passes its size less one to replace the final line end. The loop carries on
// after a short write, but after an error what was already written remains; Replace removes its
// new file then.
void WriteAll(int fd, const std::string& named, const std::string& text,
              off_t at) {
  if (lseek(fd, at == kAtEnd ? 0 : at, at == kAtEnd ? SEEK_END : SEEK_SET) < 0)
    throw TransmitError(
        "cannot write to " + named + " (" + ErrnoText(errno) + ")", errno);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      throw TransmitError(
          "cannot write to " + named + " (" + ErrnoText(errno) + ")", errno);
    }
    done += static_cast<size_t>(wrote);
  }
}

}  // namespace zapline::ir::transmitters
