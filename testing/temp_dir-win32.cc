/*
 * Implements the file helpers and the TempDir constructor on the Win32 API. Narrow paths come in,
 * and LongPath turns them into full, prefixed wide paths just before each file call. Failures go
 * through Fail, which reads GetLastError, so it has to run before a handle is closed. RemoveTree
 * converts the names it finds back to narrow text, because it calls itself with narrow paths.
 */
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/com.h"
#include "testing/temp_dir.h"

namespace zapline {

namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": error " + std::to_string(GetLastError());
  return false;
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The first call only measures. As the length is passed explicitly, the count includes no
  // terminator.
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                      &wide[0], size);
  return wide;
}

// The A functions stop at MAX_PATH; the W functions take any length once
// the path is full and carries the \\?\ prefix.
std::wstring LongPath(const std::string& path) {
  const std::wstring wide = Widen(path);
  // With no buffer the result counts the terminator; the second call's result does not. For "C:\a"
  // that is 5 and then 4, and the resize drops the extra character.
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // A path that cannot be resolved goes on without the prefix.
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  full.resize(length);
  // This test comes first because a prefixed path also begins with two backslashes and would pass
  // for a share. Otherwise "C:\a" becomes "\\?\C:\a", and "\\srv\share" becomes
  // "\\?\UNC\srv\share".
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

DWORD Attributes(const std::string& path) {
  return GetFileAttributesW(LongPath(path).c_str());
}

bool IsFolder(const std::string& path) {
  // The invalid value has all bits set, the directory bit included, so it must be ruled out first.
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

char PathSeparator() { return '\\'; }

bool MakeFolder(const std::string& path, std::string* error) {
  if (!CreateDirectoryW(LongPath(path).c_str(), nullptr))
    return Fail(error, "CreateDirectory " + path);
  return true;
}

bool MakeFolders(const std::string& path, std::string* error) {
  // Past a drive ("C:\") or a share ("\\server\share\"), which cannot be made.
  std::string::size_type at = path.find_first_of("\\/", 0);
  // Searching from 3 skips the separator after the drive: for "C:\a\b" the first prefix is "C:\a".
  if (path.size() > 1 && path[1] == ':') at = path.find_first_of("\\/", 3);
  if (path.compare(0, 2, "\\\\") == 0) {
    // The three searches pass the end of the server, the end of the share and stop after the first
    // folder, so "\\srv\share\a\b" starts with "\\srv\share\a".
    at = path.find_first_of("\\/", 2);
    if (at != std::string::npos) at = path.find_first_of("\\/", at + 1);
    if (at != std::string::npos) at = path.find_first_of("\\/", at + 1);
  }
  for (;; at = path.find_first_of("\\/", at + 1)) {
    const std::string prefix = path.substr(0, at);
    // A path with a single leading separator gives an empty first prefix, which is skipped.
    if (!prefix.empty() && !IsFolder(prefix) && !MakeFolder(prefix, error))
      return false;
    if (at == std::string::npos) return true;
  }
}

bool WriteFileBytes(const std::string& path, const std::string& bytes,
                    std::string* error) {
  // Share mode 0 keeps others from opening the file while it is written.
  const HANDLE file =
      CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(error, "CreateFile " + path);
  size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile takes a 32-bit count, so one call is offered at most 1 GiB; 2.5 GiB goes out as 1,
    // 1 and 0.5.
    const DWORD chunk = static_cast<DWORD>(
        bytes.size() - done > (1u << 30) ? (1u << 30) : bytes.size() - done);
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
      Fail(error, "WriteFile " + path);
      CloseHandle(file);
      return false;
    }
    done += written;
  }
  if (!CloseHandle(file)) return Fail(error, "CloseHandle " + path);
  return true;
}

bool ReadFileBytes(const std::string& path, std::string* bytes,
                   std::string* error) {
  // Sharing for writing lets the file be read while another handle still has it open for that.
  const HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(error, "CreateFile " + path);
  bytes->clear();
  std::vector<char> chunk(65536);
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read,
                    nullptr)) {
      Fail(error, "ReadFile " + path);
      CloseHandle(file);
      return false;
    }
    // A successful read of zero bytes marks the end of the file.
    if (read == 0) break;
    bytes->append(chunk.data(), read);
  }
  CloseHandle(file);
  return true;
}

bool RemoveTree(const std::string& path, std::string* error) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    // Either the last part of the path or a folder above it is missing; both count as already
    // removed.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    return Fail(error, "GetFileAttributes " + path);
  }
  const std::wstring long_path = LongPath(path);
  // Windows refuses to delete a read-only file, so the attribute is cleared first.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesW(long_path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  // A link to a folder is removed itself, not what it points at.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (!DeleteFileW(long_path.c_str())) return Fail(error, "DeleteFile " + path);
    return true;
  }
  bool ok = true;
  // Listing a link would reach the target's files, so its contents are left alone and
  // RemoveDirectoryW takes the link away.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // Names are gathered and the search closed before deleting, as an open search handle can keep
    // the folder from going away.
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((long_path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // Length -1 makes the size include the terminator, which the resize cuts: "ab" measures 3
        // and ends as 2.
        const int size = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1,
                                             nullptr, 0, nullptr, nullptr);
        std::string narrow(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, &narrow[0], size,
                            nullptr, nullptr);
        narrow.resize(static_cast<size_t>(size > 0 ? size - 1 : 0));
        names.push_back(narrow);
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    // Calling before testing ok keeps the removal going after a failure.
    for (const std::string& name : names)
      ok = RemoveTree(JoinPath(path, name), error) && ok;
  }
  if (!RemoveDirectoryW(long_path.c_str()))
    return Fail(error, "RemoveDirectory " + path);
  return ok;
}

TempDir::TempDir() {
  std::vector<char> base(MAX_PATH + 1);
  for (;;) {
    const DWORD length =
        GetTempPathA(static_cast<DWORD>(base.size()), base.data());
    if (length == 0) {
      std::fprintf(stderr, "GetTempPath: error %lu\n", GetLastError());
      std::abort();
    }
    // A result below the buffer size is the length without the terminator; otherwise it is the
    // size needed, and the loop retries with a larger buffer.
    if (length < base.size()) {
      base.resize(length);
      break;
    }
    base.resize(length + 1);
  }
  const std::string folder(base.begin(), base.end());
  // A name no other process or earlier object is using: ours to make.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The process id separates running processes and the counter separates objects and attempts
    // within one, as in "zapline-test-4120-98765-1".
    const std::string candidate = JoinPath(
        folder, "zapline-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(GetTickCount()) + "-" +
                    std::to_string(++counter));
    if (CreateDirectoryW(LongPath(candidate).c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    // Another name helps only when this one is taken; other errors end the attempts.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  std::fprintf(stderr, "could not make a temporary folder in %s: error %lu\n",
               folder.c_str(), GetLastError());
  std::abort();
}

}  // namespace zapline
