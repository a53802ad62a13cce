#include "ir/transmitters/capture_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "ir/definition.h"
#include "ir/test_files.h"
#include "ir/transmitters/capture.h"
#include "ir/transmitters/capture_run.h"
#include "testing/without_root.h"

namespace zapline::ir::transmitters {
namespace {

namespace fs = std::filesystem;

// Another user's id, for files "someone else" put in a shared folder.
constexpr uid_t kOtherUser = 65534;

std::string UserShown(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  const std::string number = "uid " + std::to_string(uid);
  return entry ? std::string(entry->pw_name) + " (" + number + ")" : number;
}

// A press that ends its file: its silence is one a receiver times out in.
IrSignal Press() { return ParseRecording("+9000 -4500 +560 -200000"); }

// The command line of the replay script beside the capture `path`.
std::string CommandLine(const std::string& path) {
  const std::string text = ReadFile(ReplayFileName(path));
  return text.substr(text.rfind("ir-ctl"));
}

// The command line of a capture of three presses of Press().
std::string ThreePresses(const std::string& path) {
  return "ir-ctl -d /dev/lirc0 -g 200000 --send " + path + " --send " +
         CaptureFileName(path, 2) + " --send " + CaptureFileName(path, 3) +
         "\n";
}

// A capture in a sticky folder anyone may write to, as /tmp is, beside a
// private folder holding what a planted link points at.
class PlantedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "planting another user's files needs root";
    fs::create_directory(shared_);
    ASSERT_EQ(chmod(shared_.c_str(), 01777), 0);
    fs::create_directory(private_);
  }
  std::string File(size_t number) const {
    return CaptureFileName(path_, number);
  }
  // Makes `path` as another user would: a link to `target`, or a file.
  static void PlantLink(const std::string& path, const std::string& target) {
    fs::create_symlink(target, path);
    ASSERT_EQ(lchown(path.c_str(), kOtherUser, kOtherUser), 0);
  }
  static void PlantFile(const std::string& path, const std::string& text) {
    WriteFile(path, text);
    ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0);
  }
  // What a run of one press into the capture says when it refuses, or ""
  // when it takes the press.
  std::string Refusal() const {
    return RunCapture(path_, {Press()});
  }
  // A capture of two files, and its replay script, as a run leaves them.
  void CaptureTwoFiles() const {
    ASSERT_EQ(RunCapture(path_, {Press(), Press()}), "");
  }

  TempFolder folder_;
  const std::string shared_ = folder_ / "shared";
  const std::string private_ = folder_ / "private";
  const std::string path_ = shared_ + "/capture.txt";
  const std::string victim_ = private_ + "/victim";
};

// Every name the capture writes was planted as a link to a file of the
// user's own: no run writes through one, nor truncates what it points at.
TEST_F(PlantedFile, NoLinkIsFollowedAndWhatItPointsAtStaysAsItWas) {
  for (const bool empty_victim : {true, false}) {
    for (const std::string& planted : {path_, File(2), ReplayFileName(path_),
                                       ReplayFileName(path_) + ".new"}) {
      SCOPED_TRACE(planted);
      const std::string victim = empty_victim ? "" : "precious\n";
      WriteFile(victim_, victim);
      // The script's new copy is planted before the capture's first run,
      // which writes the script whole.
      const bool fresh = planted == ReplayFileName(path_) + ".new";
      if (planted != path_ && !fresh) CaptureTwoFiles();
      fs::remove(planted);
      PlantLink(planted, victim_);
      const std::string refusal = Refusal();
      if (fresh) {
        // The script's new copy has a fresh name of its own.
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(ReadFile(ReplayFileName(path_)).rfind("#!/bin/sh\n", 0), 0u);
      } else {
        EXPECT_EQ(refusal, "the " +
                               std::string(planted == ReplayFileName(path_)
                                               ? "replay script "
                                               : "capture file ") +
                               planted +
                               " is a symbolic link: a capture follows none, "
                               "since someone else could have put it there; "
                               "name the file itself");
      }
      EXPECT_EQ(ReadFile(victim_), victim);
      EXPECT_EQ(fs::read_symlink(planted), victim_);
      fs::remove_all(shared_);
      fs::create_directory(shared_);
      ASSERT_EQ(chmod(shared_.c_str(), 01777), 0);
    }
  }
}

