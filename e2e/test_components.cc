// ZaplineTestComponents.dll: an in-process COM server of our own that
// serves the four transmitter component classes at their real class
// identifiers, with the interfaces at their slots, for the end-to-end
// suite. It is registered with regsvr32 like the makers' components, and
// does what ZaplineTestComponents.scenario beside it says (see
// component_scenario.h); every call, reference count and object's end is
// written to ZaplineTestComponents.log beside it (component_log.h).
//
// What the objects do when the scenario leaves them alone:
//   RedRat2 connections  report the scenario's ports; GetItem makes a new
//                        port object for each call.
//   RedRat2 port object  GetPortByNumber makes a port with that number.
//   RedRat2 port         SendSignal accepts any definition but an empty one.
//   RedRat3 connections  GetDevice gives a device for a known name.
//   signal database      LoadFile reads a text file of "DEVICE: SIGNAL"
//                        lines ('#' lines are comments).
//   RedRat3 device       SetSignalDatabase takes the database's signals
//                        (keeping no reference to it); SendSignal accepts
//                        the signals it has.
// Their own failures carry error information, as a vendor's would.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/component_log.h"
#include "e2e/component_scenario.h"
#include "platform/com.h"
#include "redrat2/redrat2_interfaces.h"
#include "redrat3/redrat3_interfaces.h"

using e2e::Hex;
using e2e::InterfaceName;
using e2e::Log;
using e2e::Quote;
using e2e::QuoteBstr;
using e2e::Scenario;

namespace {

// The handle ModulePath asks for the DLL's path; component_log.cc keeps its own copy, and DllMain
// sets both.
HINSTANCE g_module = nullptr;
// LockServer calls not yet undone. While it is not 0, DllCanUnloadNow answers S_FALSE even with no
// object alive.
LONG g_locks = 0;

class Tracked;

// Heap-allocated so that it is still there when the DLL is detached at
// process exit, after the runtime may have destroyed statics.
std::map<std::string, Tracked*>& Live() {
  static auto* live = new std::map<std::string, Tracked*>;
  return *live;
}

// Every object the DLL hands out: named by its type and a serial number
// in order of creation, counted, and logged when it ends.
class Tracked {
 public:
  // Internal objects, the class factories, have a serial of their own. How often COM asks for a
  // factory thus does not shift the numbers in the lines the suite compares. The other serial is
  // shared by all types: a RedRat2Connections#1 is followed by RedRat2Port#2, and an ErrorInfo
  // takes a number too.
  Tracked(const std::string& type, bool internal = false)
      : type_(type), internal_(internal) {
    static int next_object = 0;
    static int next_internal = 0;
    const int serial = internal ? ++next_internal : ++next_object;
    name_ = type + "#" + std::to_string(serial);
    Live()[name_] = this;
  }
  // Virtual because DoRelease deletes through this base, and the derived part has to go with it.
  virtual ~Tracked() { Live().erase(name_); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Type() const { return type_; }
  ULONG References() const { return refs_; }

 protected:
  ULONG DoAddRef() {
    ++refs_;
    Log("ref " + name_ + " AddRef " + std::to_string(refs_));
    return refs_;
  }

  ULONG DoRelease() {
    // A Release too many, on an object whose count already stands at 0, is logged as an error and
    // does not take the unsigned count below 0.
    if (refs_ == 0) {
      Log("error " + name_ + " Release with no reference left");
      return 0;
    }
    // Kept in a local, because the member is gone once the object has deleted itself and the count
    // must still be returned.
    const ULONG refs = --refs_;
    Log("ref " + name_ + " Release " + std::to_string(refs));
    if (refs == 0) {
      // Logged before the delete, while the name still exists. The "dll " prefix keeps the end of
      // a factory out of the lines the suite compares.
      Log((internal_ ? "dll delete " : "delete ") + name_);
      delete this;
    }
    return refs;
  }

  // One line for a call: "NAME WHAT -> HRESULT[ RESULT]".
  void LogCall(const std::string& what, HRESULT hr,
               const std::string& result = std::string()) const {
    // For example "RedRat2Connections#1 GetCount -> 0 2": the call succeeded and gave 2. Without a
    // result the line ends after the code.
    Log(name_ + " " + what + " -> " + Hex(hr) +
        (result.empty() ? std::string() : " " + result));
  }

  // A call's line, and its result passed on.
  HRESULT Logged(const std::string& what, HRESULT hr) const {
    LogCall(what, hr);
    return hr;
  }

  // QueryInterface's answer where `found` is what `iid` gives (null for
  // nothing), logged, and counted when something is handed out.
  HRESULT Answer(REFIID iid, void* found, void** out) {
    *out = found;
    const HRESULT hr = found ? S_OK : E_NOINTERFACE;
    LogCall("QueryInterface " + InterfaceName(iid), hr);
    if (found) DoAddRef();
    return hr;
  }

 private:
  std::string type_;
  std::string name_;
  bool internal_;
  // Starts at 1: the creator holds a reference, and either passes it on, as HandOut does, or gives
  // it back with Release, as CreateInstance does.
  ULONG refs_ = 1;
};

// The error information a failing call leaves on the thread: the
// system's own object (CreateErrorInfo), seen through a counted wrapper
// so that the log shows who asks for the description and that the last
// reference is given back.
class ErrorInfo : public IErrorInfo, public Tracked {
 public:
  // Takes over the caller's reference to the system's object without adding one; the destructor
  // gives it back.
  explicit ErrorInfo(IErrorInfo* system) : Tracked("ErrorInfo"), system_(system) {}
  ~ErrorInfo() override { system_->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    const bool ours =
        IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IErrorInfo);
    return Answer(iid, ours ? static_cast<IErrorInfo*>(this) : nullptr, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return DoAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return DoRelease(); }

  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
    return Logged("GetGUID", system_->GetGUID(guid));
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override {
    return Logged("GetSource", system_->GetSource(source));
  }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override {
    // The description is a new BSTR that belongs to the caller; it is only read here, for the log.
    const HRESULT hr = system_->GetDescription(description);
    LogCall("GetDescription", hr,
            description ? QuoteBstr(*description) : std::string("(no out)"));
    return hr;
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* file) override {
    return Logged("GetHelpFile", system_->GetHelpFile(file));
  }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* context) override {
    return Logged("GetHelpContext", system_->GetHelpContext(context));
  }

