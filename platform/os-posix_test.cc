#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os.h"
#include "platform/system_arguments.h"
#include "testing/temp_dir.h"

namespace {

// Without a desktop a message is one line on standard error, whatever
// line breaks a token or a component's description brings.
TEST(PosixMessage, IsOneLineOnStandardError) {
  testing::internal::CaptureStderr();
  zapline::SystemOs().ShowMessage("zapline", "first\r\nsecond\nthird", MB_OK,
                                   0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zapline: first  second third\n");
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string result = real ? real : "";
  free(real);
  return result;
}

// The program's own path follows the name it was started by (a link to it
// called box2 reads box2.ini and signs "box2"), but only when that name
// leads to the running executable.
TEST(PosixModuleFileName, IsTheNameStartedWhenItLeadsToTheProgram) {
  namespace fs = std::filesystem;
  zapline::TempDir temp;
  const std::string executable = fs::read_symlink("/proc/self/exe");
  const std::string real = RealPath(temp.path());
  ASSERT_TRUE(zapline::MakeFolder(temp.Path("bin")));
  ASSERT_TRUE(zapline::MakeFolder(temp.Path("other")));
  fs::create_symlink(executable, temp.Path("bin/box2"));
  fs::create_directory_symlink(temp.Path("bin"), temp.Path("linked"));
  // Another program of the same name, earlier on PATH.
  const std::string impostor = temp.WriteFile("other/box2", "#!/bin/sh\n");
  fs::permissions(impostor, fs::perms::owner_all);
  // Up to the root from the current folder, then down to the link, which
  // stays unresolved.
  std::string relative = ".";
  for (const auto& part : fs::current_path().relative_path()) {
    if (!part.empty()) relative += "/..";
  }
  relative += temp.Path("bin/box2");

  const struct {
    std::string started;
    std::string path;  // PATH while the name is looked up
    std::string expected;
  } cases[] = {
      {temp.Path("bin/box2"), "", real + "/bin/box2"},
      {relative, "", real + "/bin/box2"},
      {temp.Path("linked/box2"), "", real + "/bin/box2"},
      {temp.Path("bin//box2"), "", real + "/bin/box2"},
      {"box2", "/nonexistent:" + temp.Path("bin"), real + "/bin/box2"},
      {"box2", temp.Path("other") + "::" + temp.Path("bin"),
       real + "/bin/box2"},
      // Not the running program: the executable's own path, as if never
      // renamed.
      {"box2", temp.Path("other"), executable},
      {"box2", "", executable},
      {impostor, "", executable},
      {temp.Path("bin/missing"), "", executable},
      {temp.Path("bin/"), "", executable},
      {temp.path() + "/bin/box2/", "", executable},
      {"", "", executable},
  };
  const char* saved = getenv("PATH");
  const std::string saved_path = saved ? saved : "";
  for (const auto& c : cases) {
    setenv("PATH", c.path.c_str(), 1);
    std::vector<char> name(c.started.begin(), c.started.end());
    name.push_back('\0');
    char* argv[] = {name.data(), nullptr};
    zapline::SetSystemArguments(1, argv);
    EXPECT_EQ(zapline::SystemOs().ModuleFileName(), c.expected)
        << "started as \"" << c.started << "\" with PATH=" << c.path;
  }
  if (saved) setenv("PATH", saved_path.c_str(), 1); else unsetenv("PATH");
  zapline::SetSystemArguments(0, nullptr);
  EXPECT_EQ(zapline::SystemOs().ModuleFileName(), executable);
}

}  // namespace
