/*
 * Plays the RedRat COM components for tests: a Scenario registers class factories with the COM
 * runtime, and the objects they create answer as a Config says and log their calls. A call arrives
 * through a hand-built table of slots; the slot finds its FakeObject through the face, writes a
 * log line, takes the scripted outcome from State::Next(), leaves error information if there is a
 * description, and then fills in the result. State keeps released objects until the scenario ends,
 * so a late call can be reported. The destructor revokes the factories, then checks that no
 * reference or BSTR is left over.
 */
#include "testing/fake_components.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "testing/live_strings.h"

namespace zapline {
namespace fake {

// ---------------------------------------------------------------------------
// The components' identifiers, written down here from their published
// values rather than taken from the program's headers.

namespace {

constexpr GUID kRedRat2ConnectionsClsid = {
    0xC23D0932, 0x0B1F, 0x4C1A,
    {0xAE, 0x62, 0x22, 0x6B, 0xAF, 0xDB, 0x97, 0x16}};
constexpr GUID kRedRat2PortObjectClsid = {
    0xA7049A54, 0x7763, 0x4D74,
    {0xA9, 0x9A, 0xF7, 0x76, 0x29, 0x23, 0x7C, 0xFC}};
constexpr GUID kRedRat3ConnectionsClsid = {
    0xE4531E0C, 0x85AF, 0x3986,
    {0xB1, 0x01, 0x99, 0xE7, 0x05, 0xBE, 0x8F, 0x55}};
constexpr GUID kSignalDatabaseClsid = {
    0xEC3019C8, 0xA588, 0x34AD,
    {0xA3, 0x00, 0xFE, 0xB8, 0xD6, 0x68, 0xA0, 0xE9}};

constexpr GUID kRedRat2ConnectionsIid = {
    0x46B50BCF, 0x6138, 0x4107,
    {0x93, 0xD0, 0x97, 0x83, 0xBE, 0xF2, 0x8D, 0x7D}};
constexpr GUID kRedRat2PortFactoryIid = {
    0xACCD0E16, 0x833B, 0x4A8F,
    {0x89, 0xDF, 0x25, 0xCC, 0x51, 0x96, 0xF8, 0x3D}};
constexpr GUID kRedRat2PortIid = {
    0x991BD900, 0x6D81, 0x4D04,
    {0xBF, 0x67, 0x65, 0x1A, 0x8B, 0x10, 0x27, 0x37}};
constexpr GUID kRedRat3ConnectionsIid = {
    0xFB233883, 0x10B6, 0x3E7B,
    {0xB4, 0x66, 0x09, 0x39, 0x3E, 0x1C, 0x8D, 0x40}};
constexpr GUID kRedRat3DeviceIid = {
    0xCF94B2A3, 0x477C, 0x31BF,
    {0x84, 0x40, 0xFD, 0x4F, 0x77, 0x60, 0xEA, 0x61}};
constexpr GUID kSignalDatabaseIid = {
    0x31628AE8, 0x1059, 0x320A,
    {0xB0, 0xA8, 0x62, 0x23, 0x63, 0x5E, 0xB7, 0xB4}};

// The fixed facts of a kind. Ports and devices have no class identifier: the program gets them
// from another object's method, so no factory is registered for them.
struct KindInfo {
  const char* name;
  const GUID* iid;
  const GUID* clsid;  // null: not a class of its own
};

// The table is indexed by the enum's value, so its rows must stay in the order in which Kind
// declares its members.
const KindInfo& Info(Kind kind) {
  static const KindInfo kInfo[] = {
      {"rr2connections", &kRedRat2ConnectionsIid, &kRedRat2ConnectionsClsid},
      {"rr2portobject", &kRedRat2PortFactoryIid, &kRedRat2PortObjectClsid},
      {"port", &kRedRat2PortIid, nullptr},
      {"rr3connections", &kRedRat3ConnectionsIid, &kRedRat3ConnectionsClsid},
      {"device", &kRedRat3DeviceIid, nullptr},
      {"database", &kSignalDatabaseIid, &kSignalDatabaseClsid},
  };
  return kInfo[static_cast<int>(kind)];
}

// The constructor walks this list to register factories; a kind left out of it could not be
// created through COM.
const Kind kAllKinds[] = {Kind::kRedRat2Connections, Kind::kRedRat2PortObject,
                          Kind::kRedRat2Port,        Kind::kRedRat3Connections,
                          Kind::kRedRat3Device,      Kind::kSignalDatabase};

std::string GuidText(REFGUID g) {
  // The text takes 38 characters, braces and hyphens included, plus the terminator.
  char text[40];
  std::snprintf(text, sizeof text,
                "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

std::string IidName(REFIID iid) {
  const std::pair<const GUID*, const char*> known[] = {
      {&IID_IUnknown, "IUnknown"},
      {&IID_IClassFactory, "IClassFactory"},
      {&IID_ISupportErrorInfo, "ISupportErrorInfo"},
      {&IID_IRunnableObject, "IRunnableObject"},
      {&IID_IErrorInfo, "IErrorInfo"},
      {&kRedRat2ConnectionsIid, "IRedRat2Connections"},
      {&kRedRat2PortFactoryIid, "IRedRat2PortFactory"},
      {&kRedRat2PortIid, "IRedRat2Port"},
      {&kRedRat3ConnectionsIid, "IRedRat3Connections"},
      {&kRedRat3DeviceIid, "IRedRat3Device"},
      {&kSignalDatabaseIid, "ISignalDatabase"},
  };
  for (const auto& k : known)
    if (IsEqualGUID(iid, *k.first)) return k.second;
  return GuidText(iid);
}

// Takes the length from the BSTR rather than from a terminator, so embedded zero characters
// survive. A null pointer is logged as null without quotes, which keeps it apart from an empty
// string.
std::string Quoted(BSTR text) {
  if (!text) return "null";
  const UINT length = SysStringLen(text);
  std::u16string copy;
  for (UINT i = 0; i < length; ++i) copy += static_cast<char16_t>(text[i]);
  return "\"" + Utf8FromUtf16(copy) + "\"";
}

// ---------------------------------------------------------------------------
// The objects. A fake object shows up to three faces (its own interface,
// ISupportErrorInfo, IRunnableObject), each a pointer to a table of slots
// followed by a pointer back to the object; one count serves them all.

using AnyFn = void (*)();
// Larger than the highest slot listed below, 25, so that a call to a neighbouring slot still lands
// in UnexpectedSlot and is named.
constexpr int kTableSize = 32;
using Table = std::array<AnyFn, kTableSize>;

struct FakeObject;

// What a caller holds as an interface pointer. COM reads the table's address from the first word
// of it, so `table` must remain the first member.
struct Face {
  const AnyFn* table;
  FakeObject* owner;
};

// Lines marked `full_only` show up in FullLog() but not in Log(), so that a test of the main calls
// need not spell out the reference counting.
struct Line {
  std::string text;
  bool full_only;
};

}  // namespace

struct Scenario::State {
  Config config;
  Scenario* scenario = nullptr;
  std::vector<Line> lines;
  // Holds every object to the end, whatever its count. The unique_ptr keeps addresses fixed while
  // the vector grows, which matters because callers hold pointers to the faces inside.
  std::vector<std::unique_ptr<FakeObject>> objects;
  // The number the next object of a kind gets in its name.
  std::map<Kind, int> made;
  // Calls so far for each operation, counted over all objects together.
  std::map<Op, int> calls;
  // Each factory with the cookie needed to revoke it.
  std::vector<std::pair<FakeObject*, DWORD>> factories;
  long strings_before = 0;  // BSTRs live when the scenario began

  void Add(const std::string& text, bool full_only = false) {
    lines.push_back({text, full_only});
  }
  FakeObject* Make(Kind kind, bool factory);
  Outcome Next(Op op);
  void LeaveErrorInfo(const Outcome& outcome, Kind kind);
};

namespace {

struct FakeObject {
  Face main;
  Face support;
  Face runnable;
  Scenario::State* state;
  Kind kind;
  bool factory;
  std::string name;
  // The creator's reference; whoever calls Make() passes it on or drops it.
  long references = 1;
  // Given to ports when they are handed out, and reported by GetPortNumber.
  LONG port_number = 0;

  const Behaviour& behaviour() const { return state->config.Of(kind); }

  // False (and the test failed) when the object is called after its last
  // reference went.
  bool Alive(const char* what) {
    if (references > 0) return true;
    state->Add(name + " used after release (" + what + ")");
    ADD_FAILURE() << name << "::" << what << " called after its release";
    return false;
  }

  // Finds the face for an interface and adds a reference to the shared count. IUnknown is answered
  // with `main` whichever face was asked, as COM's identity rule demands. `*out` is cleared first,
  // so a refusal leaves null behind.
  HRESULT Query(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Face* face = nullptr;
    if (factory) {
      if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory))
        face = &main;
    } else {
      state->Add(name + ".QueryInterface(" + IidName(iid) + ")", true);
      const Behaviour& b = behaviour();
      if (IsEqualGUID(iid, IID_IUnknown)) {
        face = &main;
      } else if (IsEqualGUID(iid, *Info(kind).iid)) {
        // A scripted refusal covers the object's own interface alone. IUnknown still works, so a
        // test can let creation succeed and the later query fail.
        if (FAILED(b.query)) return b.query;
        face = &main;
      } else if (IsEqualGUID(iid, IID_ISupportErrorInfo) && b.error_support) {
        face = &support;
      } else if (IsEqualGUID(iid, IID_IRunnableObject) && b.runnable) {
        face = &runnable;
      }
    }
    if (!face) return E_NOINTERFACE;
    ++references;
    *out = face;
    return S_OK;
  }
};

FakeObject* Self(Face* face) { return face->owner; }

// Slot functions. Each takes the face it was called through first.

HRESULT STDMETHODCALLTYPE QueryInterfaceSlot(Face* face, REFIID iid,
                                             void** out) {
  FakeObject* self = Self(face);
  if (!self->Alive("QueryInterface")) return E_UNEXPECTED;
  return self->Query(iid, out);
}

ULONG STDMETHODCALLTYPE AddRefSlot(Face* face) {
  FakeObject* self = Self(face);
  if (!self->Alive("AddRef")) return 0;
  ++self->references;
  // Factory counts stay out of the log because the COM runtime moves them too, not just the
  // program under test.
  if (!self->factory)
    self->state->Add(
        self->name + ".AddRef() = " + std::to_string(self->references), true);
  return static_cast<ULONG>(self->references);
}

ULONG STDMETHODCALLTYPE ReleaseSlot(Face* face) {
  FakeObject* self = Self(face);
  if (!self->Alive("Release")) return 0;
  // Nothing is freed at zero. The object stays in State, where Alive() recognises any further call
  // by its count.
  --self->references;
  if (!self->factory) {
    // The last release goes to the short log, since tests check when an object goes; the steps
    // before it go to the full log.
    if (self->references == 0)
      self->state->Add("release " + self->name);
    else
      self->state->Add(
          self->name + ".Release() = " + std::to_string(self->references),
          true);
  }
  return static_cast<ULONG>(self->references);
}

// One function per slot number: a slot is not told its own position in the table, so the number
// has to be compiled in.
template <int N>
HRESULT STDMETHODCALLTYPE UnexpectedSlot(Face* face) {
  FakeObject* self = Self(face);
  const std::string text =
      "unexpected slot " + std::to_string(N) + " on " +
      (self->factory ? std::string("factory of ") + Info(self->kind).name
                     : self->name);
  self->state->Add(text);
  // The caller may have passed arguments this slot does not take away
  // (32-bit stdcall): say what happened before anything else goes wrong.
  std::fprintf(stderr, "fake component: %s\n", text.c_str());
  std::fflush(stderr);
  ADD_FAILURE() << text;
  return E_NOTIMPL;
}

// Expands to the addresses of UnexpectedSlot<0>, UnexpectedSlot<1> and so on, one for each number
// in the sequence.
template <int... N>
Table UnexpectedTable(std::integer_sequence<int, N...>) {
  return Table{{reinterpret_cast<AnyFn>(&UnexpectedSlot<N>)...}};
}

template <class F>
AnyFn Slot(F* function) {
  return reinterpret_cast<AnyFn>(function);
}

// Fills in layers: every slot starts as unexpected, the three of IUnknown come next, and the
// listed ones go last. A slot that is not listed thus fails the test by name instead of jumping to
// a stray address.
Table MakeTable(std::initializer_list<std::pair<int, AnyFn>> listed) {
  Table table = UnexpectedTable(std::make_integer_sequence<int, kTableSize>());
  table[0] = Slot(&QueryInterfaceSlot);
  table[1] = Slot(&AddRefSlot);
  table[2] = Slot(&ReleaseSlot);
  for (const auto& slot : listed) table[slot.first] = slot.second;
  return table;
}

// Hands out a new port or device into `out` after `outcome` allowed it.
HRESULT HandOut(FakeObject* self, const Outcome& outcome, Kind kind,
                LONG port_number, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // A null result returns its success code with `*out` still null, to test callers that look at
  // the HRESULT alone.
  if (FAILED(outcome.hr) || outcome.null_result) return outcome.hr;
  // The new object's first reference goes straight to the caller, so nothing is added or dropped
  // here.
  FakeObject* made = self->state->Make(kind, false);
  made->port_number = port_number;
  *out = &made->main;
  return outcome.hr;
}

// IClassFactory
HRESULT STDMETHODCALLTYPE CreateInstanceSlot(Face* face, IUnknown* outer,
                                             REFIID iid, void** out) {
  FakeObject* self = Self(face);
  Scenario::State* state = self->state;
  state->Add(std::string("create ") + Info(self->kind).name);
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  const Behaviour& b = self->behaviour();
  // A scripted failure comes before Make(), so it uses up no object number and leaves no release
  // in the log.
  if (FAILED(b.create)) return b.create;
  FakeObject* made = state->Make(self->kind, false);
  // Hands over the creation reference without a query, so no QueryInterface line is logged for
  // this path.
  if (IsEqualGUID(iid, IID_IUnknown)) {
    *out = &made->main;
    return b.create;
  }
  // The query raises the count from 1 to 2 and the next line takes it back to 1. If the query is
  // refused, the count falls from 1 to 0 and the object is logged as released.
  const HRESULT hr = made->Query(iid, out);
  --made->references;  // the creation's own reference
  if (made->references == 0) state->Add("release " + made->name);
  // Passes on `b.create` rather than S_OK, so a test can script another success code such as
  // S_FALSE.
  return FAILED(hr) ? hr : b.create;
}

HRESULT STDMETHODCALLTYPE LockServerSlot(Face*, BOOL) { return S_OK; }

// ISupportErrorInfo
HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfoSlot(Face* face,
                                                         REFIID iid) {
  FakeObject* self = Self(face);
  if (!self->Alive("InterfaceSupportsErrorInfo")) return E_UNEXPECTED;
  self->state->Add(
      self->name + ".InterfaceSupportsErrorInfo(" + IidName(iid) + ")", true);
  // Other interfaces get S_FALSE, the standard answer for one without error information; the
  // object's own gets whatever the test configured.
  if (!IsEqualGUID(iid, *Info(self->kind).iid)) return S_FALSE;
  return self->behaviour().supports;
}

// IRunnableObject
HRESULT STDMETHODCALLTYPE RunSlot(Face* face, void* /*bind_context*/) {
  FakeObject* self = Self(face);
  if (!self->Alive("Run")) return E_UNEXPECTED;
  self->state->Add(self->name + ".Run()", true);
  return self->behaviour().run;
}

// RedRat2 connections
HRESULT STDMETHODCALLTYPE GetItemSlot(Face* face, LONG index, void** port) {
  FakeObject* self = Self(face);
  if (!self->Alive("GetItem")) return E_UNEXPECTED;
  self->state->Add(self->name + ".GetItem(" + std::to_string(index) + ")");
  // Taken before the index is checked, so a call with a bad index counts as a call too.
  Outcome outcome = self->state->Next(Op::kGetItem);
  const std::vector<LONG>& ports = self->state->config.ports;
  // A bad index turns a scripted success into a failure, but a scripted failure keeps its own
  // code. With ports {3, 5}, index 1 hands out port 5 and index 2 gives E_INVALIDARG.
  if (SUCCEEDED(outcome.hr) &&
      (index < 0 || static_cast<size_t>(index) >= ports.size()))
    outcome.hr = E_INVALIDARG;
  self->state->LeaveErrorInfo(outcome, self->kind);
  // The number is looked up only after success, when the index is known to be in range.
  return HandOut(self, outcome, Kind::kRedRat2Port,
                 SUCCEEDED(outcome.hr) ? ports[static_cast<size_t>(index)] : 0,
                 port);
}

HRESULT STDMETHODCALLTYPE GetCountSlot(Face* face, LONG* count) {
  FakeObject* self = Self(face);
  if (!self->Alive("GetCount")) return E_UNEXPECTED;
  self->state->Add(self->name + ".GetCount()");
  const Outcome outcome = self->state->Next(Op::kGetCount);
  self->state->LeaveErrorInfo(outcome, self->kind);
  if (FAILED(outcome.hr)) return outcome.hr;
  if (!count) return E_POINTER;
  // A configured count replaces the real one, so a test can announce more or fewer ports than
  // GetItem will hand out.
  const Config& config = self->state->config;
  *count = config.count ? *config.count
                        : static_cast<LONG>(config.ports.size());
  return outcome.hr;
}

// RedRat2 port object
HRESULT STDMETHODCALLTYPE GetPortByNumberSlot(Face* face, LONG number,
                                              LONG option, void** port) {
  FakeObject* self = Self(face);
  if (!self->Alive("GetPortByNumber")) return E_UNEXPECTED;
  self->state->Add(self->name + ".GetPortByNumber(" + std::to_string(number) +
                   ", " + std::to_string(option) + ")");
  const Outcome outcome = self->state->Next(Op::kGetPortByNumber);
  self->state->LeaveErrorInfo(outcome, self->kind);
  // The number is not compared with `config.ports`: any port asked for exists unless the outcome
  // says otherwise.
  return HandOut(self, outcome, Kind::kRedRat2Port, number, port);
}

// RedRat2 port
HRESULT STDMETHODCALLTYPE GetPortNumberSlot(Face* face, LONG* number) {
  FakeObject* self = Self(face);
  if (!self->Alive("GetPortNumber")) return E_UNEXPECTED;
  self->state->Add(self->name + ".GetPortNumber()");
  const Outcome outcome = self->state->Next(Op::kGetPortNumber);
  self->state->LeaveErrorInfo(outcome, self->kind);
  // A scripted failure returns before the pointer is looked at and leaves the caller's variable as
  // it was.
  if (FAILED(outcome.hr)) return outcome.hr;
  if (!number) return E_POINTER;
  *number = self->port_number;
  return outcome.hr;
}

HRESULT STDMETHODCALLTYPE RedRat2SendSignalSlot(Face* face, BSTR definition) {
  FakeObject* self = Self(face);
  if (!self->Alive("SendSignal")) return E_UNEXPECTED;
  // The string remains the caller's; the log takes a copy.
  self->state->Add(self->name + ".SendSignal(" + Quoted(definition) + ")");
  const Outcome outcome = self->state->Next(Op::kRedRat2SendSignal);
  self->state->LeaveErrorInfo(outcome, self->kind);
  return outcome.hr;
}

// RedRat3 connections
HRESULT STDMETHODCALLTYPE GetDeviceSlot(Face* face, BSTR name, void** device) {
  FakeObject* self = Self(face);
  if (!self->Alive("GetDevice")) return E_UNEXPECTED;
  self->state->Add(self->name + ".GetDevice(" + Quoted(name) + ")");
  const Outcome outcome = self->state->Next(Op::kGetDevice);
  self->state->LeaveErrorInfo(outcome, self->kind);
  return HandOut(self, outcome, Kind::kRedRat3Device, 0, device);
}

// RedRat3 device
HRESULT STDMETHODCALLTYPE RedRat3SendSignalSlot(Face* face, BSTR device,
                                                BSTR signal) {
  FakeObject* self = Self(face);
  if (!self->Alive("SendSignal")) return E_UNEXPECTED;
  self->state->Add(self->name + ".SendSignal(" + Quoted(device) + ", " +
                   Quoted(signal) + ")");
  const Outcome outcome = self->state->Next(Op::kRedRat3SendSignal);
  self->state->LeaveErrorInfo(outcome, self->kind);
  return outcome.hr;
}

HRESULT STDMETHODCALLTYPE SetSignalDatabaseSlot(Face* face, void* database) {
  FakeObject* self = Self(face);
  if (!self->Alive("SetSignalDatabase")) return E_UNEXPECTED;
  std::string argument = "null";
  // Compares addresses without calling through the pointer, so even a foreign one can be logged.
  // No reference is taken on the database.
  if (database) {
    argument = "a pointer that is no fake";
    for (const auto& object : self->state->objects)
      if (database == &object->main) argument = object->name;
  }
  self->state->Add(self->name + ".SetSignalDatabase(" + argument + ")");
  const Outcome outcome = self->state->Next(Op::kSetSignalDatabase);
  self->state->LeaveErrorInfo(outcome, self->kind);
  return outcome.hr;
}

// Signal database
HRESULT STDMETHODCALLTYPE LoadFileSlot(Face* face, BSTR path) {
  FakeObject* self = Self(face);
  if (!self->Alive("LoadFile")) return E_UNEXPECTED;
  self->state->Add(self->name + ".LoadFile(" + Quoted(path) + ")");
  const Outcome outcome = self->state->Next(Op::kLoadFile);
  self->state->LeaveErrorInfo(outcome, self->kind);
  return outcome.hr;
}

// Slots count from zero, with IUnknown in 0 to 2. The tables are function statics because objects
// keep bare pointers to their data, which must outlive every scenario.
const Table& MainTable(Kind kind) {
  static const Table kRedRat2Connections =
      MakeTable({{7, Slot(&GetItemSlot)}, {8, Slot(&GetCountSlot)}});
  static const Table kRedRat2PortObject =
      MakeTable({{7, Slot(&GetPortByNumberSlot)}});
  static const Table kRedRat2Port = MakeTable(
      {{7, Slot(&GetPortNumberSlot)}, {9, Slot(&RedRat2SendSignalSlot)}});
  static const Table kRedRat3Connections =
      MakeTable({{8, Slot(&GetDeviceSlot)}});
  static const Table kRedRat3Device =
      MakeTable({{24, Slot(&RedRat3SendSignalSlot)},
                 {25, Slot(&SetSignalDatabaseSlot)}});
  static const Table kSignalDatabase = MakeTable({{7, Slot(&LoadFileSlot)}});
  switch (kind) {
    case Kind::kRedRat2Connections: return kRedRat2Connections;
    case Kind::kRedRat2PortObject: return kRedRat2PortObject;
    case Kind::kRedRat2Port: return kRedRat2Port;
    case Kind::kRedRat3Connections: return kRedRat3Connections;
    case Kind::kRedRat3Device: return kRedRat3Device;
    case Kind::kSignalDatabase: break;
  }
  return kSignalDatabase;
}

const Table& FactoryTable() {
  // Slots 3 and 4 follow IUnknown in the order in which IClassFactory declares its methods.
  static const Table kTable = MakeTable(
      {{3, Slot(&CreateInstanceSlot)}, {4, Slot(&LockServerSlot)}});
  return kTable;
}

const Table& SupportTable() {
  static const Table kTable =
      MakeTable({{3, Slot(&InterfaceSupportsErrorInfoSlot)}});
  return kTable;
}

const Table& RunnableTable() {
  // Run is the second method of IRunnableObject after IUnknown. A call to GetRunningClass in slot
  // 3, or to one after Run, is reported as unexpected.
  static const Table kTable = MakeTable({{4, Slot(&RunSlot)}});
  return kTable;
}

}  // namespace

// ---------------------------------------------------------------------------

Outcome Fails(Op op, int call, HRESULT hr,
              std::optional<std::string> description) {
  // A `call` of 0 applies to every call of the operation; otherwise calls are numbered from 1.
  return Outcome{op, call, hr, std::move(description), false};
}

// Scripts a call that reports success yet hands out no object.
Outcome NullResult(Op op, int call) {
  return Outcome{op, call, S_OK, std::nullopt, true};
}

// Returns a reference into the Config, so a test can change a kind's behaviour through it.
Behaviour& Config::Of(Kind kind) {
  switch (kind) {
    case Kind::kRedRat2Connections: return redrat2_connections;
    case Kind::kRedRat2PortObject: return redrat2_port_object;
    case Kind::kRedRat2Port: return redrat2_port;
    case Kind::kRedRat3Connections: return redrat3_connections;
    case Kind::kRedRat3Device: return redrat3_device;
    case Kind::kSignalDatabase: break;
  }
  return signal_database;
}

// Builds an object with all three faces wired to it; Query() decides later which of them a caller
// may see. The new object holds one reference, which the caller of Make() must account for.
FakeObject* Scenario::State::Make(Kind kind, bool factory) {
  auto object = std::make_unique<FakeObject>();
  FakeObject* o = object.get();
  o->main = {factory ? FactoryTable().data() : MainTable(kind).data(), o};
  o->support = {SupportTable().data(), o};
  o->runnable = {RunnableTable().data(), o};
  o->state = this;
  o->kind = kind;
  o->factory = factory;
  if (factory) {
    o->name = std::string("factory of ") + Info(kind).name;
  } else {
    // Numbers start at 0 for each kind, so the first two devices are device#0 and device#1.
    o->name = std::string(Info(kind).name) + "#" + std::to_string(made[kind]++);
  }
  objects.push_back(std::move(object));
  return o;
}

// Counts the call, then takes the first entry that fits, in the order of the list. With a failure
// for call 2 ahead of a null result for call 0, the first call gives null and the second fails. In
// the reverse order the entry for call 0 would win each time.
Outcome Scenario::State::Next(Op op) {
  const int n = ++calls[op];
  for (const Outcome& outcome : config.outcomes)
    if (outcome.op == op && (outcome.call == 0 || outcome.call == n))
      return outcome;
  return Outcome{op, 0, S_OK, std::nullopt, false};
}

void Scenario::State::LeaveErrorInfo(const Outcome& outcome, Kind kind) {
  // Without a description, error information already on the thread stays there, as with a
  // component that sets none.
  if (!outcome.description) return;
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create)) || !create) {
    ADD_FAILURE() << "CreateErrorInfo failed";
    return;
  }
  // Named, writable strings, because the setters take pointers to non-const text.
  std::u16string description = Utf16FromUtf8(*outcome.description);
  std::u16string source = u"Zapline.FakeComponent";
  create->SetGUID(*Info(kind).iid);
  create->SetSource(reinterpret_cast<LPOLESTR>(&source[0]));
  create->SetDescription(reinterpret_cast<LPOLESTR>(&description[0]));
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo,
                                       reinterpret_cast<void**>(&info))) &&
      info) {
    // The thread keeps a reference of its own, so both local ones can be released.
    SetErrorInfo(0, info);
    info->Release();
  } else {
    ADD_FAILURE() << "the error information has no IErrorInfo";
  }
  create->Release();
}

