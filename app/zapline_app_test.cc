#include "app/zapline_app.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testing/fake_components.h"
#include "testing/fake_os.h"
#include "testing/temp_dir.h"

namespace {

using Texts = std::vector<std::string>;

const char kUsage[] = "Usage: Zapline ButtonsToSend";

// Command lines that hold no button list: the usage box and nothing else,
// whatever the executable is called.
TEST(SendButtons, WithoutAButtonListShowsTheUsageOnly) {
  const std::vector<std::vector<std::string>> command_lines = {
      {}, {"/x"}, {"-x", "/y"}, {""}, {"-"}};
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

// The hook opens an apartment for the run and closes exactly that one: on
// a thread with no apartment of its own (as the program's main thread
// starts) none is left open, and one opened around it stays open. Each
// case runs on a new thread, which starts without an apartment.
TEST(InitInstance, ClosesTheApartmentItOpened) {
  const struct {
    bool outer;
    HRESULT opened_after;  // what CoInitialize answers after the hook
  } cases[] = {{false, S_OK}, {true, S_FALSE}};
  for (const auto& c : cases) {
    HRESULT outer = E_UNEXPECTED;
    HRESULT after = E_UNEXPECTED;
    std::thread([&] {
      if (c.outer) outer = CoInitialize(nullptr);
      {
        zapline::FakeOs os;
        CZaplineApp app;
        app.InitInstance();
      }
      after = CoInitialize(nullptr);
      if (SUCCEEDED(after)) CoUninitialize();
      if (SUCCEEDED(outer)) CoUninitialize();
    }).join();
    if (c.outer) {
      EXPECT_EQ(outer, S_OK);
    }
    EXPECT_EQ(after, c.opened_after)
        << (c.outer ? "the hook closed the apartment opened around it"
                    : "the hook left its apartment open");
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
      // An empty argument is no list and takes no list's place.
      {{"", "5"}, "5"},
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

// RedRat3Name alone chooses the transmitter family; with no components
// installed, the family shows in the creation failure.
TEST(SendButtons, RedRat3NameChoosesTheTransmitter) {
  const char kRedRat2[] =
      "Failed to create RedRat2 Connections COM object, Error:80040154";
  const char kRedRat3[] =
      "Failed to create RedRat3 Connections COM object, Error:80040154";
  const struct {
    const char* settings;  // null: no settings file at all
    const char* list;
    const char* message;
  } cases[] = {
      {nullptr, "1", kRedRat2},
      {"[General]\r\nPort=2\r\n", "1", kRedRat2},
      {"[General]\r\nRedRat3Name=\r\n", "1", kRedRat2},
      {"[Other]\r\nRedRat3Name=RR3\r\n", "1", kRedRat2},
      {"[General]\r\nRedRat3Name=RR3\r\n", "1", kRedRat3},
      {"[general]\r\nredrat3name = RR3\r\n", "DELAY", kRedRat3},
      // A list of blanks is a list: its one empty token goes to the back end.
      {"[General]\r\nRedRat3Name=RR3\r\n", "   ", kRedRat3},
  };
  for (const auto& c : cases) {
    zapline::TempDir dir;
    if (c.settings) dir.WriteFile("Zapline.ini", c.settings);
    zapline::fake::Config config;
    config.redrat2_connections.registered = false;
    config.redrat3_connections.registered = false;
    zapline::fake::Scenario scenario(config);
    scenario.os.module_file_name = dir.Path("Zapline.exe");
    scenario.os.arguments = {c.list};
    CZaplineApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(scenario.os.Texts(), Texts{c.message})
        << (c.settings ? c.settings : "(no file)");
    EXPECT_EQ(app.ExitInstance(), 1);
  }
}

// A whole run: settings beside the executable, the list from the command
// line, silence and exit status 0 on success.
TEST(SendButtons, AGoodRunIsSilent) {
  zapline::TempDir dir;
  dir.WriteFile("Zapline.ini",
                "[General]\r\nPort=1\r\n[Buttons]\r\n1=one\r\n0=zero\r\n"
                "2=two\r\n");
  zapline::fake::Config config;
  config.ports = {1};
  zapline::fake::Scenario scenario(config);
  scenario.os.module_file_name = dir.Path("Zapline.exe");
  scenario.os.arguments = {"/s", "1,0,1,DELAY,2", "9"};
  CZaplineApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(scenario.Log(),
            (Texts{"create rr2connections", "rr2connections#0.GetCount()",
                   "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
                   "port#0.SendSignal(\"one\")", "port#0.SendSignal(\"zero\")",
                   "port#0.SendSignal(\"one\")", "sleep 100",
                   "port#0.SendSignal(\"two\")", "release port#0",
                   "release rr2connections#0"}));
  EXPECT_EQ(app.ExitInstance(), 0);
}

// Port 0 is a port like any other (on Linux the first LIRC device,
// /dev/lirc0, the shipped example's setting): it is looked for among the
// connected ports and sent through.
TEST(SendButtons, SendsThroughPortZero) {
  zapline::TempDir dir;
  dir.WriteFile("Zapline.ini",
                "[General]\r\nPort=0\r\n[Buttons]\r\n1=one\r\n");
  zapline::fake::Config config;
  config.ports = {2, 0};
  zapline::fake::Scenario scenario(config);
  scenario.os.module_file_name = dir.Path("Zapline.exe");
  scenario.os.arguments = {"1"};
  CZaplineApp app;
  app.InitInstance();
  EXPECT_EQ(scenario.Log(),
            (Texts{"create rr2connections", "rr2connections#0.GetCount()",
                   "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
                   "rr2connections#0.GetItem(1)", "release port#0",
                   "port#1.GetPortNumber()", "port#1.SendSignal(\"one\")",
                   "release port#1", "release rr2connections#0"}));
  EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
