#include "app/zapline_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_os.h"

namespace {

using Texts = std::vector<std::string>;

const char kUsage[] = "Usage: Zapline ButtonsToSend";

// Command lines that hold no button list: the usage box and nothing else,
// whatever the executable is called.
TEST(SendButtons, WithoutAButtonListShowsTheUsageOnly) {
  const std::vector<std::vector<std::string>> command_lines = {
      {}, {"/x"}, {"-x", "/y"}, {""}};
  for (const auto& arguments : command_lines) {
    zapline::FakeOs os;
    os.module_file_name = "C:\\Tools\\Renamed.exe";
    os.arguments = arguments;
    CZaplineApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(os.Texts(), Texts{kUsage});
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].title, "Renamed");
    EXPECT_EQ(os.messages[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(os.sleeps.empty());
    EXPECT_EQ(app.ProfileName(), "C:\\Tools\\Renamed.ini");
    EXPECT_EQ(app.ExitInstance(), 1);
  }
}

TEST(CommandLine, TheFirstPlainArgumentIsTheButtonList) {
  const struct {
    std::vector<std::string> arguments;
    const char* file_name;
  } cases[] = {
      {{"1,0,1"}, "1,0,1"},
      {{"1,", "0,", "1"}, "1,"},
      {{"/p", "-q", "5,DELAY"}, "5,DELAY"},
      {{"   "}, "   "},
      {{"a", "b"}, "a"},
  };
  for (const auto& c : cases) {
    zapline::FakeOs os;
    os.arguments = c.arguments;
    CWinApp app;
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_strFileName, c.file_name);
  }
}

TEST(ExitInstance, TellsWhetherAMessageWasShown) {
  zapline::FakeOs os;
  CWinApp app;
  EXPECT_EQ(app.ExitInstance(), 0);
  AfxMessageBox("something went wrong");
  EXPECT_EQ(app.ExitInstance(), 1);
  EXPECT_EQ(app.MessageBoxesShown(), 1);
}

}  // namespace
