/*
 * Checks lookups against real files: each test writes or picks one, opens it through OpenProfile
 * and compares what the lookups return. The cases cover a file changed after opening, one that
 * cannot be opened, one whose reported size is no guide, and the decoding of text with and without
 * a byte-order mark.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "testing/temp_dir.h"
#include "testing/without_root.h"

// What only the Linux reader shows: Windows reads the file again for each
// lookup, and converts text to its own ANSI code page, which here is UTF-8.

namespace zapline {
namespace {

using namespace std::string_literals;

TEST(PosixProfile, ReadsTheFileOnceWhenOpened) {
  TempDir temp;
  const std::string path = temp.WriteFile("Zapline.ini", "[G]\nK=first\n");
  const std::unique_ptr<Profile> profile = OpenProfile(path);
  ASSERT_TRUE(WriteFileBytes(path, "[G]\nK=second\n"));
  EXPECT_EQ(profile->GetString("G", "K", nullptr), "first");
  ASSERT_TRUE(RemoveTree(path));
  EXPECT_EQ(profile->GetString("G", "K", nullptr), "first");
  // A new open finds the file missing but its folder there, so it counts as empty and the default
  // loses its quotes.
  EXPECT_EQ(OpenProfile(path)->GetString("G", "K", "\"gone\""), "gone");
}

TEST(PosixProfile, UnreadableFileGivesTheDefaultAsItIs) {
  TempDir temp;
  const std::string path = temp.WriteFile("Zapline.ini", "[G]\nK=v\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // Root may read a file whatever its mode says; the open would then succeed and give "v".
  RunWithoutRootsRights(temp.path(), [&] {
    ASSERT_NE(access(path.c_str(), R_OK), 0) << "the file can still be read";
    const std::unique_ptr<Profile> profile = OpenProfile(path);
    // The trailing spaces go even here, but the quotes stay because the file was not opened.
    EXPECT_EQ(profile->GetString("G", "K", "\"d\"  "), "\"d\"");
    EXPECT_EQ(profile->GetInt("G", "K", 7), 7u);
  });
}

// /proc's files say they are empty: the reader must not trust the size.
// The environment is one line, "NAME=value" with a NUL after each.
TEST(PosixProfile, ReadsAFileWholeWhateverSizeItTells) {
  const char path[] = "/proc/self/environ";
  std::ifstream file(path, std::ios::binary);
  std::string first;
  std::getline(file, first, '\0');
  const std::string::size_type equals = first.find('=');
  // The reader strips blanks and outer quotes and may take a leading [ for a section, so such text
  // might not come back byte for byte.
  const auto plain = [](char c) {
    return c > ' ' && c < 0x7F && c != '"' && c != '\'' && c != '[';
  };
  if (equals == 0 || equals == std::string::npos ||
      equals + 1 == first.size() ||
      !std::all_of(first.begin(), first.end(), plain))
    GTEST_SKIP() << "no plain first variable in " << path;
  // No section line comes before this key, so it belongs to the section with the empty name; its
  // value ends at the first NUL.
  EXPECT_EQ(OpenProfile(path)->GetString("", first.substr(0, equals).c_str(),
                                         "\"none\""),
            first.substr(equals + 1));
}

TEST(PosixProfile, TextStaysUtf8) {
  TempDir temp;
  const struct {
    const char* what;
    // Held as std::string because the UTF-16 cases contain NUL bytes, which their s suffix keeps.
    std::string file;
    std::string expected;
  } cases[] = {
      {"no mark", "[G]\nK=\xC3\xA9\xE2\x82\xAC\n", "\xC3\xA9\xE2\x82\xAC"},
      {"UTF-8 mark", "\xEF\xBB\xBF[G]\nK=\xE4\xB8\xAD\n", "\xE4\xB8\xAD"},
      {"UTF-16 LE", "\xFF\xFE[\0G\0]\0\n\0K\0=\0\xE9\0\x2D\x4E"s,
       "\xC3\xA9\xE4\xB8\xAD"},
      {"UTF-16 BE, surrogate pair",
       "\xFE\xFF\0[\0G\0]\0\n\0K\0=\xD8\x3D\xDE\x00"s,
       "\xF0\x9F\x98\x80"},
      {"UTF-16, lone surrogate",
       "\xFF\xFE[\0G\0]\0\n\0K\0=\0\x00\xD8"s, "\xEF\xBF\xBD"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path =
        temp.WriteFile("case-" + std::to_string(++n) + ".ini", c.file);
    EXPECT_EQ(OpenProfile(path)->GetString("G", "K", nullptr), c.expected)
        << c.what;
  }
}

}  // namespace
}  // namespace zapline
