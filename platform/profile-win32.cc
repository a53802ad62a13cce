#include <vector>

#include "platform/profile.h"

namespace zapline {

namespace {

// Each lookup asks the system, as the framework does, with the file's full
// path so that nothing is looked for in the Windows folder.
class Win32Profile : public Profile {
 public:
  explicit Win32Profile(std::string path) : path_(std::move(path)) {}

  // The system cuts a value that does not fit and says so only by
  // returning size - 1; grow until it no longer does.
  std::string GetString(const char* section, const char* key,
                        const char* default_value) override {
    std::vector<char> buffer(1024);
    for (;;) {
      const DWORD size = static_cast<DWORD>(buffer.size());
      const DWORD length = GetPrivateProfileStringA(
          section, key, default_value ? default_value : "", buffer.data(),
          size, path_.c_str());
      if (length + 1 < size || size >= (1u << 30))
        return std::string(buffer.data(), length);
      buffer.resize(buffer.size() * 4);
    }
  }

  UINT GetInt(const char* section, const char* key,
              int default_value) override {
    return GetPrivateProfileIntA(section, key, default_value, path_.c_str());
  }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<Profile> OpenProfile(const std::string& path) {
  return std::make_unique<Win32Profile>(path);
}

}  // namespace zapline
