#ifndef ZAPLINE_TESTING_TEMP_DIR_H_
#define ZAPLINE_TESTING_TEMP_DIR_H_

#include <string>

namespace zapline {

// File-system helpers for tests that need real files. Paths are the
// platform's own (backslashes on Windows); none of them is limited to
// MAX_PATH. Each returns false (and leaves a reason in `error` when given)
// instead of throwing, so a test can ASSERT on it.

// The platform's separator: '\\' on Windows, '/' elsewhere.
char PathSeparator();

// `folder` and `name` joined with exactly one separator between them.
std::string JoinPath(const std::string& folder, const std::string& name);

// Makes one folder (its parent must exist); an existing folder is an error.
bool MakeFolder(const std::string& path, std::string* error = nullptr);

// Makes the folder and every missing folder above it.
bool MakeFolders(const std::string& path, std::string* error = nullptr);

// Creates or replaces the file with exactly these bytes (no line-ending
// translation, NUL bytes included).
bool WriteFileBytes(const std::string& path, const std::string& bytes,
                    std::string* error = nullptr);

// The whole file, byte for byte.
bool ReadFileBytes(const std::string& path, std::string* bytes,
                   std::string* error = nullptr);

// Removes a file, or a folder and everything in it. A path that does not
// exist is not an error.
bool RemoveTree(const std::string& path, std::string* error = nullptr);

// A new, empty folder of its own in the system's temporary folder, removed
// with everything in it when this object ends. Aborts the test program if
// no folder can be made, since no test that asked for one can run.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  // The path of `name` inside the folder (`name` may hold separators).
  std::string Path(const std::string& name) const {
    return JoinPath(path_, name);
  }

  // Writes a file inside the folder and returns its full path; aborts the
  // test program when the file cannot be written.
  std::string WriteFile(const std::string& name,
                        const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace zapline

#endif  // ZAPLINE_TESTING_TEMP_DIR_H_
