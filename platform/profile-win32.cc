#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace zapline {

namespace {

// The system passes the default on as a counted string of at most 32766
// characters and fails on a longer one.
constexpr size_t kLongestDefault = 32766;

// The system opens no settings file whose full path is MAX_PATH
// characters or longer (every lookup gives the default). Such a file is
// reached through its short (8.3) path where the volume keeps short names;
// where it does not, the long path is all there is.
std::string ReachablePath(const std::string& path) {
  if (path.size() < MAX_PATH) return path;
  const int wide_length =
      MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (wide_length <= 0) return path;
  std::wstring wide = L"\\\\?\\";
  const size_t prefix = wide.size();
  wide.resize(prefix + static_cast<size_t>(wide_length));
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[prefix], wide_length);
  std::vector<wchar_t> shorter(wide.size() + 1);
  const DWORD length = GetShortPathNameW(
      wide.c_str(), shorter.data(), static_cast<DWORD>(shorter.size()));
  if (length == 0 || length >= shorter.size()) return path;
  const wchar_t* start = shorter.data();
  if (std::wcsncmp(start, L"\\\\?\\", 4) == 0) start += 4;
  const int size = WideCharToMultiByte(CP_ACP, 0, start, -1, nullptr, 0,
                                       nullptr, nullptr);
  if (size <= 0 || size > MAX_PATH) return path;
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, start, -1, &result[0], size, nullptr,
                      nullptr);
  result.resize(static_cast<size_t>(size) - 1);
  return result;
}

// Each lookup asks the system, as the framework does, with the file's full
// path so that nothing is looked for in the Windows folder.
class Win32Profile : public Profile {
 public:
  explicit Win32Profile(const std::string& path)
      : path_(ReachablePath(path)) {}

  std::string GetString(const char* section, const char* key,
                        const char* default_value) override {
    if (!default_value) default_value = "";
    if (std::strlen(default_value) <= kLongestDefault)
      return Lookup(section, key, default_value);
    return WithLongDefault(section, key, default_value);
  }

  UINT GetInt(const char* section, const char* key,
              int default_value) override {
    return GetPrivateProfileIntA(section, key, default_value, path_.c_str());
  }

 private:
  // The system cuts a value that does not fit and says so only by the
  // length it returns: size - 1, or size - 2 for a quoted value (the cut
  // drops its closing quote and one character more). Only a shorter answer
  // is surely whole; grow until it comes.
  std::string Lookup(const char* section, const char* key,
                     const char* default_value) const {
    std::vector<char> buffer(1024);
    for (;;) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetPrivateProfileStringA(
          section, key, default_value, buffer.data(), size, path_.c_str());
      if (length + 2 < size || size >= (1u << 30))
        return std::string(buffer.data(), length);
      buffer.resize(buffer.size() * 4);
    }
  }

  // A default too long for the system is applied here, as the system
  // applies one: it loses its trailing spaces (never its first character)
  // and, unless the file could not be opened at all, its quotes. Whether a
  // short quoted default comes back with its quotes tells which.
  std::string WithLongDefault(const char* section, const char* key,
                              const std::string& default_value) const {
    std::string value = Lookup(section, key, "");
    if (!value.empty()) return value;
    const std::string probe = Lookup(section, key, "\"x\"");
    if (probe.empty()) return value;  // present, and empty
    std::string fallback = default_value;
    while (fallback.size() > 1 && fallback.back() == ' ') fallback.pop_back();
    if (probe == "x" && fallback.size() >= 2 &&
        (fallback.front() == '"' || fallback.front() == '\'') &&
        fallback.back() == fallback.front())
      fallback = fallback.substr(1, fallback.size() - 2);
    return fallback;
  }

  std::string path_;
};

}  // namespace

std::unique_ptr<Profile> OpenProfile(const std::string& path) {
  return std::make_unique<Win32Profile>(path);
}

}  // namespace zapline