 private:
  IErrorInfo* system_;
};

// Leaves error information for a failure of a call through `iid`, as
// components do before answering a failure; returns the object's name.
std::string SetError(const std::wstring& description, REFIID iid) {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create)) || !create) {
    Log("error CreateErrorInfo failed");
    return "(no error information)";
  }
  create->SetGUID(iid);
  create->SetSource(const_cast<LPOLESTR>(L"ZaplineTestComponents"));
  create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
  IErrorInfo* system = nullptr;
  create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&system));
  // The IErrorInfo pointer, when there is one, has its own reference, so the object outlives this
  // Release.
  create->Release();
  if (!system) {
    Log("error no IErrorInfo on CreateErrorInfo's object");
    return "(no error information)";
  }
  auto* info = new ErrorInfo(system);
  SetErrorInfo(0, info);  // the thread takes a reference of its own
  // Copied before the Release below: if the thread took no reference, that Release ends the object
  // and its name with it.
  const std::string name = info->Name();
  // With the thread's reference the count goes 1, 2 and back to 1, so the wrapper lives until the
  // thread's error information is fetched or replaced and its last user lets go.
  info->Release();
  return name;
}

// The common part of the four classes and of the objects they hand out:
// IUnknown, ISupportErrorInfo for the object's own interface, and, when
// the scenario asks, IRunnableObject.
template <class Interface>
class Component : public Interface,
                  public ISupportErrorInfo,
                  public IRunnableObject,
                  public Tracked {
 public:
  // The type is the first half of the keys looked up in the scenario, so it must be spelled as the
  // scenario file spells it, such as "RedRat2Port".
  explicit Component(const char* type) : Tracked(type) {}

  // What QueryInterface would give, without counting or logging it.
  void* Find(REFIID iid) {
    HRESULT run_result = S_OK;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Interface::kIid))
      return static_cast<Interface*>(this);
    if (IsEqualIID(iid, IID_ISupportErrorInfo))
      return static_cast<ISupportErrorInfo*>(this);
    // Without a "run" line for this type the object denies being runnable, and QueryInterface
    // answers E_NOINTERFACE.
    if (IsEqualIID(iid, IID_IRunnableObject) &&
        Scenario::Current().Runnable(Type(), &run_result))
      return static_cast<IRunnableObject*>(this);
    return nullptr;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    return Answer(iid, Find(iid), out);
  }
  // One definition serves all the interface bases, so the object has a single count whichever
  // pointer is used.
  ULONG STDMETHODCALLTYPE AddRef() override { return DoAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return DoRelease(); }

  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
    // S_FALSE, not an error code, is the "no" of this call. A "noinfo" line only changes this
    // answer: the failing calls still leave their error information on the thread.
    const HRESULT hr = IsEqualIID(iid, Interface::kIid) &&
                               !Scenario::Current().NoInfo(Type())
                           ? S_OK
                           : S_FALSE;
    LogCall("InterfaceSupportsErrorInfo " + InterfaceName(iid), hr);
    return hr;
  }

  HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID) override {
    return Unused("GetRunningClass");
  }
  HRESULT STDMETHODCALLTYPE Run(LPBINDCTX) override {
    HRESULT hr = S_OK;
    // The result is filled from the "run" line; without one it stays S_OK.
    Scenario::Current().Runnable(Type(), &hr);
    LogCall("Run", hr);
    return hr;
  }
  BOOL STDMETHODCALLTYPE IsRunning() override {
    Log(Name() + " IsRunning");
    return TRUE;
  }
  HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override {
    return Unused("LockRunning");
  }
  HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override {
    return Unused("SetContainedObject");
  }

 protected:
  // The slots the program must never call.
  HRESULT Unused(const char* operation) { return Logged(operation, E_NOTIMPL); }

  // What the scenario makes this call answer: S_OK, or a failure with its
  // error information left on the thread (`note` names it).
  HRESULT Outcome(const char* operation, std::string* note) {
    const e2e::Failure* failure =
        Scenario::Current().NextCall(Type() + "." + operation);
    if (!failure) return S_OK;
    // Without a description nothing is put on the thread, and what an earlier failure left there
    // stays.
    if (failure->has_info)
      *note = SetError(failure->description, Interface::kIid);
    // The code is the scenario's as written. Callers test it with SUCCEEDED, so a success code
    // written there lets the operation carry on.
    return failure->hr;
  }

  // Does not count a call, unlike Outcome, so it may be asked after it within the same operation.
  bool NullResult(const char* operation) const {
    return Scenario::Current().Null(Type() + "." + operation);
  }

  // A failure of the component's own, with its description.
  HRESULT OwnFailure(HRESULT hr, const std::wstring& description,
                     std::string* note) {
    *note = SetError(description, Interface::kIid);
    return hr;
  }
};

