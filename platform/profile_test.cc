/*
 * Each test writes settings files byte for byte into a temporary folder, opens them through
 * OpenProfile and compares the answers of GetString or GetInt with stated ones. The two tables
 * drive the short cases: the fixture turns a row's place and bytes into a path of its own, and the
 * loop opens a new Profile on it, so no row reads another's file. Two further tests build what a
 * table cannot hold well, texts around buffer-size boundaries and a section of ten thousand keys.
 * A failed row does not stop its table, and its `what` text names it in the output.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

// One table of settings files and lookups, run unchanged against the Linux
// reader and, under Wine, against Windows' own GetPrivateProfileStringA and
// GetPrivateProfileIntA: each answer below is what Windows gives, so any
// difference between the platforms fails here.

namespace zapline {
namespace {

using namespace std::string_literals;

// Where a lookup reads from.
enum class Place {
  kFile,           // a file with the case's bytes
  kMissingFile,    // nothing there, in a folder that exists
  // Kept apart from kMissingFile because the default is treated differently: given "dq" in double
  // quotes and two trailing spaces, a missing file answers dq, while a missing folder removes the
  // spaces and leaves the quotes on.
  kMissingFolder,  // in a folder that does not exist
  kFolder,         // the path names a folder
};

// The texts `file` and `expected` are std::string so that they can carry NUL bytes and compare by
// length. `place` comes last with an initializer, so a row that reads an ordinary file can leave
// it out.
struct StringCase {
  const char* what;
  std::string file;
  const char* section;
  const char* key;
  const char* default_value;  // may be null
  std::string expected;
  Place place = Place::kFile;
};

// `expected` is unsigned, as GetInt's result is, so a negative answer is written as its wrapped
// value: -5 is 4294967291.
struct IntCase {
  const char* what;
  std::string file;
  const char* section;
  const char* key;
  int default_value;
  UINT expected;
  Place place = Place::kFile;
};

// ASCII text as UTF-16, with or without a byte-order mark.
std::string Utf16(const std::string& ascii, bool big_endian, bool mark) {
  std::string out;
  // Both marks are the character U+FEFF, stored high byte first for big endian and low byte first
  // for little endian.
  if (mark) out += big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    // Each character gains a zero byte as its high half, which is right for ASCII only: K becomes
    // 00 4B in big endian and 4B 00 in little endian. The s suffix matters, since a plain "\0"
    // would convert to an empty string and lose the zero byte.
    out += big_endian ? "\0"s + c : std::string(1, c) + '\0';
  }
  return out;
}

// Where the default is "d", an expected "d" means not found and "" means found but empty. A hex
// escape swallows any hex digits after it, so "\xBF" and "A=1" must stay separate literals; rows
// with NUL bytes need the s suffix to keep what follows the first one. The NUL rows pin an order:
// blanks go first, then the text is cut at the NUL, then quotes go. The key `K \0 ` is trimmed to
// `K \0` and cut to `K `, which no longer matches K; the value `"x\0"` is cut to `"x`, whose
// single quote stays.
const StringCase kStringCases[] = {
    // Names of sections and keys.
    {"plain, CRLF", "[General]\r\nPort=5\r\n", "General", "Port", "d", "5"},
    {"ASCII case ignored", "[general]\nport=5\n", "GENERAL", "PORT", "d", "5"},
    {"other letters keep their case", "[G]\n\xE9=1\n", "G", "\xC9", "d", "d"},
    {"other letters match themselves", "[G]\n\xE9=1\n", "G", "\xE9", "d", "1"},
    {"section letters keep their case", "[\xE9]\nK=1\n", "\xC9", "K", "d", "d"},
    {"blanks inside brackets", "[ \tGeneral\x1A ]\nPort=5\n", "General", "Port",
     "d", "5"},
    {"blanks around the lookup's names", "[General]\nPort=5\n", " \tGeneral\v",
     "\fPort\x1A", "d", "5"},
    {"blanks inside a name kept", "[G]\nB  C = 2\n", "G", "B C", "d", "d"},
    {"blanks inside a name match", "[G]\nB  C = 2\n", "G", "B  C", "d", "2"},
    {"text after ] ignored", "[G] ;note\nB=2\n", "G", "B", "d", "2"},
    {"the last ] ends the name", "[x]y]z\nB=2\n", "x]y", "B", "d", "2"},
    {"key text after ] ignored", "[x]\tB=2\nC=3\n", "x", "B", "d", "d"},
    {"[ without ] is a key", "[G\nA=x\n", "G", "A", "d", "d"},
    {"keys before any section", "A=1\n[G]\nA=2\n", "", "A", "d", "1"},
    {"blank section name is the empty one", "A=1\n[G]\n", " \t", "A", "d", "1"},
    {"[G without ] leaves keys unsectioned", "[G\nA=x\n", "", "A", "d", "x"},
    {"[] repeats the unnamed section", "A=0\n[]\nB=2\n", "", "B", "d", "d"},
    {"[ ] too", "[G]\n[ ]\nB=2\n", "", "B", "d", "d"},

    // Repeated sections and keys: the first counts.
    {"repeated section, first key", "[General]\nPort=1\n[General]\nPort=2\n",
     "General", "Port", "d", "1"},
    {"repeated section, its own key unseen",
     "[General]\nPort=1\n[GENERAL]\nOther=3\n", "General", "Other", "d", "d"},
    {"repeated key", "[G]\nPort=1\nport=2\n", "G", "Port", "d", "1"},
    {"key without = hides a later one", "[G]\nPort\nPort=2\n", "G", "Port", "d",
     "d"},
    {"empty value hides a later one", "[G]\nPort=\nPort=2\n", "G", "Port", "d",
     ""},

    // Keys.
    {"empty key name", "[G]\n=empty\n", "G", "", "d", "empty"},
    {"blank key name", "[G]\n \t=empty\n", "G", " ", "d", "empty"},
    {"no empty key", "[G]\nA=1\n", "G", "", "d", "d"},
    {"; starts no comment", ";c=1\n[G]\n;c=2\n", "G", ";c", "d", "2"},
    {"# starts no comment", "[G]\n#h=3\n", "G", "#h", "d", "3"},
    {"; in a value kept", "[G]\nB=2 ;note\n", "G", "B", "d", "2 ;note"},
    {"value holds =", "[G]\nA=a=b\n", "G", "A", "d", "a=b"},
    {"a lookup with = finds nothing", "[G]\nB=2\n", "G", "B=2", "d", "d"},

    // Values.
    {"blanks around key and value", "[G]\n\t Port \t= \v 5 x \f\x1A\n", "G",
     "Port", "d", "5 x"},
    {"other control characters kept", "[G]\nK=\x01v\x1F\n", "G", "K", "d",
     "\x01v\x1F"},
    {"no-break space kept", "[G]\nK=\xA0v\xA0\n", "G", "K", "d", "\xA0v\xA0"},
    {"empty value", "[G]\nK=\n", "G", "K", "d", ""},
    {"blank value", "[G]\nK=  \t\n", "G", "K", "d", ""},
    {"double quotes", "[G]\nPort=\"5 \"\n", "G", "Port", "d", "5 "},
    {"single quotes", "[G]\nPort='5 '\n", "G", "Port", "d", "5 "},
    {"quotes after the blanks go", "[G]\nK = \" x \" \n", "G", "K", "d", " x "},
    {"mixed quotes kept", "[G]\nPort='5 \"\n", "G", "Port", "d", "'5 \""},
    {"lone quote kept", "[G]\nPort=\"\n", "G", "Port", "d", "\""},
    {"two quotes are empty", "[G]\nPort=\"\"\n", "G", "Port", "d", ""},
    {"only the outer quotes go", "[G]\nPort=\"a\"b\"\n", "G", "Port", "d",
     "a\"b"},
    {"opening quote only kept", "[G]\nPort=\"ab\n", "G", "Port", "d", "\"ab"},
    {"bytes above 127 kept", "[G]\nK=\x80\x81\x8D\x9D\xC0\xFF\n", "G", "K", "d",
     "\x80\x81\x8D\x9D\xC0\xFF"},

    // Defaults.
    {"missing key", "[G]\nX=1\n", "G", "Port", "d", "d"},
    {"missing section", "[G]\nPort=1\n", "H", "Port", "d", "d"},
    {"null default", "[G]\nX=1\n", "G", "Port", nullptr, ""},
    {"quoted default", "[G]\nX=1\n", "G", "Port", "\"dq\"", "dq"},
    {"default's trailing spaces", "[G]\nX=1\n", "G", "Port", "trail   ",
     "trail"},
    {"default's first space stays", "[G]\nX=1\n", "G", "Port", "   ", " "},
    {"default's leading space stays", "[G]\nX=1\n", "G", "Port", " lead",
     " lead"},
    {"default's tab stays", "[G]\nX=1\n", "G", "Port", "tab\t", "tab\t"},
    {"spaces, then quotes", "[G]\nX=1\n", "G", "Port", "\"q\"  ", "q"},
    {"key without =", "[G]\nPort\n", "G", "Port", "d", "d"},
    {"empty file", "", "G", "Port", "\"dq\"", "dq"},
    {"missing file", "", "G", "Port", "\"dq\"  ", "dq", Place::kMissingFile},
    {"missing folder", "", "G", "Port", "\"dq\"  ", "\"dq\"",
     Place::kMissingFolder},
    {"folder, not a file", "", "G", "Port", "\"dq\"  ", "\"dq\"",
     Place::kFolder},

    // Line endings.
    {"LF", "[G]\nA=1\nB=2\n", "G", "B", "d", "2"},
    {"CR alone", "[G]\r\rA=1\rB=2\r", "G", "B", "d", "2"},
    {"LF CR", "[G]\n\rA=1\n\rB=2", "G", "B", "d", "2"},
    {"no last line ending", "[G]\nK=v", "G", "K", "d", "v"},
    {"blank lines", "\r\n  \r\n[G]\r\n\r\n\t\r\nK=v\r\n\r\n", "G", "K", "d",
     "v"},

    // Byte-order marks.
    {"UTF-8 mark", "\xEF\xBB\xBF[G]\r\nA=1\r\n", "G", "A", "d", "1"},
    {"UTF-8 mark, unsectioned key", "\xEF\xBB\xBF" "A=1\n", "", "A", "d", "1"},
    {"UTF-8 mark alone", "\xEF\xBB\xBF", "G", "A", "d", "d"},
    {"part of a UTF-8 mark", "\xEF\xBB", "G", "A", "d", "d"},
    {"second UTF-8 mark is text", "\xEF\xBB\xBF\xEF\xBB\xBF[G]\nK=v\n", "G", "K",
     "d", "d"},
    {"UTF-16 LE", Utf16("[G]\r\nK=v\r\n", false, true), "G", "K", "d", "v"},
    {"UTF-16 BE", Utf16("[G]\r\nK=v\r\n", true, true), "G", "K", "d", "v"},
    {"UTF-16 LE, CR alone, quotes",
     Utf16("[Gen]\rK = \"a b\" \rL=2", false, true), "gen", "k", "d", "a b"},
    {"UTF-16 without a mark is bytes", Utf16("[G]\r\nK=v\r\n", false, false),
     "G", "K", "d", "d"},

    // NUL bytes end a name or a value, not a line.
    {"NUL ends a value", "[G]\nA=x\0y\n"s, "G", "A", "d", "x"},
    {"NUL ends a key", "[G]\nA\0b=x\n"s, "G", "A", "d", "x"},
    {"NUL ends a section", "[G\0x]\nA=x\n"s, "G", "A", "d", "x"},
    {"NUL first makes the key empty", "[G]\n\0K=v"s, "G", "", "d", "v"},
    {"NUL after blanks: blanks kept", "[G]\nK \0 =v"s, "G", "K", "d", "d"},
    {"NUL after blanks in a section", "[G \0 ]\nK=v"s, "G", "K", "d", "d"},
    {"NUL before the closing quote", "[G]\nK=\"x\0\""s, "G", "K", "d", "\"x"},
    {"NUL after the closing quote", "[G]\nK=\"x\"\0"s, "G", "K", "d", "x"},
    {"NUL value is empty", "[G]\nK=\0"s, "G", "K", "d", ""},
    {"NUL ends no line", "[G]\nK=v\0J=w\n"s, "G", "J", "d", "d"},
    {"NUL then CR", "[G]\nK=v\0\rJ=w"s, "G", "J", "d", "w"},
};

// A value that is empty once quotes are off and the NUL has cut it gives the default, but text
// that is no number gives 0. Results wrap modulo 2^32: 99999999999 less 23 times 4294967296 is
// 1215752191. Reading stops after 29 characters, not counting an opening quote but counting a
// prefix and skipped control characters, so 0b leaves room for 27 ones, and 2^27 - 1 is 134217727.
// Literals are split after \x1F, \x7F and \xA0 because the digit 7 would otherwise join the
// escape.
const IntCase kIntCases[] = {
    {"plain", "[G]\nK=5\n", "G", "K", 42, 5},
    {"plus", "[G]\nK=+5\n", "G", "K", 42, 5},
    {"minus", "[G]\nK=-5\n", "G", "K", 42, static_cast<UINT>(-5)},
    {"leading zero is decimal", "[G]\nK=010\n", "G", "K", 42, 10},
    {"hexadecimal", "[G]\nK=0x1f\n", "G", "K", 42, 31},
    {"capital X is no prefix", "[G]\nK=0X1f\n", "G", "K", 42, 0},
    {"hexadecimal capitals", "[G]\nK=0xFFFFFFFF\n", "G", "K", 42, 4294967295u},
    {"prefix without digits", "[G]\nK=0x\n", "G", "K", 42, 0},
    {"hexadecimal stops", "[G]\nK=0x1g\n", "G", "K", 42, 1},
    {"octal", "[G]\nK=0o17\n", "G", "K", 42, 15},
    {"octal stops at 8", "[G]\nK=0o18\n", "G", "K", 42, 1},
    {"capital O is no prefix", "[G]\nK=0O17\n", "G", "K", 42, 0},
    {"binary", "[G]\nK=0b101\n", "G", "K", 42, 5},
    {"binary stops at 2", "[G]\nK=0b2\n", "G", "K", 42, 0},
    {"capital B is no prefix", "[G]\nK=0B1\n", "G", "K", 42, 0},
    {"negative hexadecimal", "[G]\nK=-0x10\n", "G", "K", 42,
     static_cast<UINT>(-16)},
    {"two signs", "[G]\nK=+-5\n", "G", "K", 42, 0},
    {"two minus signs", "[G]\nK=--5\n", "G", "K", 42, 0},
    {"blank after the sign", "[G]\nK=- 5\n", "G", "K", 42, 0},
    {"tab after the sign", "[G]\nK=-\t5\n", "G", "K", 42, 0},
    {"sign alone", "[G]\nK=-\n", "G", "K", 42, 0},
    {"trailing letters", "[G]\nK=12abc\n", "G", "K", 42, 12},
    {"letters only", "[G]\nK=abc\n", "G", "K", 42, 0},
    {"two numbers", "[G]\nK=1 2\n", "G", "K", 42, 1},
    {"decimal point", "[G]\nK=1.5\n", "G", "K", 42, 1},
    {"exponent", "[G]\nK=1e3\n", "G", "K", 42, 1},
    {"digit group mark", "[G]\nK=1_000\n", "G", "K", 42, 1},
    {"largest", "[G]\nK=4294967295\n", "G", "K", 42, 4294967295u},
    {"wraps to 0", "[G]\nK=4294967296\n", "G", "K", 42, 0},
    {"wraps to 1", "[G]\nK=4294967297\n", "G", "K", 42, 1},
    {"past INT_MAX", "[G]\nK=2147483648\n", "G", "K", 42, 2147483648u},
    {"below INT_MIN", "[G]\nK=-2147483649\n", "G", "K", 42, 2147483647u},
    {"far too large", "[G]\nK=99999999999\n", "G", "K", 42, 1215752191u},
    {"hexadecimal too large", "[G]\nK=0xffffffffff\n", "G", "K", 42,
     4294967295u},
    {"octal too large", "[G]\nK=0o40000000000\n", "G", "K", 42, 0},
    {"double quotes", "[G]\nK=\"7\"\n", "G", "K", 42, 7},
    {"single quotes", "[G]\nK='7'\n", "G", "K", 42, 7},
    {"opening quote only", "[G]\nK=\"7\n", "G", "K", 42, 0},
    {"quoted sign and prefix", "[G]\nK=\"-0x10\"\n", "G", "K", 42,
     static_cast<UINT>(-16)},
    {"29 characters read", "[G]\nK=00000000000000000000000000001\n", "G", "K",
     42, 1},
    {"the 30th is not", "[G]\nK=000000000000000000000000000001\n", "G", "K", 42,
     0},
    {"29 after the quote", "[G]\nK=\"000000000000000000000000000012\"\n", "G",
     "K", 42, 1},
    {"32 binary digits cut to 27",
     "[G]\nK=0b11111111111111111111111111111111\n", "G", "K", 42, 134217727u},
    {"control characters skipped", "[G]\nK=\x01\x1F" "7\x01\n", "G", "K", 42, 7},
    {"28 control characters and a digit",
     "[G]\nK=" + std::string(28, '\x01') + "5\n", "G", "K", 42, 5},
    {"29 control characters hide the digit",
     "[G]\nK=" + std::string(29, '\x01') + "5\n", "G", "K", 42, 0},
    {"DEL is not skipped", "[G]\nK=\x7F" "7\n", "G", "K", 42, 0},
    {"no-break space is not skipped", "[G]\nK=\xA0" "7\n", "G", "K", 42, 0},
    {"superscript two is no digit", "[G]\nK=\xB2\n", "G", "K", 42, 0},
    {"NUL ends the number", "[G]\nK=1\0" "2\n"s, "G", "K", 42, 1},
    {"names as for text", "[ general ]\n PORT = 8 \n", "General", "port", 42, 8},

    // The default.
    {"empty value", "[G]\nK=\n", "G", "K", -3, static_cast<UINT>(-3)},
    {"missing key", "[G]\n", "G", "K", -3, static_cast<UINT>(-3)},
    {"key without =", "[G]\nK\n", "G", "K", -3, static_cast<UINT>(-3)},
    {"two quotes", "[G]\nK=\"\"\n", "G", "K", -3, static_cast<UINT>(-3)},
    {"NUL value", "[G]\nK=\0\n"s, "G", "K", -3, static_cast<UINT>(-3)},
    {"quoted blank is no number", "[G]\nK=\" \"\n", "G", "K", -3, 0},
    {"missing file", "", "G", "K", 1, 1, Place::kMissingFile},
    {"missing folder", "", "G", "K", 1, 1, Place::kMissingFolder},
    {"folder, not a file", "", "G", "K", 1, 1, Place::kFolder},
};

// The test framework builds a new fixture object for each TEST_F, so every test starts with its
// own temp_ and with count_ at 0.
class ProfileTable : public ::testing::Test {
 protected:
  // A fresh path for each case, prepared as the case asks.
  std::string PathFor(Place place, const std::string& bytes) {
    // The number goes up before use, giving case-1, case-2 and so on. A repeated name could let a
    // missing-file case find the file an earlier case wrote.
    const std::string name = "case-" + std::to_string(++count_);
    switch (place) {
      case Place::kFile:
        return temp_.WriteFile(name + ".ini", bytes);
      case Place::kMissingFile:
        // Only the path is made; `bytes` is ignored here and in the two cases below.
        return temp_.Path(name + ".ini");
      case Place::kMissingFolder:
        // The folder case-N is named but not created, so the file's parent is what is missing.
        return JoinPath(temp_.Path(name), "Zapline.ini");
      case Place::kFolder: {
        // The folder gets an .ini name like the ordinary files, so that only its being a folder
        // sets this case apart.
        const std::string folder = temp_.Path(name + ".ini");
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(MakeFolder(folder, &error)) << error;
        return folder;
      }
    }
    // Reached only by a value outside the four enumerators, since each case above returns; it
    // gives the function a result on every path.
    return std::string();
  }

  TempDir temp_;
  int count_ = 0;
};

// Runs each row in table order. A null default is passed on as null, which is how the row for it
// reaches GetString.
TEST_F(ProfileTable, StringLookups) {
  for (const StringCase& c : kStringCases) {
    const std::unique_ptr<Profile> profile =
        OpenProfile(PathFor(c.place, c.file));
    EXPECT_EQ(profile->GetString(c.section, c.key, c.default_value),
              c.expected)
        << c.what;
  }
}

// The same walk for numbers. The default goes in signed and comes back unsigned, so -3 is expected
// as 4294967293.
TEST_F(ProfileTable, IntegerLookups) {
  for (const IntCase& c : kIntCases) {
    const std::unique_ptr<Profile> profile =
        OpenProfile(PathFor(c.place, c.file));
    EXPECT_EQ(profile->GetInt(c.section, c.key, c.default_value), c.expected)
        << c.what;
  }
}

// A text of this length that no two nearby lengths share; letters and
// digits only, so that no quote or blank at either end is taken away.
std::string LongText(size_t length) {
  static const char kCharacters[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string text;
  text.reserve(length);
  // The array's size includes its closing NUL, hence the 1 taken off to leave 62 characters. 7
  // shares no factor with 62, so all 62 appear before the pattern repeats, and the length shifts
  // the start: 1020 % 62 is 28, so that text begins S, Z, while length 1021 begins with T. A cut
  // or shifted copy therefore shows up as a difference.
  for (size_t i = 0; i < length; ++i)
    text += kCharacters[(i * 7 + length) % (sizeof kCharacters - 1)];
  return text;
}

// Long texts compared without printing them whole.
::testing::AssertionResult SameText(const std::string& actual,
                                    const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  // Both bounds are tested before the bytes are read. If one text is the beginning of the other,
  // `at` stops at the shorter length: 1023 bytes of an expected 1024 are reported as differing
  // from byte 1023.
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
    ++at;
  return ::testing::AssertionFailure()
         << "got " << actual.size() << " bytes, expected " << expected.size()
         << "; they differ from byte " << at;
}

// Values and defaults come back whole however long; the lengths around
// each buffer size the system may be asked with are where a cut would hide,
// and the system takes no default of 32767 characters or more.
TEST_F(ProfileTable, LongValuesComeBackWhole) {
  // 102400 is well past every size below; with six lengths around each of the four sizes, 25
  // lengths are tried.
  std::vector<size_t> lengths = {100 * 1024};
  for (size_t size : {1024u, 4096u, 16384u, 32768u}) {
    // For 1024 this gives 1020 to 1025. The range starts low enough to cover additions to the
    // text: 1021 characters with two quotes and a closing NUL fill 1024 bytes exactly.
    for (size_t length = size - 4; length <= size + 1; ++length)
      lengths.push_back(length);
  }
  for (size_t length : lengths) {
    const std::string value = LongText(length);
    // One file holds the same text bare, in double quotes and in single quotes, so the three
    // stored lines differ in length by the quotes while the expected answer is the same.
    const std::string path = PathFor(
        Place::kFile, "[Buttons]\r\nPlain=" + value + "\r\nQuoted=\"" + value +
                          "\"\r\nSingle='" + value + "'\r\n");
    const std::unique_ptr<Profile> profile = OpenProfile(path);
    // The null default makes a failed lookup come back empty, so it cannot pass for the long
    // value.
    EXPECT_TRUE(SameText(profile->GetString("Buttons", "Plain", nullptr), value))
        << "plain, " << length;
    EXPECT_TRUE(SameText(profile->GetString("Buttons", "Quoted", nullptr), value))
        << "double quotes, " << length;
    EXPECT_TRUE(SameText(profile->GetString("Buttons", "Single", nullptr), value))
        << "single quotes, " << length;
    // The key is absent from the file, so the answer has to come from the default itself.
    EXPECT_TRUE(SameText(profile->GetString("Buttons", "Missing", value.c_str()), value))
        << "default, " << length;
    // Two characters longer than the answer it should give, so it reaches a limit sooner: a value
    // of 32765 makes a default of 32767.
    const std::string quoted_default = "\"" + value + "\"";
    EXPECT_TRUE(SameText(
        profile->GetString("Buttons", "Missing", quoted_default.c_str()), value))
        << "quoted default, " << length;
    // The joined text is a temporary that lives until the whole expression ends, so the pointer
    // from c_str() stays valid during the call. Here a value of 32764 already makes a default of
    // 32767.
    EXPECT_TRUE(SameText(
        profile->GetString("Buttons", "Missing", (value + "   ").c_str()), value))
        << "default with trailing spaces, " << length;
    // With a folder in place of the file, the trailing space goes but the quotes stay, so the
    // expected text is the quoted one. PathFor makes another folder for each length.
    EXPECT_TRUE(SameText(
        OpenProfile(PathFor(Place::kFolder, ""))
            ->GetString("Buttons", "Plain", (quoted_default + " ").c_str()),
        quoted_default))
        << "quoted default, no file, " << length;
  }
}

// Checks that a large section is read to its end and that its neighbours stay separate from it.
TEST_F(ProfileTable, TenThousandButtons) {
  std::string file = "[General]\r\nPort=2\r\n[Buttons]\r\n";
  for (int i = 0; i < 10000; ++i)
    file += "Button" + std::to_string(i) + " = signal " + std::to_string(i) +
            "\r\n";
  // Button0 stands in two sections with different values, so a lookup that mixed the sections
  // would give the wrong one.
  file += "[Other]\r\nButton0=other\r\n";
  const std::unique_ptr<Profile> profile =
      OpenProfile(PathFor(Place::kFile, file));
  for (int i = 0; i < 10000; ++i) {
    // The file writes Button and Buttons, the lookup button and BUTTONS, so each of these lookups
    // also depends on ignoring ASCII case. Names such as button1 and button10 further require the
    // whole key to match, not its beginning.
    const std::string key = "button" + std::to_string(i);
    // ASSERT ends the test at the first wrong answer, where EXPECT could print up to ten thousand
    // failures.
    ASSERT_EQ(profile->GetString("BUTTONS", key.c_str(), nullptr),
              "signal " + std::to_string(i))
        << key;
  }
  // One past the last key written, which is Button9999, so the default must come back.
  EXPECT_EQ(profile->GetString("Buttons", "Button10000", "none"), "none");
  EXPECT_EQ(profile->GetString("Other", "Button0", nullptr), "other");
  // The default of 1 differs from the stored 2, so a section lost before the large one would be
  // noticed.
  EXPECT_EQ(profile->GetInt("General", "Port", 1), 2u);
}

}  // namespace
}  // namespace zapline
