// The components as the program meets them: created by class identifier
// through the runtime (which finds the component files of this build, the
// test running from build/components beside build/lib), called at the
// program's slots, and explaining every failure through error information.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/com_object.h"
#include "components/left_error_test.h"
#include "components/redrat2_objects.h"
#include "components/redrat3_objects.h"
#include "ir/test_files.h"
#include "ir/transmitters/capture.h"
#include "redrat2/redrat2_interfaces.h"
#include "redrat3/redrat3_interfaces.h"
#include "testing/lircd_daemon.h"
#include "testing/live_strings.h"

namespace zapline::component {
namespace {

// A BSTR for one call, freed after it.
class Text {
 public:
  // NewBstr throws when it cannot make the text, so a finished Text holds a BSTR that is not null,
  // even for "".
  explicit Text(const std::string& text) : bstr_(NewBstr(text)) {}
  ~Text() { SysFreeString(bstr_); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  // Lets a Text stand directly in an argument list. Such a temporary lives until the whole call
  // expression ends, so the callee can read the BSTR during the call but must copy what it wants
  // to keep.
  operator BSTR() const { return bstr_; }

 private:
  BSTR bstr_;
};

// The description the failing call left on the thread, as the program's
// error capture fetches it: only when the object says it keeps error
// information for the interface.
template <class I>
std::string Description(I* object) {
  // These queries leave no error information of their own, so the failing call's message is still
  // on the thread when it is fetched at the end.
  ISupportErrorInfo* support = nullptr;
  if (FAILED(object->QueryInterface(IID_ISupportErrorInfo,
                                    reinterpret_cast<void**>(&support))))
    return "(no ISupportErrorInfo)";
  const HRESULT supported = support->InterfaceSupportsErrorInfo(I::kIid);
  support->Release();
  // S_FALSE is a success code, so the answer is compared with S_OK instead of being tested with
  // FAILED.
  if (supported != S_OK) return "(no error information for the interface)";
  return LeftErrorDescription();
}

// Owns one interface reference.
template <class I>
class Ref {
 public:
  Ref() = default;
  ~Ref() {
    if (p_) p_->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // Neither Out nor OutVoid releases what is held, so a Ref may be filled only once. The tests
  // pass the same Ref again only after a call that failed and left it null.
  I** Out() { return &p_; }
  void** OutVoid() { return reinterpret_cast<void**>(&p_); }
  I* operator->() const { return p_; }
  I* Get() const { return p_; }

 private:
  I* p_ = nullptr;
};

// The program's creation sequence.
template <class I>
HRESULT Create(REFCLSID clsid, Ref<I>& out) {
  IUnknown* unknown = nullptr;
  // 7 is the same set of server kinds that CreateVendorObject asks for.
  HRESULT hr = CoCreateInstance(clsid, nullptr, 7, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown));
  if (FAILED(hr)) return hr;
  hr = OleRun(unknown);
  if (SUCCEEDED(hr)) hr = unknown->QueryInterface(I::kIid, out.OutVoid());
  // Released whether or not the steps before succeeded; after a success the reference in `out` is
  // the only one left from this sequence.
  unknown->Release();
  return hr;
}

// One device with a signal in each notation: "1" is raw timing, with + for pulses and - for spaces
// in microseconds, and "2" is a Pronto code.
const char kDatabase[] =
    "[SkyBox]\n"
    "1 = +9000 -4500 +560 -40000\n"
    "2 = 0000 006D 0001 0000 0156 00AB\n";

// Every BSTR a component hands out is the caller's to free, and every one
// it makes for itself is freed: each test ends with as many as it began.
class Components : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    // Counted before the test makes any string, as the mark that TearDown compares with.
    strings_ = LiveStrings();
    ir::WriteFile(database_, kDatabase);
  }
  void TearDown() override {
    // Error information left on the thread holds strings of its own.
    SetErrorInfo(0, nullptr);
    // The locals of the test body have ended by now, so the strings of its Text and Ref objects
    // are gone and whatever is left over was leaked.
    EXPECT_EQ(LiveStrings(), strings_) << "BSTRs left allocated";
    CoUninitialize();
  }

  long strings_ = 0;

