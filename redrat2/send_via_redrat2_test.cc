/*
 * Runs SendViaRedRat2 against fake RedRat2 components and compares the calls, pauses, messages and
 * releases they log with an expected sequence. Each table row gives a settings text, a button list
 * and a function that shapes the fakes, then the lines the run must leave. The rows follow a run
 * from finding the port (the reported ones first, then the port object) to sending the
 * definitions, with failures along the way. Order counts as much as content, since the expected
 * lines also fix when an object is released relative to the message. A separate test covers text
 * outside ASCII.
 */
#include "redrat2/send_via_redrat2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winapp.h"
#include "testing/fake_components.h"
#include "testing/scenario_table.h"

namespace {

using namespace zapline::fake;

// Configures port 1 and defines buttons 0 to 3 only. Rows rely on the gaps: 7, 9 and the empty
// name have no definition here, so adding such an entry would turn their expected message into a
// send.
const char kIni[] =
    "[General]\r\nPort=1\r\n"
    "[Buttons]\r\n0=d0\r\n1=d1\r\n2=d2\r\n3=d3\r\n";

// Builds a definition of 6003 characters: the repeated piece has 20, so the loop stops at exactly
// 6000 after 300 rounds, and the tail adds 3.
std::string LongDefinition() {
  std::string text;
  while (text.size() < 6000) text += "0000 006D 0022 0002 ";
  // The tail occurs nowhere else in the text, so a value cut at any length lacks it and cannot
  // equal the expected line.
  return text + "END";
}

// The table is built on the first call and kept for the life of the process, so the returned
// reference stays valid. Columns are the row's name, the settings text, the button list, the setup
// of the fakes and the expected log.
const std::vector<ScenarioRow>& Rows() {
  // In the log, the number after # counts objects of one kind from 0 in the order they were handed
  // out; it is not the port number. With ports 4, 1, 1 the matching port is port#1, and a port
  // from the port object takes the next free number, as port#2 does after two reported ones.
  static const std::vector<ScenarioRow> rows = {
      {"the typical run: the one reported port matches",
       kIni,
       "1,0,1,DELAY,2",
       [](Config& c) { c.ports = {1}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "port#0.SendSignal(\"d1\")", "port#0.SendSignal(\"d0\")",
        "port#0.SendSignal(\"d1\")", "sleep 100", "port#0.SendSignal(\"d2\")",
        "release port#0", "release rr2connections#0"}},

      {"no port reported: the port object is asked for the configured one",
       kIni,
       "2",
       [](Config&) {},
       {"create rr2connections", "rr2connections#0.GetCount()",
        "create rr2portobject", "rr2portobject#0.GetPortByNumber(1, -1)",
        "release rr2portobject#0", "port#0.SendSignal(\"d2\")",
        "release port#0", "release rr2connections#0"}},

      {"a negative count is no port either",
       "[General]\r\nPort=3\r\n[Buttons]\r\n1=d1\r\n",
       "1",
       [](Config& c) {
         // The port exists, yet the count below hides it: the expected log has no GetItem and goes
         // straight to GetPortByNumber.
         c.ports = {3};
         // Overrides the count that the list of ports would give, so GetCount succeeds with -2 and
         // must be treated like 0.
         c.count = -2;
       },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "create rr2portobject", "rr2portobject#0.GetPortByNumber(3, -1)",
        "release rr2portobject#0", "port#0.SendSignal(\"d1\")",
        "release port#0", "release rr2connections#0"}},

      {"the second of three ports matches: the third is never fetched",
       kIni,
       "0",
       [](Config& c) { c.ports = {4, 1, 1}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "rr2connections#0.GetItem(1)", "release port#0",
        "port#1.GetPortNumber()", "port#1.SendSignal(\"d0\")",
        "release port#1", "release rr2connections#0"}},

      {"no reported port matches: the port object's replaces the last one",
       kIni,
       "3",
       [](Config& c) { c.ports = {5, 7}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "rr2connections#0.GetItem(1)", "release port#0",
        "port#1.GetPortNumber()", "create rr2portobject",
        "rr2portobject#0.GetPortByNumber(1, -1)", "release port#1",
        "release rr2portobject#0", "port#2.SendSignal(\"d3\")",
        "release port#2", "release rr2connections#0"}},

      {"Port missing: 1 is meant",
       "[Buttons]\r\n1=d1\r\n",
       "1",
       [](Config& c) { c.ports = {2, 1}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "rr2connections#0.GetItem(1)", "release port#0",
        "port#1.GetPortNumber()", "port#1.SendSignal(\"d1\")",
        "release port#1", "release rr2connections#0"}},

      {"a negative port number is compared as a 32-bit number",
       "[General]\r\nPort=-1\r\n[Buttons]\r\n1=d1\r\n",
       "1",
       [](Config& c) { c.ports = {-1}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "port#0.SendSignal(\"d1\")", "release port#0",
        "release rr2connections#0"}},

      {"the connections class is not registered",
       kIni,
       "1",
       [](Config& c) { c.redrat2_connections.registered = false; },
       {"message: Failed to create RedRat2 Connections COM object, "
        "Error:80040154"}},

      {"the connections object does not run",
       kIni,
       "1",
       [](Config& c) { c.redrat2_connections.run = kRunFailed; },
       {"create rr2connections", "release rr2connections#0",
        "message: Failed to create RedRat2 Connections COM object, "
        "Error:80040005"}},

      {"no port matches and the port object cannot be made",
       kIni,
       "1",
       [](Config& c) {
         // Port 5 is not the configured port 1, so the search runs out and the port object is
         // needed.
         c.ports = {5};
         // The class is registered but making the object fails, so the create line is logged
         // before the message; the row with the unregistered class has no such line. The unmatched
         // port#0 is still held at that point and is released only after the message.
         c.redrat2_port_object.create = E_OUTOFMEMORY;
       },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "create rr2portobject",
        "message: Failed to create RedRat2 port COM object, Error:8007000e",
        "release port#0", "release rr2connections#0"}},

