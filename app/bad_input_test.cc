// Whole runs on input nobody should give the program: huge lists and
// settings files, NUL bytes, bytes that are no text, format directives in
// names and descriptions, components that answer nonsense. Each run ends
// with the message or the result the program documents for it, and the
// scenario checks that every component reference was given back.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "app/bad_input_test.h"
#include "app/zapline_app.h"
#include "redrat2/redrat2_interfaces.h"
#include "testing/fake_components.h"
#include "testing/scenario_table.h"
#include "testing/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
namespace fake = zapline::fake;
using namespace std::string_literals;

// The size rows below are cut from this 1,048,576, so their list, token or definition comes out at
// about a megabyte.
const size_t kMegabyte = 1 << 20;

// Without a RedRat3Name a run goes to the RedRat2 ports; kRedRat3 below sets one and has no
// Buttons section, because its tokens go to the device as signal names.
const char kRedRat2[] = "[General]\r\nPort=1\r\n[Buttons]\r\n1=d1\r\n2=d2\r\n";
const char kRedRat3[] =
    "[General]\r\nRedRat3Name=RR3\r\nSignalDatabase=db.txt\r\n"
    "DeviceName=Box\r\n";

void OnePort(fake::Config& c) { c.ports = {1}; }

// Reserves the whole length first, so that a text of a megabyte is not copied again and again as
// it grows.
std::string Repeated(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// "prefix0,prefix1,...": `count` names.
std::string Names(const std::string& prefix, size_t count) {
  std::string list;
  for (size_t i = 0; i < count; ++i) {
    // The comma goes before each name but the first, so the list ends without an empty token.
    if (i) list += ',';
    list += prefix + std::to_string(i);
  }
  return list;
}

// The log line expected for a definition sent to a port. `port` is the index in Config::ports, not
// the port's number: with ports {7, 1}, port number 1 logs as port#1 and number 7 as port#0.
std::string Port(const std::string& definition, int port = 0) {
  return "port#" + std::to_string(port) + ".SendSignal(\"" + definition +
         "\")";
}
std::string Device(const std::string& device, const std::string& signal) {
  return "device#0.SendSignal(\"" + device + "\", \"" + signal + "\")";
}
// The settings path is not known while the rows are built, so {ini} stays in the text until Check
// puts the run's own path there.
std::string NoDefinition(const std::string& button) {
  return "Failed to find the button definition " + button +
         " in the ini file \"{ini}\"";
}

// The last three fields have defaults, so a row that leaves them out expects nothing sent, no
// message and no pause, and Check holds the run to that too. `components` may be null, which
// leaves the fake configuration as it is.
struct Row {
  const char* name;
  std::string settings;
  std::string list;
  std::function<void(fake::Config&)> components;
  // What reached the transmitter, in order.
  Lines sent = {};
  // The one message, if any; {ini} stands for the settings file's path.
  std::string message = {};
  size_t pauses = 0;
};

// Copies of what Check needs, since the scenario and the application are gone once Start returns.
struct RunResult {
  Lines sent;
  Lines messages;
  size_t pauses = 0;
  std::string settings_path;
};

// One start of the program with `arguments`, its settings file holding
// `settings` (written as `settings_name` beside Zapline.exe in `folder`).
RunResult Start(const zapline::TempDir& dir, const std::string& folder,
          const std::string& settings, std::vector<std::string> arguments,
          const std::function<void(fake::Config&)>& components) {
  const std::string home = folder.empty() ? dir.path() : dir.Path(folder);
  if (!folder.empty()) {
    EXPECT_TRUE(zapline::MakeFolder(home));
  }
  EXPECT_TRUE(zapline::WriteFileBytes(zapline::JoinPath(home, "Zapline.ini"),
                                      settings));
  fake::Config config;
  // An empty std::function throws when called, and the rows for RedRat3 pass null here. The
  // configuration has to be complete at this point, because the scenario is built from it next.
  if (components) components(config);
  fake::Scenario scenario(config);
  scenario.os.module_file_name = zapline::JoinPath(home, "Zapline.exe");
  scenario.os.arguments = std::move(arguments);
  // Declared after the scenario, so it is destroyed first, while the fake system and components
  // still exist.
  CZaplineApp app;
  // False is expected of good and failed runs alike; what tells them apart is the messages.
  EXPECT_FALSE(app.InitInstance());

  RunResult run;
  // The log also holds other component calls, such as the creation of objects. This keeps the
  // sends of ports and devices alike, in their order.
  for (const std::string& line : scenario.Log())
    if (line.find(".SendSignal(") != std::string::npos) run.sent.push_back(line);
  run.messages = scenario.os.Texts();
  run.pauses = scenario.os.sleeps.size();
  run.settings_path = app.ProfileName();
  return run;
}

// The ASSERTs leave only this function, so a row that fails does not keep the rows after it from
// running.
void Check(const Row& row, const RunResult& run) {
  // Lists of a hundred thousand lines: sizes and ends first, for a short
  // failure message.
  ASSERT_EQ(run.sent.size(), row.sent.size());
  // The sizes are equal by now, so this one test keeps front() and back() off both empty lists.
  if (!row.sent.empty()) {
    EXPECT_EQ(run.sent.front().substr(0, 200), row.sent.front().substr(0, 200));
    EXPECT_EQ(run.sent.back().substr(0, 200), row.sent.back().substr(0, 200));
  }
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both lists on a failure.
  EXPECT_TRUE(run.sent == row.sent);
  Lines expected;
  if (!row.message.empty())
    expected.push_back(fake::WithIniPath(row.message, run.settings_path));
  // Must stop here on a difference, or messages[0] below could index an empty list.
  ASSERT_EQ(run.messages.size(), expected.size());
  if (!expected.empty()) {
    EXPECT_EQ(run.messages[0].size(), expected[0].size());
    EXPECT_TRUE(run.messages[0] == expected[0])
        << run.messages[0].substr(0, 200);
  }
  EXPECT_EQ(run.pauses, row.pauses);
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  {
    // 1 MB of pauses before the one button: each pause is taken, nothing
    // read or sent for them.
    const size_t pauses = kMegabyte / 6 + 1;
    // "DELAY," is 6 characters: 1048576 / 6 gives 174762, and one more makes 174763 pauses,
    // 1048578 characters, just over the megabyte.
    rows.push_back({"a 1 MB list of pauses and one button", kRedRat2,
                    Repeated("DELAY,", pauses) + "1", OnePort,
                    {Port("d1")}, "", pauses});
  }
  {
    const std::string token(kMegabyte, 'x');
    rows.push_back({"a 1 MB token that names no button: quoted whole",
                    kRedRat2, token, OnePort, {}, NoDefinition(token)});
  }
  // Two known names and 99,998 unknown ones make the 100,000. Both known buttons are sent before
  // unknown0 is reported, so names are looked up as they are reached, not checked beforehand.
  rows.push_back({"100,000 tokens, RedRat2: the first unknown name stops the "
                  "run",
                  kRedRat2, "1,2," + Names("unknown", 99998), OnePort,
                  {Port("d1"), Port("d2")}, NoDefinition("unknown0")});
  {
    Lines sent;
    for (int i = 0; i < 100000; ++i)
      sent.push_back(Device("Box", "unknown" + std::to_string(i)));
    rows.push_back({"100,000 unknown names, RedRat3: each is the device's to "
                    "refuse",
                    kRedRat3, Names("unknown", 100000), nullptr, sent});
  }
  {
    // The piece is 20 characters, so 1048576 / 20 = 52428 of them and the last four digits make
    // 1048564 characters. The settings have no Port line, so this row also relies on the default,
    // port 1.
    const std::string definition =
        Repeated("0000 006D 0022 0002 ", kMegabyte / 20) + "0000";
    rows.push_back({"a 1 MB definition reaches the port whole",
                    "[Buttons]\r\n1=" + definition + "\r\n", "1", OnePort,
                    {Port(definition)}});
  }
  {
    std::string settings = "[General]\r\nPort=1\r\n[Buttons]\r\n";
    for (int i = 0; i < 100000; ++i)
      settings += "k" + std::to_string(i) + "=d" + std::to_string(i) + "\r\n";
    rows.push_back({"100,000 Buttons keys: the last, the first and one "
                    "between are found",
                    settings, "k99999,k0,k54321", OnePort,
                    {Port("d99999"), Port("d0"), Port("d54321")}});
  }
  {
    // A thousand values of a thousand bytes, each of a letter of its own.
    const auto value = [](int i) { return std::string(1000, static_cast<char>('a' + i % 26)); };
    // The two values asked for differ in their letter: 999 % 26 is 11, so b999 is all 'l', while
    // b0 is all 'a'. A value taken from the wrong key would show.
    std::string settings = "[Buttons]\r\n";
    for (int i = 0; i < 1000; ++i)
      settings += "b" + std::to_string(i) + "=" + value(i) + "\r\n";
    rows.push_back({"1 MB of values: each lookup gives its own whole",
                    settings, "b999,b0", OnePort,
                    {Port(value(999)), Port(value(0))}});
  }
  // The s suffix keeps the bytes after each NUL; a plain literal would end the settings at the
  // first one. "ab\0cd" reads as ab, and the key "2\0junk" is found as 2.
  rows.push_back({"NUL bytes in the file end a name or a value",
                  "[General]\r\nPort=1\r\n[Buttons]\r\n1=ab\0cd\r\n2\0junk=two\r\n"s,
                  "1,2", OnePort, {Port("ab"), Port("two")}});
  rows.push_back({"a file of NUL bytes holds nothing: port 1, no definition",
                  std::string(4096, '\0'), "1", OnePort, {}, NoDefinition("1")});
  // The last token, \xFF, is only the beginning of the key \xFF\xC3, and must not match it.
  rows.push_back({"bytes that are no text name a button byte for byte",
                  "[Buttons]\r\n\xFF\xC3=d1\r\n\xC3\x28=d2\r\n", "\xC3\x28,\xFF\xC3,\xFF",
                  OnePort, {Port("d2"), Port("d1")}, NoDefinition("\xFF")});
  rows.push_back({"a token with format directives is quoted, not used",
                  kRedRat2, "1,%s%n%x%%", OnePort, {Port("d1")},
                  NoDefinition("%s%n%x%%")});
  rows.push_back({"a component's description with format directives is "
                  "quoted",
                  kRedRat2, "1,2",
                  [](fake::Config& c) {
                    c.ports = {1};
                    // The second SendSignal fails, so d1 goes out, and d2 is in the log as well
                    // because the call reached the port before it was refused.
                    c.outcomes = {fake::Fails(fake::Op::kRedRat2SendSignal, 2,
                                              E_FAIL, "%s%n%p%x%%")};
                  },
                  {Port("d1"), Port("d2")},
                  "RedRat2 COM Exception, Error:80004005, %s%n%p%x%%"});
  rows.push_back({"definitions and names with format directives are sent as "
                  "they are",
                  "[General]\r\nRedRat3Name=%n\r\nSignalDatabase=%s\r\n"
                  "DeviceName=%n%s\r\n",
                  "%s,%n", nullptr,
                  {Device("%n%s", "%s"), Device("%n%s", "%n")}});
  // 4294967297 is 2^32 + 1, which leaves 1 in 32 bits. Port 7 comes first in the list, so the send
  // on index 1 also shows that the search compares port numbers.
  rows.push_back({"a Port beyond 32 bits wraps: 4294967297 is port 1",
                  "[General]\r\nPort=4294967297\r\n[Buttons]\r\n1=d1\r\n", "1",
                  [](fake::Config& c) { c.ports = {7, 1}; }, {Port("d1", 1)}});
  rows.push_back({"a huge count: the search ends at the first index the "
                  "components refuse",
                  kRedRat2, "1",
                  [](fake::Config& c) {
                    // The one port there is number 5, not the 1 looked for, so the search goes on
                    // past it. The next item does not exist, and its 80070057 (E_INVALIDARG) ends
                    // the run long before INT_MAX steps. The message ends in ", " because the
                    // error has no description.
                    c.ports = {5};
                    c.count = INT_MAX;
                  },
                  {}, "RedRat2 COM Exception, Error:80070057, "});
  rows.push_back({"the most negative count is no port at all", kRedRat2, "1",
                  [](fake::Config& c) {
                    c.ports = {1};
                    c.count = INT_MIN;
                  },
                  {Port("d1")}});
  return rows;
}

TEST(BadInput, EndsAsDocumented) {
  for (const Row& row : Rows()) {
    // Check is shared by the rows, so only this trace tells which of them failed.
    SCOPED_TRACE(row.name);
    zapline::TempDir dir;
    Check(row, Start(dir, "", row.settings, {row.list}, row.components));
  }
}

// What the C runtime hands over ends at a NUL byte, whatever came after it.
TEST(BadInput, ANulOnTheCommandLineEndsTheArgument) {
  zapline::TempDir dir;
  // The s suffix keeps the bytes after the NUL in the argument given. Button 2 has a definition in
  // kRedRat2, so a second send would appear if the argument were not cut to "1".
  const RunResult run = Start(dir, "", kRedRat2, {"1\0,2"s}, OnePort);
  EXPECT_EQ(run.sent, Lines{Port("d1")});
  EXPECT_EQ(run.messages, Lines{});
}

// A folder where the settings file should be: every lookup gives its
// default, so the RedRat2 on port 1 finds no definition.
TEST(BadInput, ASettingsPathThatIsAFolderGivesEveryDefault) {
  zapline::TempDir dir;
  ASSERT_TRUE(zapline::MakeFolder(dir.Path("Zapline.ini")));
  // The first component made is the RedRat2 one, so RedRat3Name too was read as its empty default.
  EXPECT_EQ(zapline::ExpectEveryDefault(dir).front(), "create rr2connections");
}

// A settings path holding format directives is quoted as it is.
TEST(BadInput, ASettingsPathWithFormatDirectivesIsQuoted) {
  zapline::TempDir dir;
  // Button 9 has no definition, which forces the message that quotes the path.
  const RunResult run = Start(dir, "%s%n%x", kRedRat2, {"9"}, OnePort);
  EXPECT_EQ(run.messages,
            Lines{"Failed to find the button definition 9 in the ini file \"" +
                  zapline::JoinPath(dir.Path("%s%n%x"), "Zapline.ini") + "\""});
}

// A RedRat2 connections component that answers S_OK and hands out nothing
// where something is due, or whose GetCount fails with error information
// that holds nothing.
enum class Lie {
  kNoObject,           // its factory makes nothing
  kNoInterface,        // QueryInterface for its own interface
  kNoErrorSupport,     // QueryInterface for ISupportErrorInfo
  kNoDescription,      // GetDescription
  kFailedDescription,  // GetDescription fails
};

long g_live = 0;  // references held on the liars' objects

// What the liars share: their lie, and reference counting that g_live
// follows.
template <class... Interfaces>
class Liar : public Interfaces... {
 public:
  // Counts the creator's own reference, the one references_ starts with, so g_live returns to 0
  // only when each object has been released by its creator and by all other holders.
  explicit Liar(Lie lie) : lie_(lie) { ++g_live; }
  Liar(const Liar&) = delete;
  Liar& operator=(const Liar&) = delete;
  ULONG STDMETHODCALLTYPE AddRef() override {
    ++g_live;
    return static_cast<ULONG>(++references_);
  }
  ULONG STDMETHODCALLTYPE Release() override {
    --g_live;
    // Kept in a local because the member is gone after `delete this`.
    const long left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  // Protected, so that outside code cannot delete an object or put one on the stack, and virtual,
  // so that `delete this` in Release destroys the derived class.
  virtual ~Liar() = default;
  const Lie lie_;

 private:
  long references_ = 1;
};

class LyingErrorInfo final : public Liar<IErrorInfo> {
 public:
  using Liar::Liar;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IErrorInfo))
      return E_NOINTERFACE;
    *object = static_cast<IErrorInfo*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetGUID(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override {
    // Fails without touching *description, whereas the other lie reports success with a null
    // string.
    if (lie_ == Lie::kFailedDescription) return E_FAIL;
    *description = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD*) override { return E_NOTIMPL; }

 private:
  ~LyingErrorInfo() override = default;
};

// Both interfaces derive from IUnknown; Liar's one AddRef and one Release override them for both,
// so a pointer to either counts on the same object.
class LyingConnections final
    : public Liar<IRedRat2Connections, ISupportErrorInfo> {
 public:
  using Liar::Liar;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    if (IsEqualGUID(riid, IID_IUnknown)) {
      *object = static_cast<IRedRat2Connections*>(this);
    } else if (IsEqualGUID(riid, IRedRat2Connections::kIid)) {
      // Success with *object still null. Returning before the AddRef below matters: nobody got a
      // pointer, so nobody would give that reference back.
      if (lie_ == Lie::kNoInterface) return S_OK;
      *object = static_cast<IRedRat2Connections*>(this);
    } else if (IsEqualGUID(riid, IID_ISupportErrorInfo)) {
      if (lie_ == Lie::kNoErrorSupport) return S_OK;
      *object = static_cast<ISupportErrorInfo*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // Says yes for any interface, which tells a caller that the error information set by GetCount is
  // meant for it.
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unused3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unused4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unused5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unused6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetItem(LONG, IRedRat2Port**) override {
    return E_NOTIMPL;
  }
  // The error object begins with one reference and SetErrorInfo takes another; after the Release
  // here only the thread's error slot holds it. Whoever fetches it then meets its lie about the
  // description.
  HRESULT STDMETHODCALLTYPE GetCount(LONG*) override {
    IErrorInfo* info = new LyingErrorInfo(lie_);
    SetErrorInfo(0, info);
    info->Release();
    return E_FAIL;
  }

 private:
  ~LyingConnections() override = default;
};

// Not a Liar: it is a local of the test, so Release must never delete it, and its fixed counts
// stay out of g_live.
class LyingFactory final : public IClassFactory {
 public:
  explicit LyingFactory(Lie lie) : lie_(lie) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IClassFactory))
      return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // Lives on the test's stack, registered for the test's length.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID riid,
                                           void** object) override {
    *object = nullptr;
    if (lie_ == Lie::kNoObject) return S_OK;
    LyingConnections* made = new LyingConnections(lie_);
    const HRESULT hr = made->QueryInterface(riid, object);
    // Gives up the creation reference. If QueryInterface handed out a pointer, the caller's
    // reference keeps the object alive; if not, this destroys it, so nothing leaks on either path.
    made->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  Lie lie_;
};

