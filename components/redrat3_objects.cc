/*
 * Sends named signals from a database through a transmitter chosen by name. GetDevice picks the
 * kind of device; a RedRat3Device then needs SetSignalDatabase before SendSignal, which asks the
 * attached database for a definition, parses it and presses it. A SignalDatabaseObject has nothing
 * loaded, holds a file's signals, or stands for the remotes of the LIRC daemon, and ILircdDatabase
 * lets the device recognise the last case. A failed lookup passes between the two as an HRESULT
 * plus the thread's error information, which the device takes and reports again as its own.
 */
#include "components/redrat3_objects.h"

#include "components/program_settings.h"
#include "components/run_buttons.h"
#include "ir/protocols/scancode.h"
#include "ir/sent_so_far.h"
#include "ir/transmitters/lircd_client.h"

namespace zapline::component {

namespace {

// The description of the error information on this thread, taken from it.
std::string TakeErrorDescription() {
  IErrorInfo* info = nullptr;
  // Compared with S_OK because GetErrorInfo reports that there is no error object with S_FALSE,
  // which is also a success code.
  if (GetErrorInfo(0, &info) != S_OK || !info) return std::string();
  BSTR description = nullptr;
  info->GetDescription(&description);
  std::string text = Utf8(description);
  SysFreeString(description);
  info->Release();
  return text;
}

// The transmitter `name` stands for; its failure says where the name came
// from, so that a user who edited another file than the one read sees it.
std::unique_ptr<ir::transmitters::Transmitter> OpenDevice(
    const std::string& name) {
  try {
    return ir::transmitters::OpenTransmitter(name);
  } catch (const ir::TransmitError& error) {
    // If ClassifyName sets no path this stays empty, and WithChoice puts the note at the end of
    // the message.
    std::string path;
    ir::transmitters::ClassifyName(name, &path);
    throw ir::TransmitError(
        WithChoice(error.what(), path,
                   RedRat3NameChoice(name, ProgramSettingsPath())),
        error.OsError());
  }
}

}  // namespace

RedRat3Device::RedRat3Device(
    std::unique_ptr<ir::transmitters::Transmitter> transmitter)
    : transmitter_(std::move(transmitter)), presses_(*transmitter_) {}

RedRat3Device::~RedRat3Device() {
  // Gives back the reference that QueryInterface added in SetSignalDatabase.
  if (source_) source_->Release();
}

HRESULT RedRat3Device::SetSignalDatabase(ISignalDatabase* database) {
  if (!database)
    return Fail(E_POINTER, "SetSignalDatabase needs a signal database");
  ILircdDatabase* lircd = nullptr;
  if (SUCCEEDED(database->QueryInterface(ILircdDatabase::kIid,
                                         reinterpret_cast<void**>(&lircd))) &&
      lircd) {
    BSTR name = nullptr;
    const HRESULT hr = lircd->GetSource(&name);
    lircd->Release();
    const std::string source = Utf8(name);
    SysFreeString(name);
    // The test must be for S_OK and not SUCCEEDED: GetSource answers S_OK for the daemon's remotes
    // but S_FALSE, also a success, for a loaded file. A database with nothing loaded yet fails
    // GetSource and still goes on to be attached, so LoadFile may be called on it afterwards.
    if (hr == S_OK)
      return Fail(E_INVALIDARG,
                  "SignalDatabase=" + source +
                      " names the remotes the LIRC daemon has loaded, which "
                      "only lircd can send, not " + transmitter_->Name() +
                      ": set RedRat3Name=lircd (or lircd:/path/to/socket, "
                      "lircd:HOST:PORT) to send through lircd, or set "
                      "SignalDatabase to a remote file (such as a lircd.conf) "
                      "to send through " + transmitter_->Name());
  }
  ISignalSource* source = nullptr;
  if (FAILED(database->QueryInterface(ISignalSource::kIid,
                                      reinterpret_cast<void**>(&source))) ||
      !source)
    return Fail(E_NOINTERFACE,
                "this signal database was not made by Zapline's signal "
                "database component, so its signals cannot be read: create "
                "it with that component's class");
  // QueryInterface has already added the new reference, so attaching the same database twice
  // cannot drop its count to zero here. The refusals above return before this point and leave the
  // earlier database attached.
  if (source_) source_->Release();
  source_ = source;
  return S_OK;
}

HRESULT RedRat3Device::SendSignal(BSTR device, BSTR signal) {
  return Guard([&] {
    if (!source_)
      return Fail(E_UNEXPECTED,
                  "no signal database is attached to " + transmitter_->Name() +
                      ": load one and call SetSignalDatabase first");
    BSTR definition = nullptr;
    const HRESULT hr = source_->FindDefinition(device, signal, &definition);
    if (FAILED(hr)) {
      // The database explained it; say it again as this device's error,
      // with what the run had sent before it.
      return Fail(hr, TakeErrorDescription() + ir::SentSoFar(sent_));
    }
    // Copied and freed before parsing, so that an exception from ParseDefinition or Press cannot
    // leak the BSTR.
    const std::string text = Utf8(definition);
    SysFreeString(definition);
    presses_.Press(
        ir::protocols::ParseDefinition(text, presses_.Toggle()));
    // Recorded only once Press has returned, so a signal whose press throws is not counted as
    // sent. For the buttons 0,MENU,1 the failure of MENU lists just 0.
    sent_.push_back(Utf8(signal));
    return S_OK;
  });
}

HRESULT RedRat3Connections::GetDevice(BSTR name, IRedRat3Device** device) {
  if (!device) return Fail(E_POINTER, "GetDevice needs a place for the device");
  *device = nullptr;
  return Guard([&] {
    const std::string text = Utf8(name);
    ir::transmitters::LircdAddress address;
    // Daemon names such as lircd are tried first, and their device also receives the buttons taken
    // from the program's own arguments. Any other name goes to OpenDevice, which adds the origin
    // of the name to a failure.
    if (ir::transmitters::ParseLircdName(text, &address))
      *device = new LircdDevice(
          std::make_unique<ir::transmitters::LircdClient>(address),
          RunButtons(ProcessArguments()));
    else
      *device = new RedRat3Device(OpenDevice(text));
    return S_OK;
  });
}

void* SignalDatabaseObject::Other(REFIID riid) {
  // Each cast selects the base that matches the requested interface. The result travels as void*,
  // so returning plain this could hand the caller the wrong vtable.
  if (riid == ISignalSource::kIid) return static_cast<ISignalSource*>(this);
  if (riid == ILircdDatabase::kIid) return static_cast<ILircdDatabase*>(this);
  return nullptr;
}

bool SignalDatabaseObject::SupportsErrorInfo(REFIID riid) {
  return riid == ISignalSource::kIid || riid == ILircdDatabase::kIid;
}

HRESULT SignalDatabaseObject::LoadFile(BSTR path) {
  return Guard([&] {
    const std::string file = Utf8(path);
    if (file.empty())
      return Fail(E_INVALIDARG, "LoadFile needs the path of a signal database");
    ir::transmitters::LircdAddress address;
    const bool lircd = ir::transmitters::ParseLircdName(file, &address);
    // LoadDatabase finishes before any member changes, so if it throws, the earlier database,
    // source and flag stay in step. A daemon name loads nothing and drops any database held
    // before.
    database_ = lircd ? nullptr : ir::databases::LoadDatabase(file);
    source_ = file;
    lircd_ = lircd;
    return S_OK;
  });
}

HRESULT SignalDatabaseObject::FindDefinition(BSTR device, BSTR signal,
                                             BSTR* definition) {
  if (!definition)
    return component::Fail(ISignalSource::kIid, E_POINTER,
                           "FindDefinition needs a place for the definition");
  *definition = nullptr;
  return Guarded(ISignalSource::kIid, [&] {
    // Tested before database_, which is null in the daemon case too; the other order would tell
    // the user to call LoadFile when it had already been called. SetSignalDatabase refuses such a
    // database, but a later LoadFile can still turn an attached one into this state.
    if (lircd_)
      return component::Fail(ISignalSource::kIid, E_INVALIDARG,
                             source_ + " stands for the remotes the LIRC "
                             "daemon has loaded, which only lircd sends: "
                             "set RedRat3Name=lircd");
    if (!database_)
      return component::Fail(ISignalSource::kIid, E_UNEXPECTED,
                             "no signal database is loaded: call LoadFile "
                             "first");
    *definition =
        NewBstr(database_->PressDefinition(Utf8(device), Utf8(signal)));
    return S_OK;
  });
}

HRESULT SignalDatabaseObject::GetSource(BSTR* name) {
  if (!name)
    return component::Fail(ILircdDatabase::kIid, E_POINTER,
                           "GetSource needs a place for the name");
  *name = nullptr;
  return Guarded(ILircdDatabase::kIid, [&] {
    // Both members are needed to recognise that nothing is loaded, since a null database_ is
    // normal while lircd_ is set.
    if (!lircd_ && !database_)
      return component::Fail(ILircdDatabase::kIid, E_UNEXPECTED,
                             "no signal database is loaded: call LoadFile "
                             "first");
    *name = NewBstr(source_);
    // The name is delivered with either code; the code alone tells the daemon's remotes from a
    // file.
    return lircd_ ? S_OK : S_FALSE;
  });
}

}  // namespace zapline::component
