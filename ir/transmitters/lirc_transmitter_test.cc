#include "ir/transmitters/lirc_transmitter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lirc.h>
#include <unistd.h>


#include "ir/transmitters/capture.h"
#include "ir/definition.h"
#include "ir/transmitters/lirc_devices.h"
#include "ir/transmitters/open_transmitter.h"
#include "ir/test_files.h"

namespace zapline::ir::transmitters {
namespace {

// Turns the outcome into one string, so that a path that opens by mistake shows up as "opened"
// against the expected message. The transmitter itself is dropped at once.
std::string OpenError(const std::string& path) {
  try {
    LircTransmitter::Open(path, kAllEmitters);
  } catch (const TransmitError& error) {
    return error.what();
  }
  return "opened";
}

// No LIRC device on a build machine: what the transmitter makes of paths
// that are not one. A plain file stands in for the device; it answers
// ioctls with ENOTTY, which the transmitter takes for "not a LIRC device"
// (every LIRC device answers LIRC_GET_FEATURES) rather than guess.
TEST(LircTransmitter, RefusesWhatIsNotATransmitterAndSaysWhatToDo) {
  TempFolder folder;
  const std::string stand_in = folder / "lirc0";
  // The file has to exist: without it the open would fail first and give the "no IR transmitter"
  // text, as lirc3 does below.
  WriteFile(stand_in, "");
  EXPECT_EQ(OpenError(stand_in),
            stand_in + " is not a LIRC device (it does not answer LIRC "
                       "requests): name a /dev/lircN device");
  // A character device, as a LIRC node is, and still refused: the answer to the features request
  // decides, not the type of the node.
  EXPECT_EQ(OpenError("/dev/null"),
            "/dev/null is not a LIRC device (it does not answer LIRC "
            "requests): name a /dev/lircN device");
  EXPECT_EQ(OpenError(folder / "lirc3"),
            "no IR transmitter at " + (folder / "lirc3") +
                ": plug it in, or choose one of the devices /dev/lirc* "
                "(\"ir-ctl -f -d DEVICE\" shows what each can do)");
  EXPECT_EQ(OpenError(folder.Path()),
            folder.Path() + " is a folder, not a LIRC device: name a "
                            "/dev/lircN device");
  EXPECT_EQ(ReadFile(stand_in), "");  // nothing was written to it
}

// Calls DeviceErrorText directly with an errno, so these cases need no device that really fails.
TEST(LircTransmitter, DescribesWhatTheKernelAnswers) {
  EXPECT_EQ(DeviceErrorText("/dev/lirc1", ENODEV, "send through"),
            "the IR transmitter at /dev/lirc1 has gone (unplugged?): plug it "
            "back in and run again");
  // No such node here, so no group to name.
  EXPECT_EQ(DeviceErrorText("/dev/lirc1", EACCES, "open"),
            "no permission to use /dev/lirc1: see its group with \"ls -l "
            "/dev/lirc1\", then add the user who runs Zapline to group GROUP "
            "with \"sudo usermod -aG GROUP USER\" and log in again (a new "
            "group counts from the next login)");
  EXPECT_EQ(DeviceErrorText("/dev/lirc1", EBUSY, "open"),
            "/dev/lirc1 is busy: another program is using it; stop that "
            "program or try again");
  // EIO has no advice of its own. It shows the general form, in which the third argument completes
  // "cannot ..." and the system's text for the errno follows.
  EXPECT_EQ(DeviceErrorText("/dev/lirc1", EIO, "send through"),
            "cannot send through /dev/lirc1: Input/output error");
}

// Against the stand-in, with the features a device claims: what is
// refused before anything reaches it.
class StandInDevice : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so path_ can be used here although it is
  // declared further down.
  StandInDevice() { WriteFile(path_, ""); }

  // Goes through the constructor that takes known features, because Open would refuse a plain file
  // at its features request. The caller gets the object without a copy or move, which the class
  // does not allow; the object takes over the descriptor.
  LircTransmitter Make(uint32_t features) {
    const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return LircTransmitter(fd, path_, features);
  }

