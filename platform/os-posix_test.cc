#include <gtest/gtest.h>

#include "platform/os.h"

namespace {

// Without a desktop a message is one line on standard error, whatever
// line breaks a token or a component's description brings.
TEST(PosixMessage, IsOneLineOnStandardError) {
  testing::internal::CaptureStderr();
  zapline::SystemOs().ShowMessage("zapline", "first\r\nsecond\nthird", MB_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zapline: first  second third\n");
}

}  // namespace
