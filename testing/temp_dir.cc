/*
 * Holds the parts shared by both platforms: joining paths, and the TempDir members that rest on
 * the platform's RemoveTree and WriteFileBytes.
 */
#include "testing/temp_dir.h"

#include <cstdio>
#include <cstdlib>

namespace zapline {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char separator = PathSeparator();
  // A '/' counts as a separator on Windows too. "a/" with "/b" loses one, "a" with "b" gains one,
  // and "a" with an empty name gives "a/".
  const bool folder_ends = folder.back() == '/' || folder.back() == separator;
  const bool name_starts =
      !name.empty() && (name.front() == '/' || name.front() == separator);
  if (folder_ends && name_starts) return folder + name.substr(1);
  if (folder_ends || name_starts) return folder + name;
  return folder + separator + name;
}

TempDir::~TempDir() {
  std::string error;
  // A failed removal is reported but does not stop the program.
  if (!RemoveTree(path_, &error))
    std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(),
                 error.c_str());
}

std::string TempDir::WriteFile(const std::string& name,
                               const std::string& bytes) const {
  const std::string path = Path(name);
  std::string error;
  if (!WriteFileBytes(path, bytes, &error)) {
    std::fprintf(stderr, "could not write %s: %s\n", path.c_str(),
                 error.c_str());
    std::abort();
  }
  return path;
}

}  // namespace zapline
