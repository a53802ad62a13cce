/*
 * Runs SendViaRedRat3 against fake RedRat3 components and compares the ordered log of creations,
 * calls, pauses, messages and final releases with what is expected. Most cases are rows of one
 * table, which pairs settings text, a button list and a change to the fakes' Config with the
 * expected lines; RunScenarios walks them. Two further tests set up their own run, one for
 * non-ASCII text and one for the settings path quoted in a message. Since whole logs are compared,
 * a changed order of lookups, calls or releases fails a row just as a missing call does.
 */
#include "redrat3/send_via_redrat3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winapp.h"
#include "testing/fake_components.h"
#include "testing/scenario_table.h"
#include "testing/temp_dir.h"

namespace {

using namespace zapline::fake;

// Handed to SendViaRedRat3 as an argument, not looked up in the settings: rows whose settings have
// no RedRat3Name still expect GetDevice("RR3 Lounge").
const char kName[] = "RR3 Lounge";

// Complete settings, used by the rows that are about something else. The values hold blanks, a
// backslash path and a plus sign, which have to reach the components unchanged.
const char kIni[] =
    "[General]\r\nRedRat3Name=RR3 Lounge\r\n"
    "SignalDatabase=C:\\RedRat\\Sky Signals.xml\r\n"
    "DeviceName=Sky+ HD\r\n";

// What the components see of kIni.
const char kLoad[] = "database#0.LoadFile(\"C:\\RedRat\\Sky Signals.xml\")";
// The fakes log an interface argument by the object's name. Numbers count from 0 within a kind, so
// #0 on both sides says that the first device gets the first database.
const char kAttach[] = "device#0.SetSignalDatabase(database#0)";

// The log line of one send: Send("1") gives device#0.SendSignal("Sky+ HD", "1"). It fits only rows
// whose DeviceName is the one in kIni.
std::string Send(const std::string& signal) {
  return "device#0.SendSignal(\"Sky+ HD\", \"" + signal + "\")";
}

// A row is fixed text and cannot know the path of its run's settings file, so {ini} holds that
// place in the message.
const char kAskForDatabase[] =
    "message: Please specify a \"SignalDatabase\" value in the ini file "
    "\"{ini}\"";
// Expected only where SignalDatabase has a value: that setting is checked first, and with both
// empty its message is the only one.
const char kAskForDevice[] =
    "message: Please specify a \"DeviceName\" value in the ini file "
    "\"{ini}\"";
// 80004003 is E_POINTER. The text ends after the comma and blank because no component was called
// that could have left a description; the rows using it accordingly have no SetSignalDatabase
// line.
const char kNoDevice[] = "message: RedRat3 COM Exception, Error:80004003, ";

// The expected lines also fix when objects go. The database is released before the device and the
// connections object last. When a component call fails, database and device are gone before the
// message appears; when the database cannot be created, the message comes first, with the device
// still held. Moving a message or an object's scope in the code under test therefore shows up
// here.
const std::vector<ScenarioRow>& Rows() {
  // A row's trailing false is reads_settings. It marks the rows that must end before any settings
  // lookup: GetDevice failing, and the connections object not being created. Rows without it get
  // no such check.
  static const std::vector<ScenarioRow> rows = {
      {"the typical run: load, attach, send each button for the device",
       kIni,
       "1,0, DELAY ,2",
       [](Config&) {},
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, kAttach, Send("1"), Send("0"), "sleep 100",
        Send("2"), "release database#0", "release device#0",
        "release rr3connections#0"}},

      {"names absent from the database and look-alikes of DELAY are sent",
       kIni,
       "delay,CH UP,DELAY2",
       [](Config&) {},
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, kAttach, Send("delay"), Send("CH UP"),
        Send("DELAY2"), "release database#0", "release device#0",
        "release rr3connections#0"}},