// As the kernel's protected_regular does: in a sticky folder anyone may
// write to, a file that belongs to neither this user nor the folder's
// owner is refused, even one exactly as Zapline writes it. Elsewhere, or
// the folder's owner's, it is used.
TEST_F(PlantedFile, AnotherUsersFileInASharedFolderIsRefusedAndLeftAlone) {
  CaptureTwoFiles();
  const std::string script = ReadFile(ReplayFileName(path_));
  const std::string first = ReadFile(path_);
  for (const std::string& planted : {ReplayFileName(path_), File(2), path_}) {
    SCOPED_TRACE(planted);
    ASSERT_EQ(chown(planted.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(
        Refusal(),
        std::string(planted == ReplayFileName(path_) ? "the replay script "
                                                     : "the capture file ") +
            planted + " belongs to " + UserShown(kOtherUser) +
            ", another user, in " + shared_ +
            ", a folder anyone may write to: it may have been put there "
            "to catch what Zapline writes; remove it, or keep the "
            "capture in a folder of your own (~/zapline-capture.txt)");
    // Neither taken as Zapline's nor written to.
    EXPECT_EQ(ReadFile(ReplayFileName(path_)), script);
    EXPECT_EQ(ReadFile(path_), first);
    EXPECT_FALSE(fs::exists(File(3)));
    ASSERT_EQ(chown(planted.c_str(), 0, 0), 0);
  }

  // The folder's owner's files are the folder's own.
  ASSERT_EQ(chown(shared_.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chown(ReplayFileName(path_).c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(Refusal(), "");
  // A folder no one else may write to: its files are its user's choice.
  ASSERT_EQ(chmod(shared_.c_str(), 0755), 0);
  ASSERT_EQ(chown(shared_.c_str(), 0, 0), 0);
  ASSERT_EQ(chown(File(2).c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(Refusal(), "");
}

// Names that are not plain files are refused at once: a FIFO, opened to
// read, would wait for a writer for ever, and /dev/zero never ends.
TEST_F(PlantedFile, AFifoOrADeviceIsRefusedAtOnce) {
  for (const std::string& planted : {ReplayFileName(path_), File(2), path_}) {
    SCOPED_TRACE(planted);
    CaptureTwoFiles();
    fs::remove(planted);
    ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0);
    const bool script = planted == ReplayFileName(path_);
    EXPECT_EQ(Refusal(),
              std::string(script ? "the replay script " : "the capture file ") +
                  planted + " is not a plain file: " +
                  (planted == path_ ? "name a file to append to"
                                    : "remove it, or name another capture"));
    fs::remove_all(shared_);
    fs::create_directory(shared_);
  }
}

// A file is read with a bound: a capture file of more than ir-ctl could
// send from it is refused, and a replay script of more than a command
// line could hold is not taken as Zapline's (the files are read instead).
TEST(CaptureFolderBound, ALargeFileIsNotReadWhole) {
  TempFolder folder;
  const std::string path = folder / "capture.txt";
  EXPECT_EQ(RunCapture(path, {Press(), Press()}), "");
  fs::resize_file(ReplayFileName(path), kMaxReplayScriptBytes + 1);
  EXPECT_EQ(RunCapture(path, {Press()}), "");
  EXPECT_EQ(CommandLine(path), ThreePresses(path));

  fs::resize_file(CaptureFileName(path, 3), kMaxCaptureFileBytes + 1);
  EXPECT_EQ(RunCapture(path),
            "the capture file " + CaptureFileName(path, 3) +
                " holds more than 1 MiB, far more than ir-ctl sends from one "
                "file: name a new file, or remove this one");
}

// A replay script its user may not write to (as an earlier run by
// another user in a folder both may write left it) is written afresh, by
// renaming a new copy over it, rather than ending the run.
TEST(CaptureFolderRights, AScriptThisUserMayNotWriteToIsWrittenAfresh) {
  TempFolder folder;
  const std::string box = folder / "box";
  fs::create_directory(box);
  ASSERT_EQ(chmod(box.c_str(), 0777), 0);
  const std::string path = box + "/capture.txt";
  ASSERT_EQ(RunCapture(path, {Press(), Press()}), "");
  for (size_t n = 1; n <= 2; ++n)
    ASSERT_EQ(chmod(CaptureFileName(path, n).c_str(), 0666), 0);
  const std::string script = ReplayFileName(path);
  ASSERT_EQ(chmod(script.c_str(), 0555), 0);
  RunWithoutRootsRights(folder.Path(), [&] {
    EXPECT_EQ(RunCapture(path, {Press()}), "");
    EXPECT_EQ(CommandLine(path), ThreePresses(path));
  });
}

// "~/" is the home folder: HOME, as a shell reads it.
TEST(CapturePath, TildeIsTheHomeFolder) {
  TempFolder folder;
  const char* home = getenv("HOME");
  const std::string saved = home ? home : "";
  setenv("HOME", (folder.Path() + "/").c_str(), 1);
  EXPECT_EQ(CapturePath("~/cap.txt"), folder / "cap.txt");
  {
    CaptureTransmitter capture("~/cap.txt");
    EXPECT_EQ(capture.Name(), folder / "cap.txt");
    capture.Send(ParseRecording("+9000 -4500"));
  }
  EXPECT_EQ(ReadFile(folder / "cap.txt"),
            "carrier 38000\npulse 9000\nspace 4500\n");
  EXPECT_EQ(CapturePath("./~/cap.txt"), "./~/cap.txt");
  EXPECT_EQ(CapturePath("~user/cap.txt"), "~user/cap.txt");
  if (home)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
}

// The shipped settings put a capture in the home folder of the user who
// runs them, where no one else can plant its files, never in a folder
// anyone may write to.
TEST(ShippedSettings, PutTheCaptureInTheUsersHome) {
  size_t captures = 0;
  for (const auto& entry :
       fs::directory_iterator(ZAPLINE_SOURCE_DIR "/examples/linux")) {
    if (entry.path().extension() != ".ini") continue;
    std::istringstream lines(ReadFile(entry.path().string()));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("RedRat3Name=", 0) != 0) continue;
      const std::string name = line.substr(12);
      if (name.find('/') == std::string::npos || name.rfind("/dev/", 0) == 0)
        continue;
      ++captures;
      EXPECT_EQ(name.rfind("~/", 0), 0u) << entry.path() << ": " << line;
    }
  }
  EXPECT_GT(captures, 0u);
}

}  // namespace
}  // namespace zapline::ir::transmitters
