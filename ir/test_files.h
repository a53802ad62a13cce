/*
 * Gives tests a scratch folder and whole-file writing and reading. A TempFolder owns its folder
 * until it goes out of scope, so paths built from it with / are good only that long.
 */
#ifndef ZAPLINE_IR_TEST_FILES_H_
#define ZAPLINE_IR_TEST_FILES_H_

// Files for the components' tests: a fresh folder per test, removed after.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zapline::ir {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zapline-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(
      std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so a read that follows sees the text.
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zapline::ir

#endif  // ZAPLINE_IR_TEST_FILES_H_
