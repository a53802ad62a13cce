#ifndef ZAPLINE_PLATFORM_PROFILE_H_
#define ZAPLINE_PLATFORM_PROFILE_H_

#include <memory>
#include <string>

#include "platform/com.h"

namespace zapline {

// Read-only lookups in an INI settings file, answering what Windows'
// GetPrivateProfileStringA and GetPrivateProfileIntA answer for the same
// file. A missing file, section or key gives the default.
class Profile {
 public:
  virtual ~Profile() = default;
  // The whole value, however long; `default_value` may be null (empty).
  virtual std::string GetString(const char* section, const char* key,
                                const char* default_value) = 0;
  virtual UINT GetInt(const char* section, const char* key,
                      int default_value) = 0;
};

// One implementation per platform: Windows asks the system for each
// lookup; elsewhere the file is parsed once, here.
std::unique_ptr<Profile> OpenProfile(const std::string& path);

}  // namespace zapline

#endif  // ZAPLINE_PLATFORM_PROFILE_H_