      {"no port reported and the port class is not registered",
       kIni,
       "1",
       [](Config& c) { c.redrat2_port_object.registered = false; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "message: Failed to create RedRat2 port COM object, Error:80040154",
        "release rr2connections#0"}},

      {"GetCount fails",
       kIni,
       "1",
       [](Config& c) {
         // This port would match, so only the failing count keeps the button from being sent.
         c.ports = {1};
         // The second argument says which call of that operation fails, counted from 1. The result
         // code and the text both have to turn up in the message.
         c.outcomes = {Fails(Op::kGetCount, 1, kNotReady, "No USB")};
       },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "message: RedRat2 COM Exception, Error:80040201, No USB",
        "release rr2connections#0"}},

      {"a failing GetItem is not skipped: the search ends there",
       kIni,
       "1",
       [](Config& c) {
         // The third port is the configured one. A search that skipped the failing second port
         // would reach it and send, which the expected log rules out.
         c.ports = {5, 6, 1};
         // Call 2 is GetItem(1), because indexes start at 0 and calls at 1. The expected log has
         // port#0 released although the call that was to replace it fails.
         c.outcomes = {Fails(Op::kGetItem, 2, E_FAIL, "Port vanished")};
       },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "rr2connections#0.GetItem(1)", "release port#0",
        "message: RedRat2 COM Exception, Error:80004005, Port vanished",
        "release rr2connections#0"}},

      {"a failing GetPortNumber ends the search",
       kIni,
       "1",
       [](Config& c) {
         // Both ports carry the configured number, so a search that went on after the first
         // failure would find the second and send.
         c.ports = {1, 1};
         // No description is given here, so the message ends right after the comma and space.
         c.outcomes = {Fails(Op::kGetPortNumber, 1, E_ACCESSDENIED)};
       },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "release port#0",
        "message: RedRat2 COM Exception, Error:80070005, ",
        "release rr2connections#0"}},

      {"GetItem hands out no port: GetPortNumber meets a null port",
       kIni,
       "1",
       [](Config& c) {
         // The second port would match if it were handed out, so the null result below decides the
         // outcome.
         c.ports = {5, 1};
         // The call itself succeeds but leaves a null port. No GetPortNumber line follows for it,
         // as there is no object to log one; the run must report 80004003 (E_POINTER) instead of
         // using the null pointer.
         c.outcomes = {NullResult(Op::kGetItem, 2)};
       },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "rr2connections#0.GetItem(1)", "release port#0",
        "message: RedRat2 COM Exception, Error:80004003, ",
        "release rr2connections#0"}},

      {"GetPortByNumber fails: port object, then port, then the message",
       kIni,
       "1",
       [](Config& c) {
         // A reported port that does not match is still held while the port object is asked, which
         // lets the row check its release too.
         c.ports = {5};
         // Both the port object and port#0 are released before the message, the connections object
         // after it. When making the port object fails instead, port#0 outlives the message.
         c.outcomes = {Fails(Op::kGetPortByNumber, 1, kNotReady,
                             "No RedRat2 on port 1")};
       },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "create rr2portobject", "rr2portobject#0.GetPortByNumber(1, -1)",
        "release rr2portobject#0", "release port#0",
        "message: RedRat2 COM Exception, Error:80040201, "
        "No RedRat2 on port 1",
        "release rr2connections#0"}},

      {"GetPortByNumber hands out no port: the first send meets it",
       kIni,
       "DELAY,1,2",
       [](Config& c) { c.outcomes = {NullResult(Op::kGetPortByNumber, 1)}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "create rr2portobject", "rr2portobject#0.GetPortByNumber(1, -1)",
        "release rr2portobject#0", "sleep 100",
        "message: RedRat2 COM Exception, Error:80004003, ",
        "release rr2connections#0"}},

      {"no port, and a button without a definition comes first",
       kIni,
       "DELAY,9,1",
       [](Config& c) { c.outcomes = {NullResult(Op::kGetPortByNumber, 1)}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "create rr2portobject", "rr2portobject#0.GetPortByNumber(1, -1)",
        "release rr2portobject#0", "sleep 100",
        "message: Failed to find the button definition 9 in the ini file "
        "\"{ini}\"",
        "release rr2connections#0"}},

      {"no port, and only pauses: no message",
       kIni,
       "DELAY, DELAY",
       [](Config& c) { c.outcomes = {NullResult(Op::kGetPortByNumber, 1)}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "create rr2portobject", "rr2portobject#0.GetPortByNumber(1, -1)",
        "release rr2portobject#0", "sleep 100", "sleep 100",
        "release rr2connections#0"}},

      {"the walk stops at the first button without a definition",
       kIni,
       "1,DELAY,7,3",
       [](Config& c) { c.ports = {1}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "port#0.SendSignal(\"d1\")", "sleep 100",
        "message: Failed to find the button definition 7 in the ini file "
        "\"{ini}\"",
        "release port#0", "release rr2connections#0"}},

      {"an empty definition counts as none",
       "[General]\r\nPort=1\r\n[Buttons]\r\n1=d1\r\n2=\r\n3=d3\r\n",
       "2,3",
       [](Config& c) { c.ports = {1}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "message: Failed to find the button definition 2 in the ini file "
        "\"{ini}\"",
        "release port#0", "release rr2connections#0"}},

      {"the empty token is looked up like any name",
       kIni,
       "1,,2",
       [](Config& c) { c.ports = {1}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "port#0.SendSignal(\"d1\")",
        "message: Failed to find the button definition  in the ini file "
        "\"{ini}\"",
        "release port#0", "release rr2connections#0"}},

      {"the empty token finds an entry with the empty key",
       "[General]\r\nPort=1\r\n[Buttons]\r\n=dE\r\n1=d1\r\n",
       "1,,1",
       [](Config& c) { c.ports = {1}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "port#0.SendSignal(\"d1\")", "port#0.SendSignal(\"dE\")",
        "port#0.SendSignal(\"d1\")", "release port#0",
        "release rr2connections#0"}},

      {"a failing send ends the walk with the component's description",
       kIni,
       "1,0,2",
       [](Config& c) {
         // The port matches at once, so the failure below falls in the sending and not in the
         // search.
         c.ports = {1};
         // The second send is button 0 of the list 1,0,2: d1 has gone out, d0 is logged as tried,
         // and d2 must not appear.
         c.outcomes = {Fails(Op::kRedRat2SendSignal, 2, kNotReady,
                             "Transmitter not ready")};
       },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "port#0.SendSignal(\"d1\")", "port#0.SendSignal(\"d0\")",
        "release port#0",
        "message: RedRat2 COM Exception, Error:80040201, "
        "Transmitter not ready",
        "release rr2connections#0"}},

      {"a port without error information gives an empty description",
       kIni,
       "1",
       [](Config& c) {
         c.ports = {1};
         // The port now offers no error information, so only the result code can reach the
         // message.
         c.redrat2_port.error_support = false;
         // The text is set on purpose: if it showed up after the code, the description would have
         // been taken from a port that does not offer one.
         c.outcomes = {Fails(Op::kRedRat2SendSignal, 1, E_FAIL, "unseen")};
       },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "port#0.SendSignal(\"d1\")", "release port#0",
        "message: RedRat2 COM Exception, Error:80004005, ",
        "release rr2connections#0"}},

      {"a definition longer than 5,000 characters arrives whole",
       "[General]\r\nPort=1\r\n[Buttons]\r\nlong=" + LongDefinition() +
           "\r\n",
       "long",
       [](Config& c) { c.ports = {1}; },
       {"create rr2connections", "rr2connections#0.GetCount()",
        "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
        "port#0.SendSignal(\"" + LongDefinition() + "\")", "release port#0",
        "release rr2connections#0"}},
  };
  return rows;
}

