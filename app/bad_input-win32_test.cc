// Bad input only Windows can be given: a settings file that another
// program holds open without sharing, so that it cannot be read.

#include <gtest/gtest.h>

#include <string>

#include "app/bad_input_test.h"
#include "platform/com.h"
#include "testing/temp_dir.h"

namespace {

// Every lookup gives its default, so the RedRat2 on port 1 finds no
// definition for the button.
TEST(BadInput, ASettingsFileHeldWithoutSharingGivesEveryDefault) {
  zapline::TempDir dir;
  const std::string settings =
      dir.WriteFile("Zapline.ini", "[General]\r\nPort=2\r\n[Buttons]\r\n1=d1\r\n");
  const HANDLE held = CreateFileA(settings.c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  zapline::ExpectEveryDefault(dir);
  CloseHandle(held);
}

}  // namespace