class RedRat2Port : public Component<IRedRat2Port> {
 public:
  explicit RedRat2Port(LONG number) : Component("RedRat2Port"), number_(number) {}

  // The name passed on is what the log shows, so a call that lands on one of these slots can be
  // told by its number.
  HRESULT STDMETHODCALLTYPE Unused3() override { return Unused("Unused3"); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return Unused("Unused4"); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return Unused("Unused5"); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return Unused("Unused6"); }
  HRESULT STDMETHODCALLTYPE Unused8() override { return Unused("Unused8"); }

  HRESULT STDMETHODCALLTYPE GetPortNumber(LONG* number) override {
    if (!number) return E_POINTER;
    std::string note;
    HRESULT hr = Outcome("GetPortNumber", &note);
    // On a failure the caller's number is left untouched, and the note stays the error object's
    // name.
    if (SUCCEEDED(hr)) {
      *number = number_;
      note = std::to_string(number_);
    }
    LogCall("GetPortNumber", hr, note);
    return hr;
  }

  HRESULT STDMETHODCALLTYPE SendSignal(BSTR definition) override {
    std::string note;
    HRESULT hr = Outcome("SendSignal", &note);
    // SysStringLen gives 0 for a null BSTR, so null is refused in the same way as an empty text. A
    // failure from the scenario comes first and is not replaced.
    if (SUCCEEDED(hr) && SysStringLen(definition) == 0)
      hr = OwnFailure(E_INVALIDARG, L"The signal definition is empty", &note);
    LogCall("SendSignal " + QuoteBstr(definition), hr, note);
    return hr;
  }

