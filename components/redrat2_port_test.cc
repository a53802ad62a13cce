// The RedRat2 port object opening the emulated LIRC device
// (testing/lirc_emulator). Only programs the test runs are emulated, so the
// test runs itself again under the emulator for the part that opens it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "components/com_object.h"
#include "components/left_error_test.h"
#include "components/redrat2_objects.h"
#include "testing/lirc_emulator/emulated_device.h"

namespace zapline::component {
namespace {

using peers::EmulatedDevice;

const char kUnderEmulator[] = "ZAPLINE_TEST_UNDER_EMULATOR";

// Emitter option 0 names no emitter: the device would take it as a mask
// and stay silent for this run and every later one, so it is refused
// before anything is set or sent.
TEST(RedRat2PortOnADevice, EmitterOptionZeroIsRefusedAndNothingIsSet) {
  if (const char* device = std::getenv(kUnderEmulator)) {
    auto* factory = new RedRat2PortFactory;
    IRedRat2Port* port = nullptr;
    EXPECT_EQ(factory->GetPortByNumber(9, 0, &port), E_INVALIDARG);
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(LeftErrorDescription(),
              "emitter choice 0 for " + std::string(device) +
                  " is neither -1 (the emitters as they are) nor a mask of "
                  "emitters (1 = the first)");
    factory->Release();
    return;
  }
  EmulatedDevice device;  // /dev/lirc9: port 9
  ASSERT_EQ(device.Path(), "/dev/lirc9");
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = '\0';
  std::string output;
  EXPECT_EQ(device.Run({self, "--gtest_filter=RedRat2PortOnADevice.*"},
                       &output,
                       {std::string(kUnderEmulator) + "=" + device.Path()}),
            0)
      << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_TRUE(device.Writes().empty());
  uint32_t carrier, duty, mask;
  device.Settings(&carrier, &duty, &mask);
  EXPECT_EQ(mask, 3u);  // the device's own: both emitters
}

}  // namespace
}  // namespace zapline::component