      {"both settings empty: only the SignalDatabase message",
       "[General]\r\nRedRat3Name=RR3 Lounge\r\nSignalDatabase=\r\n"
       "DeviceName=\r\n",
       "1",
       [](Config&) {},
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        kAskForDatabase, "release device#0", "release rr3connections#0"}},

      {"no settings file at all: the SignalDatabase message",
       "",
       "1",
       [](Config&) {},
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        kAskForDatabase, "release device#0", "release rr3connections#0"}},

      {"DeviceName missing: no database is made",
       "[General]\r\nSignalDatabase=signals.xml\r\n",
       "1",
       [](Config&) {},
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        kAskForDevice, "release device#0", "release rr3connections#0"}},

      {"GetDevice fails with SignalDatabase empty: the COM error, no lookup",
       "[General]\r\nRedRat3Name=RR3 Lounge\r\n",
       "1",
       [](Config& c) {
         // SignalDatabase is absent from this row's settings, so a lookup made before GetDevice's
         // result is examined would show the request for that value instead of the COM error. No
         // device was handed out, hence no device release.
         c.outcomes = {
             Fails(Op::kGetDevice, 1, kNotReady, "No RedRat3 of that name")};
       },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "message: RedRat3 COM Exception, Error:80040201, "
        "No RedRat3 of that name",
        "release rr3connections#0"},
       false},

      {"GetDevice hands out no device: settings read, database made and "
       "loaded, then E_POINTER at SetSignalDatabase",
       kIni,
       "1,2",
       [](Config& c) { c.outcomes = {NullResult(Op::kGetDevice, 1)}; },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, "release database#0", kNoDevice,
        "release rr3connections#0"}},

      {"GetDevice hands out no device and SignalDatabase is empty",
       "[General]\r\nDeviceName=Sky+ HD\r\n",
       "1",
       [](Config& c) { c.outcomes = {NullResult(Op::kGetDevice, 1)}; },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        kAskForDatabase, "release rr3connections#0"}},

      {"only pauses: everything made, loaded and attached, no message",
       kIni,
       "DELAY,DELAY",
       [](Config&) {},
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, kAttach, "sleep 100", "sleep 100",
        "release database#0", "release device#0",
        "release rr3connections#0"}},

      {"only pauses and no device: the attachment fails before any pause",
       kIni,
       "DELAY,DELAY",
       [](Config& c) { c.outcomes = {NullResult(Op::kGetDevice, 1)}; },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, "release database#0", kNoDevice,
        "release rr3connections#0"}},

      {"empty tokens are sent as empty signal names",
       kIni,
       ",1,,2, ",
       [](Config&) {},
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, kAttach, Send(""), Send("1"), Send(""),
        Send("2"), Send(""), "release database#0", "release device#0",
        "release rr3connections#0"}},

      {"a list of blanks is one empty signal name",
       kIni,
       "   ",
       [](Config&) {},
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, kAttach, Send(""), "release database#0",
        "release device#0", "release rr3connections#0"}},

      {"a failing send ends the walk with the device's description",
       kIni,
       "1,DELAY,2,3,DELAY",
       [](Config& c) {
         // The 2 counts SendSignal calls, not tokens. In "1,DELAY,2,3,DELAY" the pause makes no
         // call, so the second call sends "2", the third token; "3" and the last DELAY must leave
         // no trace.
         c.outcomes = {Fails(Op::kRedRat3SendSignal, 2, kNotReady,
                             "Signal 2 not found for Sky+ HD")};
       },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, kAttach, Send("1"), "sleep 100", Send("2"),
        "release database#0", "release device#0",
        "message: RedRat3 COM Exception, Error:80040201, "
        "Signal 2 not found for Sky+ HD",
        "release rr3connections#0"}},

      {"a device without error information gives an empty description",
       kIni,
       "1",
       [](Config& c) {
         // The device no longer answers ISupportErrorInfo, so whatever error information is on the
         // thread may not be taken as its own.
         c.redrat3_device.error_support = false;
         // The fake still leaves "unseen" on the thread. The expected message stops after
         // "80004005, ", which proves that the text was not picked up.
         c.outcomes = {Fails(Op::kRedRat3SendSignal, 1, E_FAIL, "unseen")};
       },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, kAttach, Send("1"), "release database#0",
        "release device#0", "message: RedRat3 COM Exception, Error:80004005, ",
        "release rr3connections#0"}},

      {"LoadFile fails: nothing is attached or sent",
       kIni,
       "1",
       [](Config& c) {
         // The database exists by now but is not attached, so both it and the device have to be
         // released, in that order, before the message.
         c.outcomes = {
             Fails(Op::kLoadFile, 1, E_ACCESSDENIED, "Cannot read the file")};
       },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, "release database#0", "release device#0",
        "message: RedRat3 COM Exception, Error:80070005, "
        "Cannot read the file",
        "release rr3connections#0"}},

      {"SetSignalDatabase fails: nothing is sent",
       kIni,
       "1",
       [](Config& c) {
         // A call is logged with its arguments even when it answers a failure, so kAttach is still
         // expected; the absence of any Send line is what the row is about.
         c.outcomes = {Fails(Op::kSetSignalDatabase, 1, E_INVALIDARG,
                             "Database has no devices")};
       },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", kLoad, kAttach, "release database#0",
        "release device#0",
        "message: RedRat3 COM Exception, Error:80070057, "
        "Database has no devices",
        "release rr3connections#0"}},

      {"the connections class is not registered",
       kIni,
       "1",
       [](Config& c) { c.redrat3_connections.registered = false; },
       {"message: Failed to create RedRat3 Connections COM object, "
        "Error:80040154"},
       false},

      {"the connections object does not run",
       kIni,
       "1",
       [](Config& c) { c.redrat3_connections.run = kRunFailed; },
       {"create rr3connections", "release rr3connections#0",
        "message: Failed to create RedRat3 Connections COM object, "
        "Error:80040005"},
       false},

      {"the connections object lacks its interface",
       kIni,
       "1",
       [](Config& c) { c.redrat3_connections.query = E_NOINTERFACE; },
       {"create rr3connections", "release rr3connections#0",
        "message: Failed to create RedRat3 Connections COM object, "
        "Error:80004002"},
       false},

      {"the database cannot be made: message, then device and connections",
       kIni,
       "1",
       [](Config& c) { c.signal_database.create = E_OUTOFMEMORY; },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database",
        "message: Failed to create RedRat3 Signal Database COM object, "
        "Error:8007000e",
        "release device#0", "release rr3connections#0"}},

      {"the database class is not registered",
       kIni,
       "1",
       [](Config& c) { c.signal_database.registered = false; },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "message: Failed to create RedRat3 Signal Database COM object, "
        "Error:80040154",
        "release device#0", "release rr3connections#0"}},

      {"the database does not run: its object goes before the message",
       kIni,
       "1",
       [](Config& c) { c.signal_database.run = kRunFailed; },
       {"create rr3connections", "rr3connections#0.GetDevice(\"RR3 Lounge\")",
        "create database", "release database#0",
        "message: Failed to create RedRat3 Signal Database COM object, "
        "Error:80040005",
        "release device#0", "release rr3connections#0"}},
  };
  return rows;
}