 private:
  LONG number_;
};

// A port handed out by an operation, as the log names it.
std::string HandOut(IRedRat2Port** out, LONG number) {
  auto* port = new RedRat2Port(number);
  *out = port;
  return port->Name();
}

class RedRat2Connections : public Component<IRedRat2Connections> {
 public:
  static constexpr const char* kClassName = "RedRat2Connections";
  RedRat2Connections() : Component(kClassName) {}

  HRESULT STDMETHODCALLTYPE Unused3() override { return Unused("Unused3"); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return Unused("Unused4"); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return Unused("Unused5"); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return Unused("Unused6"); }

  HRESULT STDMETHODCALLTYPE GetItem(LONG index, IRedRat2Port** port) override {
    if (!port) return E_POINTER;
    *port = nullptr;
    std::string note;
    HRESULT hr = Outcome("GetItem", &note);
    const std::vector<LONG>& ports = Scenario::Current().Ports();
    // The order matters: a failure from the scenario wins over "null", and both win over the range
    // check. The out pointer is already null in all these cases.
    if (FAILED(hr)) {
    } else if (NullResult("GetItem")) {
      note = "null";
    } else if (index < 0 || static_cast<size_t>(index) >= ports.size()) {
      hr = OwnFailure(E_INVALIDARG,
                      L"There is no RedRat2 at index " + std::to_wstring(index),
                      &note);
    } else {
      note = HandOut(port, ports[static_cast<size_t>(index)]);
    }
    LogCall("GetItem " + std::to_string(index), hr, note);
    return hr;
  }

  HRESULT STDMETHODCALLTYPE GetCount(LONG* count) override {
    if (!count) return E_POINTER;
    std::string note;
    const HRESULT hr = Outcome("GetCount", &note);
    // With a "count" line the answer can exceed the list: "ports 3 5" with "count 3" answers 3,
    // and GetItem then refuses index 2.
    if (SUCCEEDED(hr)) {
      *count = Scenario::Current().Count();
      note = std::to_string(*count);
    }
    LogCall("GetCount", hr, note);
    return hr;
  }
};

class RedRat2PortObject : public Component<IRedRat2PortFactory> {
 public:
  static constexpr const char* kClassName = "RedRat2PortObject";
  RedRat2PortObject() : Component(kClassName) {}

  HRESULT STDMETHODCALLTYPE Unused3() override { return Unused("Unused3"); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return Unused("Unused4"); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return Unused("Unused5"); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return Unused("Unused6"); }

  HRESULT STDMETHODCALLTYPE GetPortByNumber(LONG number, LONG option,
                                            IRedRat2Port** port) override {
    if (!port) return E_POINTER;
    *port = nullptr;
    std::string note;
    const HRESULT hr = Outcome("GetPortByNumber", &note);
    // The number is not compared with the scenario's ports, so any port can be had this way; the
    // option is only logged.
    if (SUCCEEDED(hr))
      note = NullResult("GetPortByNumber") ? "null" : HandOut(port, number);
    LogCall("GetPortByNumber " + std::to_string(number) + " " +
                std::to_string(option),
            hr, note);
    return hr;
  }
};

using Signal = std::pair<std::wstring, std::wstring>;  // device, signal

class SignalDatabase;
// The databases alive now, by address. RedRat3Device looks a pointer up here to learn whether it
// is one of this DLL's, without calling through it or casting it first.
std::set<SignalDatabase*>& SignalDatabases() {
  static auto* databases = new std::set<SignalDatabase*>;
  return *databases;
}