  // Has to stay above path_, which is built from it: members are initialised in the order of their
  // declaration.
  TempFolder folder_;
  const std::string path_ = folder_ / "lirc0";
};

TEST_F(StandInDevice, RefusesUnmodulatedLightWhenTheCarrierCannotBeSet) {
  LircTransmitter device = Make(LIRC_CAN_SEND_PULSE);
  try {
    // The leading 0100 marks a Pronto code without a carrier. The device claims pulses but not
    // LIRC_CAN_SET_SEND_CARRIER, so Send has no way to switch the carrier off.
    device.Send(ParseRecording("0100 006D 0001 0000 0156 00AB"));
    // Reached when Send returns without throwing; without this line the test would then pass.
    ADD_FAILURE() << "sent";
  } catch (const TransmitError& error) {
    EXPECT_EQ(std::string(error.what()),
              path_ + " cannot switch its carrier off, so it cannot send an "
                      "unmodulated signal (Pronto 0100, carrier 0): learn "
                      "the signal as a modulated one");
  }
  EXPECT_EQ(ReadFile(path_), "");
}

// A device that claims it can set its carrier is asked to; the stand-in's
// ENOTTY then stops the send before anything is written.
TEST_F(StandInDevice, SetsTheCarrierBeforeWritingWhenItCan) {
  LircTransmitter device =
      Make(LIRC_CAN_SEND_PULSE | LIRC_CAN_SET_SEND_CARRIER);
  try {
    device.Send(ParseRecording("+9000 -4500 +560"));
    ADD_FAILURE() << "sent";
  } catch (const TransmitError& error) {
    EXPECT_EQ(std::string(error.what()),
              path_ + " is not a LIRC device (it does not answer LIRC "
                      "requests): name a /dev/lircN device");
    // The errno has to travel with the text, so that callers can tell the cause without parsing
    // the message.
    EXPECT_EQ(error.OsError(), ENOTTY);
  }
  EXPECT_EQ(ReadFile(path_), "");
}

// Each row gives a name, its kind and the path to open. "lirc0" gains the /dev/ prefix and
// "lircd:tv-room:8765" is kept whole, while a slash makes "lircd.d/capture.txt" a file in spite of
// its start.
TEST(ClassifyName, TellsDevicesFromCaptureFiles) {
  struct Case {
    const char* name;
    NameKind kind;
    const char* path;
  };
  const Case cases[] = {
      {"lirc0", NameKind::kLircDevice, "/dev/lirc0"},
      {"lirc12", NameKind::kLircDevice, "/dev/lirc12"},
      {"/dev/lirc0", NameKind::kLircDevice, "/dev/lirc0"},
      {"/dev/lirc-tx", NameKind::kLircDevice, "/dev/lirc-tx"},
      {"/tmp/capture.txt", NameKind::kCaptureFile, "/tmp/capture.txt"},
      {"./capture.txt", NameKind::kCaptureFile, "./capture.txt"},
      {"captures/sky.txt", NameKind::kCaptureFile, "captures/sky.txt"},
      {"lircd", NameKind::kLircDaemon, "lircd"},
      {"lircd:/run/lirc/lircd", NameKind::kLircDaemon,
       "lircd:/run/lirc/lircd"},
      {"lircd:tv-room:8765", NameKind::kLircDaemon, "lircd:tv-room:8765"},
      {"lircd.d/capture.txt", NameKind::kCaptureFile, "lircd.d/capture.txt"},
      {"lirc", NameKind::kInvalid, ""},
      {"lircX", NameKind::kInvalid, ""},
      {"SkyBox", NameKind::kInvalid, ""},
      {"capture.txt", NameKind::kInvalid, ""},
      // The rule is only the name's shape: opening this one then fails.
      {"/dev/", NameKind::kCaptureFile, "/dev/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value no row expects, so ClassifyName has to write the path each time: for kInvalid it
    // must empty it, not leave it alone.
    std::string path = "unchanged";
    EXPECT_EQ(ClassifyName(c.name, &path), c.kind);
    EXPECT_EQ(path, c.path);
  }
}

TEST(OpenTransmitter, OpensACaptureFileAndRefusesOtherNames) {
  TempFolder folder;
  const std::string capture = folder / "capture.txt";
  const std::unique_ptr<Transmitter> transmitter = OpenTransmitter(capture);
  EXPECT_EQ(transmitter->Name(), capture);
  // Name() alone would match for another kind of transmitter given the same path; the cast proves
  // which class was chosen.
  EXPECT_NE(dynamic_cast<CaptureTransmitter*>(transmitter.get()), nullptr);
  try {
    // No slash and not of the lirc shape, so kInvalid as in the table above; the message then
    // offers the forms that would work.
    OpenTransmitter("SkyBox");
    ADD_FAILURE() << "opened";
  } catch (const TransmitError& error) {
    EXPECT_EQ(std::string(error.what()),
              "no RedRat3 called \"SkyBox\": name a LIRC device (lirc0 or "
              "/dev/lirc0), the LIRC daemon (lircd, lircd:/path/to/socket "
              "or lircd:HOST:PORT) or a capture file (a path with a /, such "
              "as ~/zapline-capture.txt)");
  }
}

// sysfs as the kernel lays it out: /sys/class/rc/rcN/lircM/uevent.
TEST(ListLircDevices, FindsTheLircChildrenOfRemoteControllersInOrder) {
  // The folders cover what the listing must pass over: a child that is not lirc (input3), a
  // controller without one (rc3) and a folder not named rcN (other).
  TempFolder sys;
  WriteFile(sys / "rc0/lirc10/uevent", "MAJOR=251\nMINOR=10\nDEVNAME=lirc10\n");
  WriteFile(sys / "rc0/input3/uevent", "");
  WriteFile(sys / "rc1/lirc1/uevent", "DEVNAME=lirc1\n");
  // Still found as /dev/lirc2 below, so the folder's name has to serve when DEVNAME is absent.
  WriteFile(sys / "rc2/lirc2/uevent", "MAJOR=251\n");  // no DEVNAME
  WriteFile(sys / "rc3/uevent", "DRIVER=no-lirc\n");
  WriteFile(sys / "rc4/lirc4/uevent", "DEVNAME=lirc4\n");
  WriteFile(sys / "other/lirc9/uevent", "DEVNAME=lirc9\n");
  std::vector<std::string> asked;
  const std::vector<LircDevice> found =
      ListLircDevices(sys.Path(), "/dev", [&](const std::string& path) {
        asked.push_back(path);
        return path != "/dev/lirc4";  // a receiver
      });
  // Ordered by number, not by text or by controller: lirc10 sits under rc0 and would sort before
  // lirc2 as text, yet comes last.
  EXPECT_EQ(found, (std::vector<LircDevice>{{1, "/dev/lirc1"},
                                            {2, "/dev/lirc2"},
                                            {10, "/dev/lirc10"}}));
  // lirc1, lirc2, lirc4 and lirc10 are each asked about once. lirc4 is asked and turned down,
  // whereas lirc9 under "other" is not asked about.
  EXPECT_EQ(asked.size(), 4u);
  // A sysfs without the folder means no devices, not an error. The callback accepts any path, so
  // the empty list comes from the missing folder.
  EXPECT_EQ(ListLircDevices(sys / "missing", "/dev",
                            [](const std::string&) { return true; }),
            std::vector<LircDevice>{});
}

}  // namespace
}  // namespace zapline::ir::transmitters