TEST(SendViaRedRat3, Scenarios) {
  // Fits the three-argument function to the table's two-argument form by supplying the same
  // RedRat3 name for every row.
  const auto send = [](CWinApp& app, std::string& buttons) {
    SendViaRedRat3(app, buttons, kName);
  };
  // FullLog is needed here because Log leaves QueryInterface lines out, so the row comparison
  // alone would not notice such a query.
  RunScenarios(Rows(), send, [](const ScenarioRow& row, TableRun& run) {
    // GetDevice's result is the device interface itself.
    for (const std::string& line : run.scenario.FullLog())
      EXPECT_EQ(line.find("QueryInterface(IRedRat3Device)"), std::string::npos)
          << line;
    if (!row.reads_settings) {
      // The application opens its settings at the first lookup and, where
      // the file is parsed once, keeps what it read: a file changed after
      // the run shows through only if the run made no lookup at all.
      run.folder.WriteFile("Zapline.ini",
                           "[General]\r\nSignalDatabase=written later\r\n");
      // With an empty default, neither a value kept from the run nor a failed lookup can pass for
      // the new text.
      EXPECT_EQ(run.app.GetProfileString("General", "SignalDatabase", ""),
                "written later")
          << "the settings were read during the run";
    }
  });
}

// Settings and the button list are ANSI text; the components receive the
// same characters in UTF-16.
TEST(SendViaRedRat3, TextReachesTheComponentsAsTheSameCharacters) {
  const std::string name = "B\xC3\xBCro";                      // Büro
  const std::string path = "Sign\xC3\xA4le \xC2\xB5.xml";      // Signäle µ.xml
  // The literal is split because a hex escape takes in every hex digit that follows; unsplit, the
  // c of "che" would become part of \xBC.
  const std::string device = "Fernseher K\xC3\xBC" "che";      // Fernseher Küche
  const std::string button = "Kan\xC3\xA4l \xC3\xA9t\xC3\xA9"; // Kanäl été
  bool exact = true;
  // Converts one text and gathers into exact whether all conversions so far were lossless; the
  // separate flag keeps a later success from hiding an earlier loss.
  const auto ansi = [&exact](const std::string& utf8) {
    bool this_exact = false;
    const std::string text = AnsiFromUtf8(utf8, &this_exact);
    exact = exact && this_exact;
    return text;
  };
  const std::string ansi_name = ansi(name);
  const std::string ansi_path = ansi(path);
  const std::string ansi_device = ansi(device);
  const std::string ansi_button = ansi(button);
  if (!exact) GTEST_SKIP() << "the ANSI code page has no such characters";
  TableRun run("[General]\r\nSignalDatabase=" + ansi_path +
               "\r\nDeviceName=" + ansi_device + "\r\n");
  // The DELAY after the accented name shows that the list is still split and the pause recognised
  // behind non-ASCII bytes.
  std::string buttons = ansi_button + ",DELAY";
  SendViaRedRat3(run.app, buttons, ansi_name);
  // The expected lines use the UTF-8 originals, since the fakes log BSTRs as UTF-8. With code page
  // 1252, for example, ü goes in as the byte FC, must arrive as U+00FC and is logged as C3 BC.
  EXPECT_EQ(run.scenario.Log(),
            (Lines{"create rr3connections",
                   "rr3connections#0.GetDevice(\"" + name + "\")",
                   "create database",
                   "database#0.LoadFile(\"" + path + "\")",
                   "device#0.SetSignalDatabase(database#0)",
                   "device#0.SendSignal(\"" + device + "\", \"" + button +
                       "\")",
                   "sleep 100", "release database#0", "release device#0",
                   "release rr3connections#0"}));
}