class SignalDatabase : public Component<ISignalDatabase> {
 public:
  static constexpr const char* kClassName = "SignalDatabase";
  SignalDatabase() : Component(kClassName) { SignalDatabases().insert(this); }
  // Taken out on destruction, so that the address of a finished database is no longer recognized.
  ~SignalDatabase() override { SignalDatabases().erase(this); }

  HRESULT STDMETHODCALLTYPE Unused3() override { return Unused("Unused3"); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return Unused("Unused4"); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return Unused("Unused5"); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return Unused("Unused6"); }

  HRESULT STDMETHODCALLTYPE LoadFile(BSTR path) override {
    std::string note;
    HRESULT hr = Outcome("LoadFile", &note);
    // The file is only touched when the scenario lets the call through; from there Load decides
    // the result.
    if (SUCCEEDED(hr)) hr = Load(path, &note);
    LogCall("LoadFile " + QuoteBstr(path), hr, note);
    return hr;
  }

  const std::vector<Signal>& Signals() const { return signals_; }

 private:
  HRESULT Load(BSTR path, std::string* note) {
    // A null path is treated as an empty name.
    const std::wstring file_name = path ? path : L"";
    const HANDLE file =
        CreateFileW(file_name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      return OwnFailure(HRESULT_FROM_WIN32(GetLastError()),
                        L"Cannot open the signal database file \"" +
                            file_name + L"\"",
                        note);
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
      text.append(buffer, got);
    CloseHandle(file);

    // Cleared only once the file has been opened and read, so a file that cannot be opened leaves
    // the signals loaded before. A second successful load replaces the list and does not add to
    // it.
    signals_.clear();
    size_t start = 0;
    // The bound is inclusive and the end of the text counts as a line end, so a last line without
    // a line feed is read as well. "A: x" and a line feed make 5 bytes: the second pass starts at
    // 5, finds an empty line, skips it and ends the loop.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      // Split as bytes and converted afterwards: in UTF-8 a line feed byte is never part of a
      // longer character, so no character is cut.
      const std::wstring line = Trim(e2e::Wide(text.substr(start, end - start)));
      start = end + 1;
      if (line.empty() || line[0] == L'#') continue;
      const size_t colon = line.find(L':');
      // The first line without a colon ends the load with a failure; the signals of the lines
      // above it are already in the list.
      if (colon == std::wstring::npos) {
        return OwnFailure(E_FAIL,
                          L"Not a signal database line: \"" + line + L"\"",
                          note);
      }
      // Only the first colon separates: "TV: Input: 2" is the signal "Input: 2" of the device
      // "TV".
      signals_.emplace_back(Trim(line.substr(0, colon)),
                            Trim(line.substr(colon + 1)));
    }
    *note = std::to_string(signals_.size()) + " signals";
    return S_OK;
  }

  static std::wstring Trim(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t\r");
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(L" \t\r");
    return text.substr(first, last - first + 1);
  }

  std::vector<Signal> signals_;
};

class RedRat3Device : public Component<IRedRat3Device> {
 public:
  RedRat3Device() : Component("RedRat3Device") {}

  HRESULT STDMETHODCALLTYPE Unused3() override { return Unused("Unused3"); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return Unused("Unused4"); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return Unused("Unused5"); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return Unused("Unused6"); }
  HRESULT STDMETHODCALLTYPE Unused7() override { return Unused("Unused7"); }
  HRESULT STDMETHODCALLTYPE Unused8() override { return Unused("Unused8"); }
  HRESULT STDMETHODCALLTYPE Unused9() override { return Unused("Unused9"); }
  HRESULT STDMETHODCALLTYPE Unused10() override { return Unused("Unused10"); }
  HRESULT STDMETHODCALLTYPE Unused11() override { return Unused("Unused11"); }
  HRESULT STDMETHODCALLTYPE Unused12() override { return Unused("Unused12"); }
  HRESULT STDMETHODCALLTYPE Unused13() override { return Unused("Unused13"); }
  HRESULT STDMETHODCALLTYPE Unused14() override { return Unused("Unused14"); }
  HRESULT STDMETHODCALLTYPE Unused15() override { return Unused("Unused15"); }
  HRESULT STDMETHODCALLTYPE Unused16() override { return Unused("Unused16"); }
  HRESULT STDMETHODCALLTYPE Unused17() override { return Unused("Unused17"); }
  HRESULT STDMETHODCALLTYPE Unused18() override { return Unused("Unused18"); }
  HRESULT STDMETHODCALLTYPE Unused19() override { return Unused("Unused19"); }
  HRESULT STDMETHODCALLTYPE Unused20() override { return Unused("Unused20"); }
  HRESULT STDMETHODCALLTYPE Unused21() override { return Unused("Unused21"); }
  HRESULT STDMETHODCALLTYPE Unused22() override { return Unused("Unused22"); }
  HRESULT STDMETHODCALLTYPE Unused23() override { return Unused("Unused23"); }