// Brings up COM and the fake factories. Whatever the program under test creates has to be released
// before the scenario ends.
Scenario::Scenario(const Config& config) : state_(new State) {
  state_->config = config;
  state_->scenario = this;
  CoInitialize(nullptr);
  // Clears leftovers before the BSTRs are counted. Old error information freed during the scenario
  // would otherwise make the final difference negative.
  SetErrorInfo(0, nullptr);
  state_->strings_before = LiveStrings();
  // These callbacks put messages and sleeps into the same log as component calls, so a test can
  // check their order. They capture `this`, so the scenario must stay at its address.
  os.on_message = [this](const std::string& text) {
    state_->Add("message: " + text);
  };
  os.on_sleep = [this](DWORD milliseconds) {
    state_->Add("sleep " + std::to_string(milliseconds));
  };
  for (Kind kind : kAllKinds) {
    // A class that is not registered gets no factory here, which lets a test play a component that
    // is not installed.
    if (!Info(kind).clsid || !state_->config.Of(kind).registered) continue;
    FakeObject* factory = state_->Make(kind, true);
    DWORD cookie = 0;
    // The runtime takes its own reference to the factory beside the scenario's first one.
    // REGCLS_MULTIPLEUSE lets one registration serve repeated creations.
    const HRESULT hr = CoRegisterClassObject(
        *Info(kind).clsid, reinterpret_cast<IUnknown*>(&factory->main),
        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    EXPECT_EQ(hr, S_OK) << "registering " << factory->name;
    state_->factories.push_back({factory, cookie});
  }
}

// The order matters. Revoking makes the runtime give up its factory references before the counts
// are checked, and error information is cleared before the strings are counted because it may hold
// some. State is deleted last, since a release during the earlier steps still reaches the objects
// in it.
Scenario::~Scenario() {
  for (const auto& factory : state_->factories) {
    CoRevokeClassObject(factory.second);
    --factory.first->references;  // the scenario's own
  }
  for (const auto& o : state_->objects)
    if (o->references != 0)
      ADD_FAILURE() << o->name << " still has " << o->references
                    << " reference(s) at the end of the scenario";
  SetErrorInfo(0, nullptr);
  // Every BSTR handed out during the scenario (the components' error
  // information, the program's own arguments) is freed by its end.
  const long strings_left = LiveStrings() - state_->strings_before;
  if (strings_left != 0)
    ADD_FAILURE() << strings_left
                  << " BSTR(s) allocated during the scenario and not freed "
                     "by its end (negative: freed more than allocated)";
  CoUninitialize();
  delete state_;
}

std::vector<std::string> Scenario::Log() const {
  std::vector<std::string> log;
  for (const Line& line : state_->lines)
    if (!line.full_only) log.push_back(line.text);
  return log;
}

std::vector<std::string> Scenario::FullLog() const {
  std::vector<std::string> log;
  for (const Line& line : state_->lines) log.push_back(line.text);
  return log;
}

void Scenario::Note(const std::string& text) {
  state_->Add("-- " + text + " --");
}

// Makes an object directly, without a factory or a "create" line. The caller owns its one
// reference and must release it.
IUnknown* Scenario::New(Kind kind, LONG port_number) {
  FakeObject* object = state_->Make(kind, false);
  object->port_number = port_number;
  return reinterpret_cast<IUnknown*>(&object->main);
}

// Any face of an object will do. The pointer is only compared, so asking changes no count and adds
// no log line; -1 means it belongs to no fake of this scenario.
long Scenario::References(const IUnknown* object) const {
  const void* face = object;
  for (const auto& o : state_->objects)
    if (face == &o->main || face == &o->support || face == &o->runnable)
      return o->references;
  return -1;
}

// A released object is still found and gives 0, while -1 means that no object ever had the name.
long Scenario::References(const std::string& name) const {
  for (const auto& o : state_->objects)
    if (o->name == name) return o->references;
  return -1;
}

std::vector<std::string> Scenario::Unreleased() const {
  std::vector<std::string> names;
  // Factories are passed over because the scenario itself holds references to them until its
  // destructor runs.
  for (const auto& o : state_->objects)
    if (o->references != 0 && !o->factory) names.push_back(o->name);
  return names;
}

IUnknown* Scenario::Object(const std::string& name) const {
  // Adds no reference: the pointer is borrowed, and a caller that wants to keep it has to call
  // AddRef.
  for (const auto& o : state_->objects)
    if (o->name == name) return reinterpret_cast<IUnknown*>(&o->main);
  return nullptr;
}

// ---------------------------------------------------------------------------

std::vector<std::string> WithoutCounts(const std::vector<std::string>& log) {
  // Drops lines such as "device#0.AddRef() = 2" but keeps queries and the final "release
  // device#0".
  std::vector<std::string> kept;
  for (const std::string& line : log)
    if (line.find(".AddRef() = ") == std::string::npos &&
        line.find(".Release() = ") == std::string::npos)
      kept.push_back(line);
  return kept;
}

std::string AnsiFromUtf8(const std::string& utf8, bool* exact) {
  const std::u16string wide = Utf16FromUtf8(utf8);
  const auto* text = reinterpret_cast<LPCWSTR>(wide.c_str());
  BOOL defaulted = FALSE;
  // The first pass only measures. A length of -1 includes the terminator, so "abc" measures 4.
  const int size =
      WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(size > 0 ? static_cast<size_t>(size) : 1u, '\0');
  const int written = WideCharToMultiByte(CP_ACP, 0, text, -1, &ansi[0], size,
                                          nullptr, &defaulted);
  // Cuts off the terminator that the conversion wrote, 4 back to 3 for "abc"; a failed conversion
  // leaves an empty string.
  ansi.resize(written > 0 ? static_cast<size_t>(written) - 1 : 0);
  // False if the conversion failed or had to put the default character in place of one the ANSI
  // code page lacks.
  if (exact) *exact = written > 0 && !defaulted;
  return ansi;
}

std::u16string Utf16FromUtf8(const std::string& utf8) {
  std::u16string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Stays U+FFFD, one byte long, for a byte that cannot start a sequence, such as a lone
    // continuation byte.
    char32_t code = 0xFFFD;
    size_t length = 1;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2;
      code = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      code = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      code = c & 0x07u;
    }
    if (length > 1) {
      // A sequence cut off by the end gives up its first byte only. E2 82 at the end thus becomes
      // two U+FFFD, one for each byte.
      if (i + length > utf8.size()) {
        code = 0xFFFD;
        length = 1;
      } else {
        for (size_t k = 1; k < length; ++k) {
          const unsigned char t = static_cast<unsigned char>(utf8[i + k]);
          if ((t & 0xC0) != 0x80) {
            code = 0xFFFD;
            // Consumes just the bytes before the wrong one, which is then decoded afresh: E2 41 42
            // gives U+FFFD, A and B.
            length = k;
            break;
          }
          // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
          code = (code << 6) | (t & 0x3Fu);
        }
      }
    }
    i += length;
    if (code >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves of ten. U+1F600 leaves
      // 0xF600, which gives D83D and DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

std::string Utf8FromUtf16(const std::u16string& utf16) {
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t code = utf16[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < utf16.size() &&
        utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
      // Joins a surrogate pair, D83D DE00 back to U+1F600, and skips the second unit, which has
      // been used up.
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code < 0xE000) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%04X}",
                    static_cast<unsigned>(code));
      out += escape;
      continue;
    }
    // The value decides between one and four bytes; the first byte carries the length and the
    // others six bits each. U+20AC takes three: E2 82 AC.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace fake
}  // namespace zapline