// A message names the settings file by its full path, as set; a path with
// blanks and non-ASCII letters is quoted unchanged.
TEST(SendViaRedRat3, MessagesQuoteTheSettingsFileAsSet) {
  bool exact = false;
  const std::string folder_name = AnsiFromUtf8("Zap \xC3\xA9t\xC3\xA9", &exact);
  if (!exact) GTEST_SKIP() << "the ANSI code page has no such characters";
  zapline::TempDir folder;
  const std::string inner = folder.Path(folder_name);
  ASSERT_TRUE(zapline::MakeFolder(inner));
  const std::string ini = zapline::JoinPath(inner, "My Zapline.ini");
  // DeviceName is left out on purpose to provoke a message that quotes the path. Getting that
  // message, and not the one for SignalDatabase, also shows that this very file was read.
  ASSERT_TRUE(zapline::WriteFileBytes(
      ini, "[General]\r\nSignalDatabase=signals.xml\r\n"));
  // Has to exist before the call: it registers the fake classes and catches the message box.
  Scenario scenario;
  CWinApp app;
  app.SetProfileName(ini);
  std::string buttons = "1";
  SendViaRedRat3(app, buttons, kName);
  EXPECT_EQ(scenario.os.Texts(),
            Lines{"Please specify a \"DeviceName\" value in the ini file \"" +
                  ini + "\""});
}

}  // namespace