  HRESULT STDMETHODCALLTYPE SendSignal(BSTR device, BSTR signal) override {
    std::string note;
    HRESULT hr = Outcome("SendSignal", &note);
    if (SUCCEEDED(hr)) {
      // Null texts are compared as empty ones.
      const Signal wanted(device ? device : L"", signal ? signal : L"");
      bool known = false;
      // Both names must match exactly, case included.
      for (const Signal& s : signals_) known = known || s == wanted;
      // Tested before the lookup, because without a database the list is empty and each signal
      // would be reported as unknown.
      if (!has_database_) {
        hr = OwnFailure(E_UNEXPECTED,
                        L"No signal database is attached to this RedRat3",
                        &note);
      } else if (!known) {
        hr = OwnFailure(E_INVALIDARG,
                        L"The signal database has no signal \"" +
                            wanted.second + L"\" for the device \"" +
                            wanted.first + L"\"",
                        &note);
      }
    }
    LogCall("SendSignal " + QuoteBstr(device) + " " + QuoteBstr(signal), hr,
            note);
    return hr;
  }

  HRESULT STDMETHODCALLTYPE SetSignalDatabase(
      ISignalDatabase* database) override {
    std::string argument = "null";
    SignalDatabase* ours = nullptr;
    for (SignalDatabase* candidate : SignalDatabases()) {
      // The cast gives the address of the interface part, the same one callers received from
      // QueryInterface; null equals none of them.
      if (static_cast<ISignalDatabase*>(candidate) == database)
        ours = candidate;
    }
    if (ours) {
      argument = ours->Name();
    } else if (database) {
      argument = "(an object that is not a signal database)";
    }
    std::string note;
    HRESULT hr = Outcome("SetSignalDatabase", &note);
    // Covers null and foreign objects alike. Past this test a success means that "ours" is set,
    // which the copy below relies on.
    if (SUCCEEDED(hr) && !ours) {
      hr = OwnFailure(E_INVALIDARG, L"That is not a signal database", &note);
    }
    if (SUCCEEDED(hr)) {
      // A copy, so the database may be released straight afterwards. A later LoadFile on it does
      // not reach this device until the database is set again, and a refused call leaves the
      // earlier signals in use.
      signals_ = ours->Signals();
      has_database_ = true;
    }
    LogCall("SetSignalDatabase " + argument, hr, note);
    return hr;
  }

 private:
  // Tells a device that was never given a database from one whose database has no signals; the two
  // fail with different codes.
  bool has_database_ = false;
  std::vector<Signal> signals_;
};

class RedRat3Connections : public Component<IRedRat3Connections> {
 public:
  static constexpr const char* kClassName = "RedRat3Connections";
  RedRat3Connections() : Component(kClassName) {}

  HRESULT STDMETHODCALLTYPE Unused3() override { return Unused("Unused3"); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return Unused("Unused4"); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return Unused("Unused5"); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return Unused("Unused6"); }
  HRESULT STDMETHODCALLTYPE Unused7() override { return Unused("Unused7"); }