// Each lie must end in one message and no reference left over. 80004003 is E_POINTER, for a
// success that gave no object; 80004005 is the E_FAIL of GetCount, with nothing after the comma
// since no description could be had.
TEST(BadInput, ComponentsThatAnswerSuccessWithNothing) {
  const struct {
    Lie lie;
    const char* message;
  } cases[] = {
      {Lie::kNoObject,
       "Failed to create RedRat2 Connections COM object, Error:80004003"},
      {Lie::kNoInterface, "RedRat2 COM Exception, Error:80004003, "},
      {Lie::kNoErrorSupport, "RedRat2 COM Exception, Error:80004005, "},
      {Lie::kNoDescription, "RedRat2 COM Exception, Error:80004005, "},
      {Lie::kFailedDescription, "RedRat2 COM Exception, Error:80004005, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    zapline::TempDir dir;
    dir.WriteFile("Zapline.ini", kRedRat2);
    // Only the fake system, without a scenario: the components come from the factory registered
    // below.
    zapline::FakeOs os;
    os.module_file_name = dir.Path("Zapline.exe");
    os.arguments = {"1"};
    // Declared outside the inner block, so it outlives the registration, which is revoked before
    // this pass of the loop ends.
    LyingFactory factory(c.lie);
    CoInitialize(nullptr);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kRedRat2ConnectionsClass, &factory,
                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &cookie),
              S_OK);
    {
      // The block destroys the application before the class is revoked and COM is closed, so
      // whatever it still holds is released first.
      CZaplineApp app;
      app.InitInstance();
    }
    CoRevokeClassObject(cookie);
    // The thread's error slot may still hold a LyingErrorInfo; clearing it drops that reference,
    // which g_live would otherwise count as left over.
    SetErrorInfo(0, nullptr);
    CoUninitialize();
    EXPECT_EQ(os.Texts(), Lines{c.message});
    EXPECT_EQ(g_live, 0);
    // Starts the next case from zero, so one leak is reported for its own case only.
    g_live = 0;
  }
}

}  // namespace
