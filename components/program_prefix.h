#ifndef ZAPLINE_COMPONENTS_PROGRAM_PREFIX_H_
#define ZAPLINE_COMPONENTS_PROGRAM_PREFIX_H_

// For tests of whole runs: the program in a prefix of its own, so that the
// settings file beside it is the test's.

#include <filesystem>
#include <string>

#include "ir/test_files.h"

namespace zapline::ir {

// Lays out FOLDER/bin/zapline with the build's runtime and components in
// FOLDER/lib, and FOLDER/bin/zapline.ini holding `settings` when given.
// Returns the program's path.
inline std::string LayOutProgram(const std::string& folder,
                                 const std::string& settings = "") {
  namespace fs = std::filesystem;
  const fs::path root(folder);
  fs::create_directories(root / "bin");
  fs::copy_file(ZAPLINE_PROGRAM, root / "bin/zapline");
  fs::create_directory_symlink(ZAPLINE_BUILD_LIB, root / "lib");
  if (!settings.empty()) WriteFile((root / "bin/zapline.ini").string(), settings);
  return (root / "bin/zapline").string();
}

}  // namespace zapline::ir

#endif  // ZAPLINE_COMPONENTS_PROGRAM_PREFIX_H_
