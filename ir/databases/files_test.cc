#include "ir/databases/files.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ir/databases/load_database.h"
#include "ir/test_files.h"

namespace zapline::ir::databases {
namespace {

using ::testing::HasSubstr;

// One file of each format a run reads, each with a button "B" of device
// "box", and the same file with B changed and a line more before it.
struct Format {
  const char* name;
  std::string text, changed;
};
const Format kFormats[] = {
    {"our own", "[box]\nA = +100 -100\nB = +200 -200\n",
     "# v2\n[box]\nA = +100 -100\nB = +300 -300\n"},
    {"keymap",
     "[[protocols]]\nname = \"box\"\nprotocol = \"nec\"\n"
     "[protocols.scancodes]\n0x01 = \"A\"\n0x02 = \"B\"\n",
     "# v2\n[[protocols]]\nname = \"box\"\nprotocol = \"nec\"\n"
     "[protocols.scancodes]\n0x01 = \"A\"\n0x03 = \"B\"\n"},
    {"LIRC",
     "begin remote\n name box\n begin raw_codes\n  name A\n   100\n"
     "  name B\n   200\n end raw_codes\nend remote\n",
     "# v2\nbegin remote\n name box\n begin raw_codes\n  name A\n   100\n"
     "  name B\n   300\n end raw_codes\nend remote\n"},
};

std::string PressOf(const std::string& text, const std::string& button) {
  return ParseDatabase(text, "/db")->PressDefinition("box", button);
}

// Whatever becomes of the file after it was loaded, a run sends what it
// loaded: it holds the text, and never reads the file again.
TEST(DatabaseFile, ARunSendsWhatItLoadedWhateverBecomesOfTheFile) {
  namespace fs = std::filesystem;
  struct Edit {
    const char* name;
    void (*apply)(const std::string& path, const Format& format);
  };
  const Edit edits[] = {
      {"truncated",
       [](const std::string& path, const Format&) { fs::resize_file(path, 0); }},
      {"cut short in its middle",
       [](const std::string& path, const Format& format) {
         fs::resize_file(path, format.text.size() / 2);
       }},
      {"rewritten in place a line longer",
       [](const std::string& path, const Format& format) {
         WriteFile(path, format.changed);
       }},
      {"replaced by another file",
       [](const std::string& path, const Format& format) {
         WriteFile(path + ".new", format.changed);
         fs::rename(path + ".new", path);
       }},
      {"removed",
       [](const std::string& path, const Format&) { fs::remove(path); }},
  };
  TempFolder folder;
  for (const Format& format : kFormats) {
    for (const Edit& edit : edits) {
      SCOPED_TRACE(std::string(format.name) + ", " + edit.name);
      const std::string path = folder / "db";
      WriteFile(path, format.text);
      std::unique_ptr<Database> database = LoadDatabase(path);
      const std::string a = database->PressDefinition("box", "A");
      edit.apply(path, format);
      EXPECT_EQ(database->PressDefinition("box", "B"), PressOf(format.text, "B"));
      EXPECT_EQ(database->PressDefinition("box", "A"), a);
    }
  }
}

// Files whose file is rewritten, or cut short, while it is being read:
// each opening serves `before`'s first `cut` bytes and then `after`'s
// bytes from there on, and its state is `before`'s until it has been read
// and `after`'s then.
class ChangingFiles final : public Files {
 public:
  struct Opening {
    std::string before, after;
    size_t cut = 0;
  };
  explicit ChangingFiles(std::vector<Opening> openings)
      : openings_(std::move(openings)) {}

  std::unique_ptr<Reader> Open(const std::string&, int* error) override {
    if (opened_ == openings_.size()) {
      *error = ENOENT;
      return nullptr;
    }
    const size_t number = ++opened_;
    return std::make_unique<ChangingReader>(openings_[number - 1], number);
  }
  void Pause(int milliseconds) override { paused_ms_ += milliseconds; }

  size_t opened_ = 0;
  int paused_ms_ = 0;

 private:
  class ChangingReader final : public Reader {
   public:
    ChangingReader(const Opening& opening, size_t number)
        : opening_(opening), number_(number) {
      served_ = opening.before.substr(0, opening.cut);
      if (opening.cut < opening.after.size())
        served_ += opening.after.substr(opening.cut);
    }
    int Stat(Version* version) override {
      const std::string& text =
          stats_++ == 0 ? opening_.before : opening_.after;
      version->regular = true;
      version->inode = 7;
      version->size = text.size();
      // Each version of the file its own time.
      const bool changed = &text == &opening_.after &&
                           opening_.after != opening_.before;
      version->modified_ns = version->changed_ns =
          static_cast<int64_t>(number_ * 2 + (changed ? 1 : 0));
      return 0;
    }
    ssize_t Read(char* into, size_t size, int*) override {
      const size_t count = std::min(size, served_.size() - read_);
      served_.copy(into, count, read_);
      read_ += count;
      return static_cast<ssize_t>(count);
    }

   private:
    const Opening& opening_;
    size_t number_;
    std::string served_;
    size_t read_ = 0;
    int stats_ = 0;
  };

  std::vector<Opening> openings_;
};

// A file that changes while it is read is read again: what is loaded is
// one version the file held, never the start of one and the end of
// another, in every format.
TEST(DatabaseFile, AFileChangedWhileItIsReadIsReadAgainWhole) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const size_t half = format.text.size() / 2;
    {
      // Rewritten a line longer halfway through the first reading.
      ChangingFiles files({{format.text, format.changed, half},
                           {format.changed, format.changed}});
      EXPECT_EQ(LoadDatabase("/db", files)->PressDefinition("box", "B"),
                PressOf(format.changed, "B"));
      EXPECT_EQ(files.opened_, 2u);
    }
    {
      // Cut short halfway, then rewritten whole: the cut was never loaded.
      const std::string cut = format.text.substr(0, half);
      ChangingFiles files({{format.text, cut, half},
                           {cut, format.text, cut.size()},
                           {format.text, format.text}});
      EXPECT_EQ(LoadDatabase("/db", files)->PressDefinition("box", "B"),
                PressOf(format.text, "B"));
      EXPECT_EQ(files.opened_, 3u);
    }
  }
}

// A FIFO in the database's place would block the run for ever, waiting
// for a writer; a device such as /dev/zero would fill its memory.
TEST(DatabaseFile, WhatIsNotAPlainFileIsRefusedAtOnce) {
  TempFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_THAT([&] { LoadDatabase(path); },
                ::testing::ThrowsMessage<DatabaseError>(
                    "the signal database " + path +
                    " is not a plain file (a FIFO, a device or a folder): "
                    "name the file itself"));
  }
}

TEST(DatabaseFile, AFileThatNeverStaysTheSameIsRefusedByName) {
  const Format& format = kFormats[0];
  std::vector<ChangingFiles::Opening> openings(
      kReadAttempts, {format.text, format.changed, 10});
  ChangingFiles files(openings);
  EXPECT_THAT([&] { LoadDatabase("/home/me/signals.txt", files); },
              ::testing::ThrowsMessage<DatabaseError>(
                  "the signal database /home/me/signals.txt changed while it "
                  "was read, each of 6 times: run again once whatever writes "
                  "it is done"));
  EXPECT_EQ(files.opened_, static_cast<size_t>(kReadAttempts));
  // The pauses between readings leave a writer time to finish.
  EXPECT_EQ(files.paused_ms_, 10 + 20 + 40 + 80 + 160);
}

}  // namespace
}  // namespace zapline::ir::databases