// Runs every row through the real SendViaRedRat2. A new case needs only a new row, not a new test.
TEST(SendViaRedRat2, Scenarios) {
  // The button list is passed by reference because SendViaRedRat2 consumes it.
  RunScenarios(Rows(), [](CWinApp& app, std::string& buttons) {
    SendViaRedRat2(app, buttons);
  });
}

// A definition in the settings file is ANSI text; the port receives the
// same characters in UTF-16.
TEST(SendViaRedRat2, DefinitionsReachThePortAsTheSameText) {
  // The bytes are spelled out so that the text does not depend on the encoding of the source file.
  // The l after \xA4 is no hex digit and so ends the escape; a letter from a to f there would be
  // read as part of it.
  const char utf8[] = "Kan\xC3\xA4l \xE2\x82\xAC";  // Kanäl €
  bool exact = false;
  const std::string ansi = AnsiFromUtf8(utf8, &exact);
  // Without an exact ANSI form the settings file could not hold this text, so a mismatch would say
  // nothing about the sending code; the test is skipped rather than failed.
  if (!exact) GTEST_SKIP() << "the ANSI code page has no such characters";
  // The file gets the ANSI bytes, while the expected line below uses the UTF-8 ones. Where the two
  // encodings differ, bytes passed on unconverted would not match.
  TableRun run("[General]\r\nPort=1\r\n[Buttons]\r\n1=" + ansi + "\r\n",
               [](Config& c) { c.ports = {1}; });
  // A named string is needed, since the call takes a non-const reference and uses the list up.
  std::string buttons = "1";
  SendViaRedRat2(run.app, buttons);
  // The whole log is compared, so an extra message or a missing release fails the test as surely
  // as a changed character does.
  EXPECT_EQ(run.scenario.Log(),
            (Lines{"create rr2connections", "rr2connections#0.GetCount()",
                   "rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
                   "port#0.SendSignal(\"" + std::string(utf8) + "\")",
                   "release port#0", "release rr2connections#0"}));
}

}  // namespace