  HRESULT STDMETHODCALLTYPE GetDevice(BSTR name,
                                      IRedRat3Device** device) override {
    if (!device) return E_POINTER;
    *device = nullptr;
    std::string note;
    HRESULT hr = Outcome("GetDevice", &note);
    const std::wstring wanted = name ? name : L"";
    if (FAILED(hr)) {
    } else if (NullResult("GetDevice")) {
      note = "null";
    } else if (!Scenario::Current().KnowsDevice(wanted)) {
      hr = OwnFailure(E_INVALIDARG,
                      L"No RedRat3 called \"" + wanted + L"\" is connected",
                      &note);
    } else {
      // A new device for each call, even for the same name, so a database set on one is not there
      // on the next. The concrete pointer is kept for Name, and the creation's reference goes to
      // the caller.
      auto* made = new RedRat3Device;
      *device = made;
      note = made->Name();
    }
    LogCall("GetDevice " + QuoteBstr(name), hr, note);
    return hr;
  }
};

// The class object of one component class.
template <class T>
class Factory : public IClassFactory, public Tracked {
 public:
  Factory() : Tracked(std::string("Factory.") + T::kClassName, true) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Answered here and not through Answer, because the factory's line must start with "dll " to
    // stay out of the suite's comparison.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory))
      *out = static_cast<IClassFactory*>(this);
    const HRESULT hr = *out ? S_OK : E_NOINTERFACE;
    Log("dll " + Name() + " QueryInterface " + InterfaceName(iid) + " -> " +
        Hex(hr));
    if (*out) DoAddRef();
    return hr;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return DoAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return DoRelease(); }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid,
                                           void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The objects cannot be made part of an outer one, so any outer object is refused before
    // anything is created.
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* object = new T;
    // Without the "dll " prefix, so the suite compares the creation of the object but not the
    // factory's own line below.
    Log("new " + object->Name());
    *out = object->Find(iid);
    const HRESULT hr = *out ? S_OK : E_NOINTERFACE;
    Log("dll " + Name() + " CreateInstance " + InterfaceName(iid) + " -> " +
        Hex(hr));
    // The caller's reference is taken before the creation's is given back: 1, 2, 1. When the
    // interface is unknown this step is left out, and the Release below takes the count to 0 and
    // deletes the object.
    if (*out) object->AddRef();
    object->Release();  // the creation's own reference
    return hr;
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    g_locks += lock ? 1 : -1;
    Log("dll " + Name() + " LockServer " + std::to_string(lock) + " locks " +
        std::to_string(g_locks));
    return S_OK;
  }
};

struct ComponentClass {
  // One row for each class served. The identifier answers DllGetClassObject and names the registry
  // key, the name is matched with the scenario's "register" words, and the title becomes the key's
  // default value.
  const CLSID* clsid;
  const char* name;
  const wchar_t* title;
  IClassFactory* (*make_factory)();
};

// Gives each class a plain function of one common type, which the table can hold although the
// factories are different types.
template <class T>
IClassFactory* MakeFactory() {
  return new Factory<T>;
}

const ComponentClass kClasses[] = {
    {&kRedRat2ConnectionsClass, RedRat2Connections::kClassName,
     L"RedRat2 connections (Zapline test component)",
     MakeFactory<RedRat2Connections>},
    {&kRedRat2PortClass, RedRat2PortObject::kClassName,
     L"RedRat2 port object (Zapline test component)",
     MakeFactory<RedRat2PortObject>},
    {&kRedRat3ConnectionsClass, RedRat3Connections::kClassName,
     L"RedRat3 connections (Zapline test component)",
     MakeFactory<RedRat3Connections>},
    {&kRedRat3SignalDatabaseClass, SignalDatabase::kClassName,
     L"RedRat3 signal database (Zapline test component)",
     MakeFactory<SignalDatabase>},
};

// Relative to HKEY_CLASSES_ROOT, with the identifier in braces as COM looks it up.
std::wstring ClassKey(const ComponentClass& c) {
  return L"CLSID\\" + e2e::GuidText(*c.clsid);
}

