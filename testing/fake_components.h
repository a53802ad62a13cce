#ifndef ZAPLINE_TESTING_FAKE_COMPONENTS_H_
#define ZAPLINE_TESTING_FAKE_COMPONENTS_H_

// The tests' shared helpers (testing/): fakes of the makers' components
// (this header) and of the operating system (fake_os.h), the back ends'
// scenario tables (scenario_table.h), temporary folders (temp_dir.h), the
// emulated LIRC device (lirc_emulator/) and Debian's lircd started for a
// test (lircd_daemon.h). They may use what they help to test, never
// components/; only tests, benchmarks and fuzzers use them.
//
// Stand-ins for the transmitter makers' COM components, for tests.
//
// Each fake object's table of operations is built slot by slot from
// tables in fake_components.cc, indexed by slot number and written from
// the components' published slots, not from the program's interface
// declarations: a method the program declares at the wrong position calls
// a slot nobody listed, which records "unexpected slot N" and fails the
// test. The fakes know their interfaces' identifiers from their own copy,
// too. Every slot function takes the object pointer first and uses
// STDMETHODCALLTYPE, as COM's C binding does.
//
//   Slots served (beyond IUnknown's 0-2):
//     RedRat2 connections  7 GetItem(LONG, port**)   8 GetCount(LONG*)
//     RedRat2 port object  7 GetPortByNumber(LONG, LONG, port**)
//     RedRat2 port         7 GetPortNumber(LONG*)    9 SendSignal(BSTR)
//     RedRat3 connections  8 GetDevice(BSTR, device**)
//     RedRat3 device      24 SendSignal(BSTR, BSTR) 25 SetSignalDatabase(db*)
//     signal database      7 LoadFile(BSTR)
//   Every object also answers QueryInterface for IUnknown and its own
//   interface and, as its Behaviour says, ISupportErrorInfo (slot 3
//   InterfaceSupportsErrorInfo) and IRunnableObject (slot 4 Run).
//
// Use: fill a Config, make a Scenario of it, run the code under test,
// compare Log() with what should have happened.
//
//   fake::Config config;
//   config.ports = {3, 1};
//   config.outcomes = {fake::Fails(fake::Op::kRedRat2SendSignal, 2,
//                                  E_FAIL, "Port busy")};
//   fake::Scenario scenario(config);
//   SendViaRedRat2(app, buttons);
//   EXPECT_EQ(scenario.Log(), (Lines{"create rr2connections", ...}));
//
// A Scenario opens a COM apartment and registers a class factory
// (CoRegisterClassObject, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE) at the
// real class identifier of every class its Config registers, so creation
// goes through the platform's own CoCreateInstance and OleRun. It also
// puts a FakeOs in place whose message boxes and pauses land in the log.
// When it ends it revokes the factories and fails the test for every fake
// object whose reference count is not back to zero, and when not as many
// BSTRs are live as when it began (testing/live_strings.h): every string
// handed out during the scenario, by the components' error information or
// by the program, must have been freed.
//
// Log lines (Log() shows the first group, FullLog() all of them):
//   create rr2connections                 a class factory asked for one
//   rr2connections#0.GetItem(0)           a call and its arguments
//   port#1.SendSignal("1:2:3")            BSTRs as UTF-8 in quotes;
//   port#1.SendSignal(null)                 a null BSTR as null
//   device#0.SetSignalDatabase(database#0)  interface arguments by name
//   release port#0                        a reference count reached zero
//   message: Failed to ...                a message box, its text
//   sleep 100                             a pause, its milliseconds
//   unexpected slot 8 on port#0           a failure of the test as well
//   port#0 used after release (Release)   a failure of the test as well
//   -- anything --                        a test's own Note()
//  FullLog() only:
//   port#0.QueryInterface(ISupportErrorInfo)
//   port#0.InterfaceSupportsErrorInfo(IRedRat2Port)
//   rr2connections#0.Run()
//   port#0.AddRef() = 2, port#0.Release() = 1  (calls through the table)
// Objects are named by kind and creation order within the kind, from 0;
// GetItem and GetPortByNumber hand out a new port on every call, and
// SetSignalDatabase keeps no reference to the database it is given.
// An interface a test declares to call the fakes must have external
// linkage: in an unnamed namespace the compiler may assume that nothing
// implements it and compile the call away.

#include <optional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "testing/fake_os.h"