  // Must stay ahead of the two paths: members are initialized in the order of their declaration,
  // and both paths are built from the folder.
  ir::TempFolder folder_;
  const std::string database_ = folder_ / "signals.txt";
  const std::string capture_ = folder_ / "capture.txt";
};

TEST_F(Components, RedRat3SendsTheDatabasesSignalsIntoACaptureFile) {
  Ref<IRedRat3Connections> connections;
  ASSERT_EQ(Create(kRedRat3ConnectionsClass, connections), S_OK);
  Ref<IRedRat3Device> device;
  // The path contains a /, so it names a capture file: the device writes what it would transmit
  // into that file as text.
  ASSERT_EQ(connections->GetDevice(Text(capture_), device.Out()), S_OK);
  Ref<ISignalDatabase> database;
  ASSERT_EQ(Create(kRedRat3SignalDatabaseClass, database), S_OK);
  ASSERT_EQ(database->LoadFile(Text(database_)), S_OK);
  ASSERT_EQ(device->SetSignalDatabase(database.Get()), S_OK);

  EXPECT_EQ(device->SendSignal(Text("SkyBox"), Text("1")), S_OK);
  EXPECT_EQ(device->SendSignal(Text("SkyBox"), Text("2")), S_OK);
  // The press that fails is not part of the "sent before" list in its message, and it adds nothing
  // to the capture file checked below.
  EXPECT_EQ(device->SendSignal(Text("SkyBox"), Text("MENU")), E_INVALIDARG);
  EXPECT_EQ(Description(device.Get()),
            "signal \"MENU\" not found for device \"SkyBox\" in " +
                database_ +
                "; the nearest of its 2 signals: 1, 2; sent before: 1, 2 (2 "
                "buttons)");
  // The second signal's times come from its Pronto words. 006D is 109, and 109 times 0.241246
  // gives a carrier period of about 26.296 microseconds; 0156 is 342 periods, or 8993
  // microseconds, and 00AB is 171 periods, or 4497.
  EXPECT_EQ(ir::ReadFile(capture_),
            "carrier 38000\n"
            "pulse 9000\nspace 4500\npulse 560\nspace 40000\n"
            "pulse 8993\nspace 4497\n");
}

TEST_F(Components, RedRat3FailuresExplainThemselves) {
  Ref<IRedRat3Connections> connections;
  ASSERT_EQ(Create(kRedRat3ConnectionsClass, connections), S_OK);
  Ref<IRedRat3Device> none;
  // "SkyBox" has none of the forms a device name can take, so it is refused as an argument; the
  // message lists the forms.
  EXPECT_EQ(connections->GetDevice(Text("SkyBox"), none.Out()),
            E_INVALIDARG);
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_EQ(Description(connections.Get()),
            "no RedRat3 called \"SkyBox\": name a LIRC device (lirc0 or "
            "/dev/lirc0), the LIRC daemon (lircd, lircd:/path/to/socket or "
            "lircd:HOST:PORT) or a capture file (a path with a /, such as "
            "~/zapline-capture.txt)");
  // This name has a valid form but no device behind it. A missing file is ENOENT, which FromErrno
  // turns into this HRESULT.
  EXPECT_EQ(connections->GetDevice(Text("/dev/lirc999"), none.Out()),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Description(connections.Get()),
            "no IR transmitter at /dev/lirc999: plug it in, or choose one of "
            "the devices /dev/lirc* (\"ir-ctl -f -d DEVICE\" shows what each "
            "can do)");
  // The message carries the number of the slot, so the 7 below shows that the call landed in the
  // slot it was meant for.
  EXPECT_EQ(connections->Unused7(), E_NOTIMPL);
  EXPECT_EQ(Description(connections.Get()),
            "operation 7 of this interface is not provided by Zapline's LIRC "
            "components");

  Ref<IRedRat3Device> device;
  ASSERT_EQ(connections->GetDevice(Text(capture_), device.Out()), S_OK);
  // A missing database and, further down, an attached but unloaded one both give E_UNEXPECTED;
  // only the description tells them apart.
  EXPECT_EQ(device->SendSignal(Text("SkyBox"), Text("1")), E_UNEXPECTED);
  EXPECT_EQ(Description(device.Get()),
            "no signal database is attached to " + capture_ +
                ": load one and call SetSignalDatabase first");
  EXPECT_EQ(device->SetSignalDatabase(nullptr), E_POINTER);
  EXPECT_EQ(Description(device.Get()),
            "SetSignalDatabase needs a signal database");
  EXPECT_EQ(device->Unused23(), E_NOTIMPL);

  Ref<ISignalDatabase> database;
  ASSERT_EQ(Create(kRedRat3SignalDatabaseClass, database), S_OK);
  // The second line has no "name =", so the file is refused while it is being loaded, and the
  // message gives the place as ":2:".
  ir::WriteFile(database_, "[SkyBox]\n+9000 +4500\n");
  EXPECT_EQ(database->LoadFile(Text(database_)), E_INVALIDARG);
  EXPECT_EQ(Description(database.Get()),
            database_ + ":2: \"+9000 +4500\" is neither a device ([Name]) "
                        "nor a signal (name = definition)");
  // Attached but never loaded: the send says so.
  ASSERT_EQ(device->SetSignalDatabase(database.Get()), S_OK);
  // The failed LoadFile above did not leave the database loaded in part: the device still finds
  // nothing to send from.
  EXPECT_EQ(device->SendSignal(Text("SkyBox"), Text("1")), E_UNEXPECTED);
  EXPECT_EQ(Description(device.Get()),
            "no signal database is loaded: call LoadFile first; nothing was "
            "sent");
  // A definition is read when its signal is pressed, and nothing is sent.
  ir::WriteFile(database_, "[SkyBox]\n1 = +9000 +4500\n");
  // The database is loaded again while it is attached, and the device uses the new content without
  // a second SetSignalDatabase.
  ASSERT_EQ(database->LoadFile(Text(database_)), S_OK);
  EXPECT_EQ(device->SendSignal(Text("SkyBox"), Text("1")), E_INVALIDARG);
  EXPECT_EQ(Description(device.Get()),
            database_ + ":2: signal \"1\" of device \"SkyBox\": raw timing: "
                        "value 2 (+4500) follows a pulse: pulses (+) and "
                        "spaces (-) must alternate; nothing was sent");
  // None of the refused sends in this test wrote to the capture file.
  EXPECT_EQ(ir::ReadFile(capture_), "");
}

// The LIRC daemon as a device, through the runtime as the program meets
// it: lircd's remotes attached without a reference kept, the database
// object telling its source, and a host whose command line is no button
// list (this test's), where each button is checked at its press.
TEST_F(Components, RedRat3ThroughLircdChecksEachPressWithoutTheRunsList) {
  ASSERT_TRUE(peers::LircdInstalled()) << "tools/setup-debian installs lirc";
  // A remote with only KEY_1 and KEY_2, so that KEY_3 can serve as the missing button below.
  ir::WriteFile(folder_ / "box.conf",
                "begin remote\n  name box\n  bits 8\n  one 500 1500\n"
                "  zero 500 500\n  ptrail 500\n  gap 20000\n"
                "  begin codes\n    KEY_1 0x01\n    KEY_2 0x02\n"
                "  end codes\nend remote\n");
  peers::LircdDaemon lircd(folder_.Path(), folder_ / "box.conf");
  ASSERT_TRUE(lircd.Running());
  const std::string name = "lircd:" + lircd.Socket();
  Ref<IRedRat3Connections> connections;
  ASSERT_EQ(Create(kRedRat3ConnectionsClass, connections), S_OK);
  Ref<IRedRat3Device> device;
  ASSERT_EQ(connections->GetDevice(Text(name), device.Out()), S_OK);
  // For a device behind lircd the advice differs from that for a capture file: it names lircd's
  // own remotes as the database to attach.
  EXPECT_EQ(device->SendSignal(Text("box"), Text("KEY_1")), E_UNEXPECTED);
  EXPECT_EQ(Description(device.Get()),
            "no signal database is attached to lircd at " + lircd.Socket() +
                ": call SetSignalDatabase with lircd's remotes "
                "(SignalDatabase=lircd) first");
  EXPECT_EQ(device->Unused3(), E_NOTIMPL);

  Ref<ISignalDatabase> database;
  ASSERT_EQ(Create(kRedRat3SignalDatabaseClass, database), S_OK);
  // The word "lircd" takes the place of a file path and stands for the remotes the daemon has
  // loaded.
  ASSERT_EQ(database->LoadFile(Text("lircd")), S_OK);
  ASSERT_EQ(device->SetSignalDatabase(database.Get()), S_OK);
  // AddRef returns the new count: 2 means that before it only the test's own reference existed, so
  // SetSignalDatabase kept none. The Release after it restores the count to 1.
  EXPECT_EQ(database->AddRef(), 2u);
  EXPECT_EQ(database->Release(), 1u);
  {
    // This second interface of the same object holds a reference of its own, which the end of the
    // block gives back.
    Ref<ISignalSource> source;
    ASSERT_EQ(database->QueryInterface(ISignalSource::kIid, source.OutVoid()),
              S_OK);
    BSTR definition = nullptr;
    EXPECT_EQ(source->FindDefinition(Text("box"), Text("KEY_1"), &definition),
              E_INVALIDARG);
    // A failed lookup hands out no string, so there is nothing for the caller to free.
    EXPECT_EQ(definition, nullptr);
    EXPECT_EQ(Description(source.Get()),
              "lircd stands for the remotes the LIRC daemon has loaded, "
              "which only lircd sends: set RedRat3Name=lircd");
  }

  // The remote file has "box" and "KEY_1": names match regardless of case, and the command to
  // lircd, checked below, keeps the spelling of the call.
  EXPECT_EQ(device->SendSignal(Text("BOX"), Text("key_1")), S_OK);
  // KEY_3 is refused before any command goes out, which is why lircd has received two commands and
  // not three. The message lists the earlier button as it was typed, "key_1".
  EXPECT_EQ(device->SendSignal(Text("box"), Text("KEY_3")), E_INVALIDARG);
  EXPECT_EQ(Description(device.Get()),
            "remote \"box\" of lircd at " + lircd.Socket() +
                " has no button \"KEY_3\": it has KEY_1, KEY_2; sent before: "
                "key_1 (1 button)");
  EXPECT_EQ(device->SendSignal(Text("box"), Text("KEY_2")), S_OK);
  const std::vector<peers::LircdDaemon::Command> commands =
      lircd.Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].text, "SEND_ONCE BOX key_1");
  EXPECT_EQ(commands[1].text, "SEND_ONCE box KEY_2");

  // A file database with this device, and a load of a name that is not.
  Ref<ISignalDatabase> file;
  ASSERT_EQ(Create(kRedRat3SignalDatabaseClass, file), S_OK);
  ASSERT_EQ(file->LoadFile(Text(database_)), S_OK);
  // Loading a file database works by itself; it is the attaching to a device behind lircd that
  // fails, because lircd sends only from the remotes it has loaded.
  EXPECT_EQ(device->SetSignalDatabase(file.Get()), E_INVALIDARG);
  EXPECT_EQ(Description(device.Get()),
            "lircd at " + lircd.Socket() +
                " sends only the remotes it has loaded itself, not those of "
                "the signal database " + database_ +
                ": set SignalDatabase=lircd (and give lircd the remote "
                "file: put it into /etc/lirc/lircd.conf.d/ and run "
                "\"systemctl restart lircd\")");
  // The host form of the name is recognized, and its port is checked against 1 to 65535 while the
  // name is read.
  EXPECT_EQ(file->LoadFile(Text("lircd:host:99999")), E_INVALIDARG);
  EXPECT_EQ(Description(file.Get()),
            "cannot read \"lircd:host:99999\": the port \"99999\" is not a "
            "number from 1 to 65535 (lircd listens on 8765 unless told "
            "otherwise)");
}

