// Bad input only Windows can be given: a settings file that another
// program holds open without sharing, so that it cannot be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zapline_app.h"
#include "platform/com.h"
#include "testing/fake_components.h"
#include "testing/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// Every lookup gives its default, so the RedRat2 on port 1 finds no
// definition for the button.
TEST(BadInput, ASettingsFileHeldWithoutSharingGivesEveryDefault) {
  zapline::TempDir dir;
  const std::string settings =
      dir.WriteFile("Zapline.ini", "[General]\r\nPort=2\r\n[Buttons]\r\n1=d1\r\n");
  const HANDLE held = CreateFileA(settings.c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  {
    zapline::fake::Config config;
    config.ports = {1};
    zapline::fake::Scenario scenario(config);
    scenario.os.module_file_name = dir.Path("Zapline.exe");
    scenario.os.arguments = {"1"};
    CZaplineApp app;
    app.InitInstance();
    EXPECT_EQ(scenario.os.Texts(),
              Lines{"Failed to find the button definition 1 in the ini file \"" +
                    settings + "\""});
  }
  CloseHandle(held);
}

}  // namespace