namespace zapline {
namespace fake {

// What Log() and FullLog() give, and what tests compare them with.
using Lines = std::vector<std::string>;

enum class Kind {
  kRedRat2Connections,  // "rr2connections", a class
  kRedRat2PortObject,   // "rr2portobject", a class
  kRedRat2Port,         // "port", handed out by the two above
  kRedRat3Connections,  // "rr3connections", a class
  kRedRat3Device,       // "device", handed out by GetDevice
  kSignalDatabase,      // "database", a class
};

// The operations whose outcome a scenario chooses.
enum class Op {
  kGetItem,
  kGetCount,
  kGetPortByNumber,
  kGetPortNumber,
  kRedRat2SendSignal,
  kGetDevice,
  kRedRat3SendSignal,
  kSetSignalDatabase,
  kLoadFile,
};

// What one call of an operation answers. `call` counts the calls of `op`
// over the whole scenario (all objects together) from 1; 0 means every
// call. A call that no outcome names succeeds.
struct Outcome {
  Op op;
  int call = 0;
  HRESULT hr = S_OK;
  // Left on the thread as error information (CreateErrorInfo,
  // SetErrorInfo) before the call returns, as a real component does; the
  // text is UTF-8. None: the thread's error information is not touched.
  std::optional<std::string> description;
  // An interface out-parameter comes back null (with `hr`).
  bool null_result = false;
};

Outcome Fails(Op op, int call, HRESULT hr,
              std::optional<std::string> description = std::nullopt);
Outcome NullResult(Op op, int call);

struct Behaviour {
  // Classes only: whether the class is registered, what its factory's
  // CreateInstance answers, and what QueryInterface for the class's own
  // interface answers (negative: refused, nothing handed out).
  bool registered = true;
  HRESULT create = S_OK;
  HRESULT query = S_OK;
  // Whether the object answers IRunnableObject, and what Run answers.
  bool runnable = true;
  HRESULT run = S_OK;
  // Whether the object answers ISupportErrorInfo, and what
  // InterfaceSupportsErrorInfo answers for the object's own interface
  // (S_FALSE for any other).
  bool error_support = true;
  HRESULT supports = S_OK;
};

struct Config {
  Behaviour redrat2_connections;
  Behaviour redrat2_port_object;
  Behaviour redrat2_port;
  Behaviour redrat3_connections;
  Behaviour redrat3_device;
  Behaviour signal_database;
  // The port numbers of the ports GetItem hands out, by index; an index
  // outside them answers E_INVALIDARG.
  std::vector<LONG> ports;
  // What GetCount answers; the number of `ports` when not set.
  std::optional<LONG> count;
  std::vector<Outcome> outcomes;

  Behaviour& Of(Kind kind);
};

class Scenario {
 public:
  explicit Scenario(const Config& config = Config());
  // Revokes the factories, fails the test for each object (factories
  // included) still referenced, clears the thread's error information,
  // fails the test for BSTRs not freed, and closes the apartment.
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  std::vector<std::string> Log() const;
  std::vector<std::string> FullLog() const;
  // Adds a line of the test's own, shown as "-- text --".
  void Note(const std::string& text);

  // A new object of `kind` made directly (not through a factory), with one
  // reference that the caller owns; a port gets `port_number`.
  IUnknown* New(Kind kind, LONG port_number = 0);
  // The same, as the interface the test calls it through.
  template <class Interface>
  Interface* New(Kind kind, LONG port_number = 0) {
    return reinterpret_cast<Interface*>(New(kind, port_number));
  }

  // The current reference count of a fake object, by pointer (any of its
  // interfaces) or by name ("port#0"); -1 for something not a fake.
  long References(const IUnknown* object) const;
  long References(const std::string& name) const;
  // The names of the fake objects whose count is not zero (the factories,
  // registered until the end, are not counted here).
  std::vector<std::string> Unreleased() const;
  // The fake of that name, or null; no reference is added.
  IUnknown* Object(const std::string& name) const;

  FakeOs os;

  struct State;

 private:
  State* state_;
};

// A log without its AddRef/Release lines (final releases stay): what was
// asked of the objects, whatever the platform's COM does with counts.
std::vector<std::string> WithoutCounts(const std::vector<std::string>& log);

// UTF-8 text as the ANSI code page has it (WideCharToMultiByte, CP_ACP):
// what the program starts from when the user typed that text. `exact` is
// set false when the code page has no character for some of it.
std::string AnsiFromUtf8(const std::string& utf8, bool* exact = nullptr);

// Conversions between UTF-8 and UTF-16 of the tests' own, independent of
// the platform's code pages; an unpaired surrogate comes out as \u{XXXX}.
std::u16string Utf16FromUtf8(const std::string& utf8);
std::string Utf8FromUtf16(const std::u16string& utf16);

}  // namespace fake
}  // namespace zapline

#endif  // ZAPLINE_TESTING_FAKE_COMPONENTS_H_