TEST_F(Components, RedRat2ReportsNoPortsHereAndExplainsAMissingOne) {
  Ref<IRedRat2Connections> connections;
  ASSERT_EQ(Create(kRedRat2ConnectionsClass, connections), S_OK);
  // Starts at -1 so that a GetCount that never wrote its result could not pass for a count of 0.
  LONG count = -1;
  ASSERT_EQ(connections->GetCount(&count), S_OK);
  // A build machine has no transmitter; a machine with one lists it.
  if (count == 0) {
    Ref<IRedRat2Port> port;
    // With a count of 0 even the first index is out of range. Where a transmitter is connected
    // index 0 exists, so this part is skipped.
    EXPECT_EQ(connections->GetItem(0, port.Out()), E_INVALIDARG);
    EXPECT_EQ(Description(connections.Get()),
              "there is no port at index 0: 0 LIRC transmitters are "
              "connected");
  }

  Ref<IRedRat2PortFactory> factory;
  ASSERT_EQ(Create(kRedRat2PortClass, factory), S_OK);
  Ref<IRedRat2Port> port;
  // Port 999 stands for /dev/lirc999, so the result and the message are those of a missing device.
  EXPECT_EQ(factory->GetPortByNumber(999, -1, port.Out()),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(port.Get(), nullptr);
  EXPECT_EQ(Description(factory.Get()),
            "no IR transmitter at /dev/lirc999: plug it in, or choose one of "
            "the devices /dev/lirc* (\"ir-ctl -f -d DEVICE\" shows what each "
            "can do)");
  // A negative number can name no device, so it is refused as an argument and not reported as a
  // missing file.
  EXPECT_EQ(factory->GetPortByNumber(-1, -1, port.Out()), E_INVALIDARG);
  EXPECT_EQ(Description(factory.Get()),
            "there is no port -1: port N is the LIRC device /dev/lircN, so "
            "numbers start at 0");
}

TEST_F(Components, RedRat2ListedPortsAreOpenedAsLircDevices) {
  const std::string stand_in = folder_ / "lirc4";
  ir::WriteFile(stand_in, "");
  // Made directly, with a given list of one port (number 4 and its path), so the test does not
  // depend on connected hardware. The object starts with one reference, which the Release at the
  // end gives back.
  auto* connections = new RedRat2Connections({{4, stand_in}});
  LONG count = 0;
  EXPECT_EQ(connections->GetCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  IRedRat2Port* port = nullptr;
  EXPECT_EQ(connections->GetItem(0, &port), E_FAIL);
  // The cast makes Description ask about the interface the program uses, since it takes the
  // interface from the type of its argument.
  EXPECT_EQ(Description(static_cast<IRedRat2Connections*>(connections)),
            stand_in + " is not a LIRC device (it does not answer LIRC "
                       "requests): name a /dev/lircN device");
  // The list has one entry, so 1 is the first index past its end.
  EXPECT_EQ(connections->GetItem(1, &port), E_INVALIDARG);
  EXPECT_EQ(port, nullptr);
  connections->Release();
}

// The port's own work, on a transmitter that records: parse and send.
TEST_F(Components, RedRat2PortSendsDefinitionsAndNamesABadWord) {
  // The port takes ownership of the transmitter, which writes to the capture file in place of a
  // device.
  auto* port = new RedRat2Port(
      3, std::make_unique<ir::transmitters::CaptureTransmitter>(capture_));
  LONG number = 0;
  EXPECT_EQ(port->GetPortNumber(&number), S_OK);
  EXPECT_EQ(number, 3);
  // Words are counted from 1, so "00G1" is word 6. The five good words before it are not sent
  // either: the capture file checked below has nothing from this code.
  EXPECT_EQ(port->SendSignal(Text("0000 006D 0001 0000 0156 00G1")),
            E_INVALIDARG);
  EXPECT_EQ(Description(static_cast<IRedRat2Port*>(port)),
            "Pronto code: word 6 \"00G1\" is not a four-digit hexadecimal "
            "number");
  EXPECT_EQ(port->SendSignal(Text("carrier 36000 +889 -889 +1778")), S_OK);
  EXPECT_EQ(port->Unused8(), E_NOTIMPL);
  // The definition ends with the pulse +1778, so the space after it comes from the library's
  // default gap and not from the definition.
  EXPECT_EQ(ir::ReadFile(capture_),
            "carrier 36000\npulse 889\nspace 889\npulse 1778\nspace " +
                std::to_string(ir::kDefaultGapMicros) + "\n");
  port->Release();
}

TEST_F(Components, KeepErrorInformationOnlyForTheirOwnInterfaces) {
  Ref<IRedRat3Connections> connections;
  ASSERT_EQ(Create(kRedRat3ConnectionsClass, connections), S_OK);
  Ref<ISupportErrorInfo> support;
  ASSERT_EQ(
      connections->QueryInterface(IID_ISupportErrorInfo, support.OutVoid()),
      S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IRedRat3Connections::kIid),
            S_OK);
  // The object answers only for the interface it implements, although the device interface belongs
  // to the same family.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IRedRat3Device::kIid), S_FALSE);
  Ref<IRedRat3Device> wrong;
  // A refused query sets the pointer to null, so `wrong` has nothing to release at its end.
  EXPECT_EQ(connections->QueryInterface(IRedRat3Device::kIid, wrong.OutVoid()),
            E_NOINTERFACE);
}

// Each class's component file is its family's one file: it exports the two
// entry points, serves that class and its sibling of the same family,
// refuses the other family's classes and aggregation, and may be unloaded
// only when nothing of it lives.
TEST(ComponentFiles, ServeTheirClassAndCountWhatLives) {
  struct File {
    // The identifier as text in braces, which is also the name of the component file.
    const char* clsid_text;
    CLSID clsid;
    CLSID sibling;
    CLSID other_family;
  };
  const File files[] = {
      {"{C23D0932-0B1F-4C1A-AE62-226BAFDB9716}", kRedRat2ConnectionsClass,
       kRedRat2PortClass, kRedRat3ConnectionsClass},
      {"{A7049A54-7763-4D74-A99A-F77629237CFC}", kRedRat2PortClass,
       kRedRat2ConnectionsClass, kRedRat3SignalDatabaseClass},
      {"{E4531E0C-85AF-3986-B101-99E705BE8F55}", kRedRat3ConnectionsClass,
       kRedRat3SignalDatabaseClass, kRedRat2ConnectionsClass},
      {"{EC3019C8-A588-34AD-A300-FEB8D668A0E9}", kRedRat3SignalDatabaseClass,
       kRedRat3ConnectionsClass, kRedRat2PortClass},
  };
  for (const File& file : files) {
    SCOPED_TRACE(file.clsid_text);
    const std::string path = std::string(ZAPLINE_BUILD_LIB) +
                             "/zapline/components/" + file.clsid_text + ".so";
    // RTLD_NOW resolves all undefined functions at once, so a missing one fails the load here and
    // not at a later call. RTLD_LOCAL keeps the file's symbols from serving libraries loaded after
    // it.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    using CanUnloadNow = HRESULT (*)();
    const auto get = reinterpret_cast<GetClassObject>(
        dlsym(library, "DllGetClassObject"));
    const auto can_unload =
        reinterpret_cast<CanUnloadNow>(dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(can_unload, nullptr);

    IClassFactory* factory = nullptr;
    // The refusal comes before a factory is handed out, so `factory` is still null for the next
    // call.
    EXPECT_EQ(get(file.other_family, IID_IClassFactory,
                  reinterpret_cast<void**>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(get(file.clsid, IID_IClassFactory,
                  reinterpret_cast<void**>(&factory)),
              S_OK);
    IUnknown* object = nullptr;
    // Any outer object that is not null must be refused, so the factory itself can stand in for
    // one.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory),
                                      IID_IUnknown,
                                      reinterpret_cast<void**>(&object)),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown,
                                      reinterpret_cast<void**>(&object)),
              S_OK);
    // The object just made is the one thing alive in the file, and releasing it takes the count
    // back to 0.
    EXPECT_EQ(can_unload(), S_FALSE);
    object->Release();
    // The factory is still held at this point: it does not count as alive, only objects and server
    // locks do.
    EXPECT_EQ(can_unload(), S_OK);
    // A lock keeps the file loaded without any object; each TRUE needs its FALSE, or the count
    // never returns to 0.
    factory->LockServer(TRUE);
    EXPECT_EQ(can_unload(), S_FALSE);
    factory->LockServer(FALSE);
    factory->Release();
    EXPECT_EQ(can_unload(), S_OK);

    // The sibling's objects live in the same file and count in it too.
    IClassFactory* sibling = nullptr;
    ASSERT_EQ(get(file.sibling, IID_IClassFactory,
                  reinterpret_cast<void**>(&sibling)),
              S_OK);
    // `object` can be used again because its earlier reference was given back above.
    ASSERT_EQ(sibling->CreateInstance(nullptr, IID_IUnknown,
                                      reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(can_unload(), S_FALSE);
    object->Release();
    sibling->Release();
    EXPECT_EQ(can_unload(), S_OK);
    // Comes last, after every pointer into the file has been released: the objects' code, `get`
    // and `can_unload` may be gone once the library is closed.
    dlclose(library);
  }
}

}  // namespace
}  // namespace zapline::component