LONG SetValue(const std::wstring& key, const wchar_t* name,
              const std::wstring& value) {
  HKEY handle = nullptr;
  // Opens the key if it is there and creates it otherwise, missing parents included, so
  // registering twice only rewrites the values.
  LONG result = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (result != ERROR_SUCCESS) return result;
  // A null name sets the key's default value. The size is in bytes and includes the terminator:
  // "Apartment" has 9 characters, which makes (9 + 1) * 2 = 20.
  result = RegSetValueExW(
      handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return result;
}

LONG DeleteClass(const ComponentClass& c) {
  // Takes the whole tree, so InprocServer32 below it goes as well. A key that does not exist
  // counts as success, which lets a class be left out or unregistered when it was never
  // registered.
  const LONG result = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(c).c_str());
  return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

std::wstring ModulePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(g_module, buffer.data(), size);
    // A length equal to the size means a path that was cut short; it is then asked for again with
    // twice the room.
    if (length < size) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    // Has to come before the first Log, just below, which settles the log's path for as long as
    // the DLL is loaded.
    e2e::SetModule(instance);
    DisableThreadLibraryCalls(instance);
    Log("dll load");
  } else if (reason == DLL_PROCESS_DETACH) {
    // Whatever still has references now was never fully released by its user. The map is sorted by
    // name as text, so #10 comes before #2.
    for (const auto& entry : Live()) {
      Log("leak " + entry.first + " refs=" +
          std::to_string(entry.second->References()));
    }
    // The last argument is not null when the process is ending and null when the DLL was unloaded
    // by itself, so the line tells the two apart.
    Log("dll unload live=" + std::to_string(Live().size()) + " locks=" +
        std::to_string(g_locks) + (reserved ? " (process exit)" : ""));
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const ComponentClass& c : kClasses) {
    if (!IsEqualCLSID(clsid, *c.clsid)) continue;
    // A new factory for each request. QueryInterface takes the caller's reference and the Release
    // gives back the creation's; if the interface is refused, that Release deletes the factory.
    IClassFactory* factory = c.make_factory();
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    Log(std::string("dll DllGetClassObject ") + c.name + " " +
        InterfaceName(iid) + " -> " + Hex(hr));
    return hr;
  }
  Log("dll DllGetClassObject " + e2e::Utf8(e2e::GuidText(clsid)) + " -> " +
      Hex(CLASS_E_CLASSNOTAVAILABLE));
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
  // Factories are in the live list too, so a class object still held keeps the DLL loaded just as
  // a component does.
  const HRESULT hr = Live().empty() && g_locks == 0 ? S_OK : S_FALSE;
  Log("dll DllCanUnloadNow -> " + Hex(hr));
  return hr;
}

// Writes the classes the scenario names (all four without one) and
// removes the others, so the registry says exactly what the scenario says.
STDAPI DllRegisterServer() {
  const std::wstring path = ModulePath();
  for (const ComponentClass& c : kClasses) {
    LONG result = ERROR_SUCCESS;
    if (Scenario::Current().Registers(c.name)) {
      const std::wstring key = ClassKey(c);
      result = SetValue(key, nullptr, c.title);
      if (result == ERROR_SUCCESS)
        result = SetValue(key + L"\\InprocServer32", nullptr, path);
      // Each value is written only if the one before it succeeded, so the result holds the first
      // error.
      if (result == ERROR_SUCCESS)
        result = SetValue(key + L"\\InprocServer32", L"ThreadingModel",
                          L"Apartment");
      Log(std::string("dll DllRegisterServer ") + c.name + " " +
          std::to_string(result));
    } else {
      result = DeleteClass(c);
      Log(std::string("dll DllRegisterServer leaves out ") + c.name + " " +
          std::to_string(result));
    }
    // Stops at the first class that fails; those handled before it stay as they were written.
    if (result != ERROR_SUCCESS) return HRESULT_FROM_WIN32(result);
  }
  return S_OK;
}

STDAPI DllUnregisterServer() {
  HRESULT hr = S_OK;
  for (const ComponentClass& c : kClasses) {
    const LONG result = DeleteClass(c);
    Log(std::string("dll DllUnregisterServer ") + c.name + " " +
        std::to_string(result));
    // Unlike registration this goes on after an error, so that as many classes as possible are
    // removed; the last error is the one returned.
    if (result != ERROR_SUCCESS) hr = HRESULT_FROM_WIN32(result);
  }
  return hr;
}

}  // extern "C"
