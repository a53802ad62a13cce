// Apartments, the class table and finding components: how an object of a
// class comes to be on Linux, with the results COM gives on Windows.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "libzaplinecom/com-posix.h"

extern "C" {

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                          {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000,
    {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ISupportErrorInfo = {
    0xDF0B3D60, 0x548F, 0x101B,
    {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B,
                            {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_ICreateErrorInfo = {
    0x22F03340, 0x547D, 0x101B,
    {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_IRunnableObject = {
    0x00000126, 0x0000, 0x0000,
    {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // extern "C"

namespace {

// The thread's apartment: how often it was entered, and in which model.
struct Apartment {
  int count = 0;
  bool multithreaded = false;
};
thread_local Apartment t_apartment;

bool InApartment() { return t_apartment.count > 0; }

struct Registration {
  CLSID clsid;
  IUnknown* object;
  DWORD context;  // as found: LOCAL_SERVER with MULTIPLEUSE also in-process
  DWORD flags;
  DWORD cookie;
  std::thread::id owner;
  bool taken;  // a single-use object handed out once is no longer found
};

// Never destroyed: threads may still end their apartments while the
// process exits.
struct ClassTable {
  std::mutex mutex;
  std::vector<Registration> entries;
  DWORD next_cookie = 1;
};

ClassTable& Classes() {
  static ClassTable* table = new ClassTable;
  return *table;
}

void RevokeThreadClasses() {
  std::vector<IUnknown*> released;
  {
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> lock(table.mutex);
    const std::thread::id self = std::this_thread::get_id();
    for (auto it = table.entries.begin(); it != table.entries.end();) {
      if (it->owner == self) {
        released.push_back(it->object);
        it = table.entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Outside the lock: a release may run code that uses the table.
  for (IUnknown* object : released) object->Release();
}

// Where component files are: zapline/components beside this runtime
// library, found from the library itself rather than from the executable,
// so that a copy of the program elsewhere, which loads the installed
// runtime, finds the installed components too. The build tree has the
// same shape.
const std::string& ComponentFolder() {
  static const std::string folder = [] {
    static const char anchor = 0;
    Dl_info info;
    if (dladdr(&anchor, &info) == 0 || !info.dli_fname) return std::string();
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string("zapline/components");
    path.resize(slash);
    return path + "/zapline/components";
  }();
  return folder;
}

std::string ClsidText(REFCLSID clsid) {
  char text[40];
  std::snprintf(text, sizeof text,
                "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(clsid.Data1), clsid.Data2, clsid.Data3,
                clsid.Data4[0], clsid.Data4[1], clsid.Data4[2],
                clsid.Data4[3], clsid.Data4[4], clsid.Data4[5],
                clsid.Data4[6], clsid.Data4[7]);
  return text;
}

// Component files loaded so far, by path, with their entry points. They
// stay loaded for the run, as Windows keeps an in-process server loaded.
struct LoadedServers {
  std::mutex mutex;
  std::map<std::string, LPFNGETCLASSOBJECT> entries;
};

LoadedServers& Servers() {
  static LoadedServers* servers = new LoadedServers;
  return *servers;
}

// The entry point of the component that serves `clsid`, loading it on
// first use. The results are those Windows gives for an in-process
// server: a class without one is not registered; a server file that the
// loader refuses is CO_E_DLLNOTFOUND ("DLL for class not found"); one
// without DllGetClassObject is CO_E_ERRORINDLL ("error in the DLL").
HRESULT FindServer(REFCLSID clsid, LPFNGETCLASSOBJECT* entry) {
  const std::string& folder = ComponentFolder();
  if (folder.empty()) return REGDB_E_CLASSNOTREG;
  const std::string path = folder + "/" + ClsidText(clsid) + ".so";

  LoadedServers& servers = Servers();
  {
    std::lock_guard<std::mutex> lock(servers.mutex);
    const auto found = servers.entries.find(path);
    if (found != servers.entries.end()) {
      *entry = found->second;
      return S_OK;
    }
  }

  struct stat status;
  if (stat(path.c_str(), &status) != 0 &&
      (errno == ENOENT || errno == ENOTDIR))
    return REGDB_E_CLASSNOTREG;

  // Not under the lock: a component's initialisation may create objects.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return CO_E_DLLNOTFOUND;
  const auto found = reinterpret_cast<LPFNGETCLASSOBJECT>(
      dlsym(library, "DllGetClassObject"));
  if (!found) {
    dlclose(library);
    return CO_E_ERRORINDLL;
  }
  std::lock_guard<std::mutex> lock(servers.mutex);
  *entry = servers.entries.emplace(path, found).first->second;
  return S_OK;
}

// The registered class object for `clsid` and `context`, with a reference
// of the caller's, or null.
IUnknown* FindRegistered(REFCLSID clsid, DWORD context) {
  ClassTable& table = Classes();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (Registration& entry : table.entries) {
    if (entry.taken || entry.clsid != clsid || !(entry.context & context))
      continue;
    if (entry.flags == REGCLS_SINGLEUSE) entry.taken = true;
    entry.object->AddRef();
    return entry.object;
  }
  return nullptr;
}

}  // namespace

extern "C" {

ZAPLINE_COM_API HRESULT CoInitializeEx(LPVOID, DWORD model) {
  const bool multithreaded = !(model & COINIT_APARTMENTTHREADED);
  Apartment& apartment = t_apartment;
  if (apartment.count > 0) {
    if (apartment.multithreaded != multithreaded) return RPC_E_CHANGED_MODE;
    ++apartment.count;
    return S_FALSE;
  }
  apartment.count = 1;
  apartment.multithreaded = multithreaded;
  return S_OK;
}

ZAPLINE_COM_API HRESULT CoInitialize(LPVOID reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

ZAPLINE_COM_API void CoUninitialize() {
  Apartment& apartment = t_apartment;
  if (apartment.count == 0) return;
  if (--apartment.count == 0) RevokeThreadClasses();
}

ZAPLINE_COM_API HRESULT CoRegisterClassObject(REFCLSID clsid,
                                              IUnknown* object, DWORD context,
                                              DWORD flags, DWORD* cookie) {
  if (!cookie) return E_INVALIDARG;
  *cookie = 0;
  if (!object || flags > REGCLS_MULTI_SEPARATE) return E_INVALIDARG;
  if (!InApartment()) return CO_E_NOTINITIALIZED;
  DWORD found_context = context;
  if (flags == REGCLS_MULTIPLEUSE && (context & CLSCTX_LOCAL_SERVER))
    found_context |= CLSCTX_INPROC_SERVER;

  ClassTable& table = Classes();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (const Registration& entry : table.entries)
    if (entry.clsid == clsid && (entry.context & found_context))
      return CO_E_OBJISREG;
  object->AddRef();
  const DWORD assigned = table.next_cookie++;
  if (table.next_cookie == 0) table.next_cookie = 1;
  table.entries.push_back({clsid, object, found_context, flags, assigned,
                           std::this_thread::get_id(), false});
  *cookie = assigned;
  return S_OK;
}

ZAPLINE_COM_API HRESULT CoRevokeClassObject(DWORD cookie) {
  if (!InApartment()) return CO_E_NOTINITIALIZED;
  IUnknown* object = nullptr;
  {
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (auto it = table.entries.begin(); it != table.entries.end(); ++it) {
      if (it->cookie == cookie) {
        object = it->object;
        table.entries.erase(it);
        break;
      }
    }
  }
  if (!object) return CO_E_OBJNOTREG;
  object->Release();
  return S_OK;
}

ZAPLINE_COM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context,
                                         void*, REFIID riid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (!InApartment()) return CO_E_NOTINITIALIZED;

  if (IUnknown* registered = FindRegistered(clsid, context)) {
    const HRESULT hr = registered->QueryInterface(riid, object);
    registered->Release();
    return hr;
  }
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  LPFNGETCLASSOBJECT entry = nullptr;
  const HRESULT hr = FindServer(clsid, &entry);
  if (FAILED(hr)) return hr;
  return entry(clsid, riid, object);
}

ZAPLINE_COM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer,
                                         DWORD context, REFIID riid,
                                         void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!InApartment()) return CO_E_NOTINITIALIZED;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  if (!factory) return E_NOINTERFACE;
  // The factory decides about an outer object (CLASS_E_NOAGGREGATION when
  // it does not aggregate), as on Windows.
  hr = factory->CreateInstance(outer, riid, object);
  factory->Release();
  return hr;
}

ZAPLINE_COM_API HRESULT OleRun(IUnknown* object) {
  if (!object) return E_INVALIDARG;
  IRunnableObject* runnable = nullptr;
  if (FAILED(object->QueryInterface(IID_IRunnableObject,
                                    reinterpret_cast<void**>(&runnable))) ||
      !runnable)
    return S_OK;  // an object that is not runnable is always running
  const HRESULT hr = runnable->Run(nullptr);
  runnable->Release();
  return hr;
}

ZAPLINE_COM_API int StringFromGUID2(REFGUID guid, LPOLESTR text, int size) {
  const std::string narrow = ClsidText(guid);
  const int needed = static_cast<int>(narrow.size()) + 1;
  if (!text || size < needed) return 0;
  for (size_t i = 0; i <= narrow.size(); ++i)
    text[i] = static_cast<OLECHAR>(narrow.c_str()[i]);
  return needed;
}

}  // extern "C"
