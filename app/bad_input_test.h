#ifndef ZAPLINE_APP_BAD_INPUT_TEST_H_
#define ZAPLINE_APP_BAD_INPUT_TEST_H_

// What the bad-input tests of every platform share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zapline_app.h"
#include "testing/fake_components.h"
#include "testing/temp_dir.h"

namespace zapline {

// A whole run "Zapline.exe 1" from `dir` with a RedRat2 on port 1, where
// whatever stands at `dir`'s Zapline.ini cannot be read as a settings
// file: every lookup gives its default, so the one message is that
// button 1 has no definition in that file. Returns the components' log.
inline std::vector<std::string> ExpectEveryDefault(const TempDir& dir) {
  const std::string settings = dir.Path("Zapline.ini");
  fake::Config config;
  config.ports = {1};
  fake::Scenario scenario(config);
  scenario.os.module_file_name = dir.Path("Zapline.exe");
  scenario.os.arguments = {"1"};
  CZaplineApp app;
  app.InitInstance();
  EXPECT_EQ(scenario.os.Texts(),
            std::vector<std::string>{
                "Failed to find the button definition 1 in the ini file \"" +
                settings + "\""});
  return scenario.Log();
}

}  // namespace zapline

#endif  // ZAPLINE_APP_BAD_INPUT_TEST_H_
