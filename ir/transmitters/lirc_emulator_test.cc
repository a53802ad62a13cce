// The emulated device the LIRC tests send through, checked against
// Debian's ir-ctl, which knows the kernel's interface: if ir-ctl sends and
// describes the device as it would a real one, the emulator is faithful
// enough for our transmitter's tests.

#include <gtest/gtest.h>

#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"

namespace zapline::ir::transmitters {
namespace {

using peers::DeviceBehaviour;
using peers::EmulatedDevice;
using peers::WriteRecord;

TEST(LircEmulator, IrCtlDescribesAndSendsThroughIt) {
  EmulatedDevice device;
  std::string output;
  ASSERT_EQ(device.Run({"ir-ctl", "-f", "-d", device.Path()}, &output), 0)
      << output;
  EXPECT_NE(output.find("Device can send raw IR"), std::string::npos)
      << output;
  EXPECT_NE(output.find("Set carrier"), std::string::npos) << output;
  EXPECT_NE(output.find("Set transmitter (2 available)"), std::string::npos)
      << output;

  TempFolder folder;
  WriteFile(folder / "press.txt", "pulse 9000\nspace 4500\npulse 560\n");
  ASSERT_EQ(device.Run({"ir-ctl", "-d", device.Path(), "-c", "36000", "-D",
                        "30", "-e", "2", "--send", folder / "press.txt"},
                       &output),
            0)
      << output;
  const std::vector<WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].values, (std::vector<uint32_t>{9000, 4500, 560}));
  EXPECT_EQ(writes[0].error, 0);
  EXPECT_EQ(writes[0].carrier, 36000u);
  EXPECT_EQ(writes[0].duty_cycle, 30u);
  EXPECT_EQ(writes[0].mask, 2u);
  // The write blocked for the signal, rounded up to the 4 ms tick (and
  // not, say, for microseconds taken for milliseconds).
  EXPECT_GE(writes[0].end_ns - writes[0].start_ns, 16000000);
  EXPECT_LT(writes[0].end_ns - writes[0].start_ns, 1000000000);

  // The settings stay with the device for the next program.
  uint32_t carrier, duty, mask;
  device.Settings(&carrier, &duty, &mask);
  EXPECT_EQ(carrier, 36000u);
  EXPECT_EQ(duty, 30u);
  EXPECT_EQ(mask, 2u);
}

// The kernel's refusals as ir-ctl reports them: too many values for the
// device, more than 500 ms, and an answer for emitters the device lacks.
TEST(LircEmulator, RefusesWhatTheKernelRefuses) {
  DeviceBehaviour old_kernel;
  old_kernel.max_values = 255;
  EmulatedDevice device(old_kernel);
  TempFolder folder;
  std::string many;
  for (int i = 0; i < 128; ++i) many += "pulse 500\nspace 500\n";
  WriteFile(folder / "many.txt", many + "pulse 500\n");  // 257 values
  WriteFile(folder / "long.txt", "pulse 300000\nspace 150000\npulse 50001\n");
  WriteFile(folder / "fits.txt", "pulse 300000\nspace 150000\npulse 50000\n");
  std::string output;
  EXPECT_EQ(device.Run({"ir-ctl", "-d", device.Path(), "--send",
                        folder / "many.txt"}, &output), 74) << output;
  EXPECT_EQ(device.Run({"ir-ctl", "-d", device.Path(), "--send",
                        folder / "long.txt"}, &output), 74) << output;
  EXPECT_NE(output.find("Invalid argument"), std::string::npos) << output;
  EXPECT_EQ(device.Run({"ir-ctl", "-d", device.Path(), "--send",
                        folder / "fits.txt"}, &output), 0) << output;
  // A positive answer to the mask: ir-ctl warns and sends anyway.
  EXPECT_EQ(device.Run({"ir-ctl", "-d", device.Path(), "-e", "3", "--send",
                        folder / "fits.txt"}, &output), 0) << output;
  EXPECT_NE(output.find("only 2 available"), std::string::npos) << output;
  const std::vector<WriteRecord> writes = device.Writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].error, EINVAL);
  EXPECT_EQ(writes[0].values.size(), 257u);
  EXPECT_EQ(writes[1].error, EINVAL);
  EXPECT_EQ(writes[2].error, 0);
}

}  // namespace
}  // namespace zapline::ir::transmitters
