// The Linux COM runtime against what COM does on Windows: apartments, the
// class table, components found by class identifier, OleRun, BSTRs,
// error information and code-page conversion.

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "libzaplinecom/com-posix.h"
#include "testing/com-component/test_component.h"
#include "testing/live_strings.h"

namespace {

using namespace std::string_literals;

// Calls the runtime's exported functions and checks result codes, out-pointers, reference counts
// and converted text. Fakes built on Counted start with one reference held by the test, so a count
// read afterwards shows who still holds the object. Class-table tests run inside the apartment
// that InApartment opens, and Components adds the requirement that the built component files
// exist. OnOtherThread supplies a thread whose apartment, error information and last error are
// still in their first state. Code-page cases are rows passed to CheckToWide and CheckToBytes,
// which ask for the size before converting.
std::string Narrow(const std::u16string& text) {
  std::string result;
  for (char16_t c : text) result.push_back(static_cast<char>(c));
  return result;
}

// The buffer of 39 holds 38 characters and the terminator: two braces, four hyphens and 32 hex
// digits. Narrow receives the buffer as a terminated string, so the terminator is not in the
// result. Any other return value yields a text that matches no identifier, and the comparison then
// fails visibly.
std::string Text(REFGUID guid) {
  OLECHAR buffer[39];
  if (StringFromGUID2(guid, buffer, 39) != 39) return "(unprintable)";
  return Narrow(buffer);
}

// Readable UTF-16 in failure messages: code units in hex.
std::string Units(const std::u16string& text) {
  std::string result;
  // Four hex digits, a space and the terminator take six bytes. A char16_t cannot exceed FFFF, so
  // a unit never needs a fifth digit.
  char unit[8];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof unit, "%04X ", static_cast<unsigned>(c));
    result += unit;
  }
  return result;
}

std::string Bytes(const std::string& text) {
  std::string result;
  char byte[4];
  // Read as unsigned char on purpose: where char is signed, a byte such as C3 would be widened to
  // a negative int and print as FFFFFFC3, which would be cut to fit the four-byte buffer.
  for (unsigned char c : text) {
    std::snprintf(byte, sizeof byte, "%02X ", c);
    result += byte;
  }
  return result;
}

// Runs `body` on a thread of its own and waits for it.
template <class F>
void OnOtherThread(F body) {
  // The join makes it possible for bodies to capture the caller's locals by reference. It also
  // returns after the thread's thread_local objects are destroyed, so a caller can check what the
  // end of a thread released.
  std::thread thread(body);
  thread.join();
}

// ---- Fakes: objects whose references the test can read. They are owned
// by the test and never deleted by Release, so a count off by one shows
// as a number, not as a crash.

class Counted {
 public:
  ULONG references() const { return references_; }

 protected:
  // Both return the new count, as AddRef and Release do. The counter is a plain integer, which is
  // enough because OnOtherThread joins before the starting thread reads the count again.
  ULONG Add() { return ++references_; }
  ULONG Drop() { return --references_; }

 private:
  ULONG references_ = 1;  // the test's own
};

// Supports IUnknown alone, which makes it both a simple product for Factory and an object that
// OleRun finds not runnable. It keeps each requested identifier in `asked`, so a test can see what
// the runtime queried for and how often.
class Plain final : public IUnknown, public Counted {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    asked.push_back(riid);
    if (riid != IID_IUnknown) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = this;
    // A successful QueryInterface hands out a reference that the receiver must release. The
    // refusal above returns before this line, so a failed query leaves the count as it was.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

  std::vector<IID> asked;
};

// A runnable object whose Run returns the result given to the constructor, so a test can tell
// whether that value came back unchanged. The other IRunnableObject methods answer E_NOTIMPL,
// apart from IsRunning, which follows from the number of runs.
class Runnable final : public IRunnableObject, public Counted {
 public:
  explicit Runnable(HRESULT run_result) : run_result_(run_result) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    if (riid != IID_IUnknown && riid != IID_IRunnableObject) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IRunnableObject*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

  HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Run(LPBINDCTX context) override {
    ++runs;
    bind_context = context;
    return run_result_;
  }
  BOOL STDMETHODCALLTYPE IsRunning() override { return runs > 0; }
  HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override {
    return E_NOTIMPL;
  }

  int runs = 0;
  // Starts as a non-null marker that is not dereferenced. If it is null after OleRun, Run was
  // really called with a null bind context; a null start could not show that.
  LPBINDCTX bind_context = reinterpret_cast<LPBINDCTX>(1);

 private:
  HRESULT run_result_;
};

// Hands out `product`; refuses aggregation as most factories do.
class Factory final : public IClassFactory, public Counted {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    if (riid != IID_IUnknown && riid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid,
                                           void** object) override {
    ++creations;
    last_outer = outer;
    last_iid = riid;
    // Taken inside the call because the runtime's own temporary reference is visible only now; it
    // is gone once CoCreateInstance returns.
    references_during_creation = references();
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The product is a member, so nothing is allocated: each successful creation returns the same
    // object with one more reference. The test must give that reference back for the product's
    // count to return to 1.
    return product.QueryInterface(riid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  Plain product;
  int creations = 0;
  IUnknown* last_outer = nullptr;
  IID last_iid{};
  ULONG references_during_creation = 0;
};

// Stands in for error information where just the pointer and its references matter. The getters
// answer E_NOTIMPL because the tests using it pass it through SetErrorInfo and GetErrorInfo
// without reading its contents.
class FakeErrorInfo final : public IErrorInfo, public Counted {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    if (riid != IID_IUnknown && riid != IID_IErrorInfo) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IErrorInfo*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }
  HRESULT STDMETHODCALLTYPE GetGUID(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD*) override {
    return E_NOTIMPL;
  }
};

// Classes no component file serves.
constexpr CLSID kClassA = {0x0D5C1F20, 0x6A7B, 0x4C3D,
                           {0x8E, 0x9F, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}};
// A second identifier lets two registrations exist side by side. Using kClassA twice with
// overlapping contexts would be refused with CO_E_OBJISREG.
constexpr CLSID kClassB = {0x1E6D2031, 0x7B8C, 0x4D4E,
                           {0x9F, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06}};

// A non-null value put into an out-pointer before a call and not dereferenced. When the pointer is
// null afterwards, the callee wrote that null itself, which a pointer that started as null could
// not prove.
void* const kUntouched = reinterpret_cast<void*>(0x1234);

// Opens an apartment on the test's thread, since the class functions answer CO_E_NOTINITIALIZED
// without one. SUCCEEDED also accepts S_FALSE, the answer when the thread's count is already above
// zero. TearDown balances the one call, and a count that reaches zero also revokes what the thread
// registered.
class InApartment : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

// ---- Identifiers

TEST(ComIdentifiers, HaveTheirWindowsValues) {
  const struct {
    const IID* iid;
    const char* text;
  } cases[] = {
      {&IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"},
      {&IID_IClassFactory, "{00000001-0000-0000-C000-000000000046}"},
      {&IID_ISupportErrorInfo, "{DF0B3D60-548F-101B-8E65-08002B2BD119}"},
      {&IID_IErrorInfo, "{1CF2B120-547D-101B-8E65-08002B2BD119}"},
      {&IID_ICreateErrorInfo, "{22F03340-547D-101B-8E65-08002B2BD119}"},
      {&IID_IRunnableObject, "{00000126-0000-0000-C000-000000000046}"},
  };
  // The text comes from StringFromGUID2, so this checks the printing along with the constants. The
  // fourth group and the last are both taken from Data4: for IID_IErrorInfo its bytes 8E 65 form
  // one group and 08 00 2B 2B D1 19 the other.
  for (const auto& c : cases) EXPECT_EQ(Text(*c.iid), c.text);
}

TEST(ComIdentifiers, StringFromGuidNeedsRoomForTheTerminator) {
  OLECHAR buffer[39];
  // Room for 38 holds the visible characters but not the terminator, so nothing is written and the
  // answer is 0. The size is counted in 16-bit characters, not in bytes.
  EXPECT_EQ(StringFromGUID2(IID_IErrorInfo, buffer, 38), 0);
  EXPECT_EQ(StringFromGUID2(IID_IErrorInfo, buffer, 39), 39);
  EXPECT_EQ(buffer[38], 0);
}

// ---- Apartments

TEST(ComApartment, IsCountedPerThread) {
  // A new thread has an apartment count of zero whatever earlier tests did on the main thread, so
  // the sequence below can begin with the uninitialised case.
  OnOtherThread([] {
    void* object = kUntouched;
    // The class has no registration and no file, yet the answer is about the apartment, because
    // that check comes before the search. The out-pointer is cleared earlier still, so it is null
    // even on this path.
    EXPECT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_ALL, IID_IUnknown,
                               &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    // The refused change of model does not raise the count. It stays at 2, and that is why two
    // CoUninitialize calls are enough further down.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED),
              RPC_E_CHANGED_MODE);
    // The model belongs to the thread as well as the count: this inner thread enters multithreaded
    // while the thread waiting for it is apartment-threaded. Its CoUninitialize leaves the outer
    // count alone.
    OnOtherThread([] {
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      CoUninitialize();
    });
    // REGDB_E_CLASSNOTREG serves here as the sign of an open apartment: the call passed the
    // apartment check and went on to look for the class.
    EXPECT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_ALL, IID_IUnknown,
                               &object),
              REGDB_E_CLASSNOTREG);
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_ALL, IID_IUnknown,
                               &object),
              REGDB_E_CLASSNOTREG)
        << "one CoUninitialize for two CoInitialize leaves it open";
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_ALL, IID_IUnknown,
                               &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoGetClassObject(kClassA, CLSCTX_ALL, nullptr,
                               IID_IClassFactory, &object),
              CO_E_NOTINITIALIZED);
    Factory factory;
    DWORD cookie = 1;
    EXPECT_EQ(CoRegisterClassObject(kClassA, &factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              CO_E_NOTINITIALIZED);
    // The registration was refused before the table took its reference, so the count still shows
    // the test's own one.
    EXPECT_EQ(factory.references(), 1u);
    CoUninitialize();  // one too many: ignored
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  });
}

// ---- The class table

using ClassTable = InApartment;

// Follows the counts through two registrations. Registering takes a factory from 1 to 2 and
// revoking takes it back to 1. Revoking the same cookie again finds no entry and releases nothing,
// and the other entry is not disturbed.
TEST_F(ClassTable, HoldsAReferenceFromRegisterToRevoke) {
  Factory factory, other;
  DWORD cookie = 0, other_cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kClassA, &factory, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  ASSERT_EQ(CoRegisterClassObject(kClassB, &other, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &other_cookie),
            S_OK);
  // Zero is what a refused registration writes to the cookie, so a valid one has to differ from
  // it.
  EXPECT_NE(cookie, 0u);
  EXPECT_NE(cookie, other_cookie);
  EXPECT_EQ(factory.references(), 2u);

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.references(), 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  EXPECT_EQ(factory.references(), 1u);
  EXPECT_EQ(other.references(), 2u);
  EXPECT_EQ(CoRevokeClassObject(other_cookie), S_OK);
  EXPECT_EQ(other.references(), 1u);
}

TEST_F(ClassTable, CreatesThroughTheRegisteredFactoryAndReleasesIt) {
  Factory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kClassA, &factory, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  void* object = kUntouched;
  EXPECT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_ALL, IID_IUnknown,
                             &object),
            S_OK);
  // Compared as an IUnknown pointer, since that is the interface asked for. The product's count of
  // 2 is the test's own reference and the one returned through `object`.
  EXPECT_EQ(object, static_cast<IUnknown*>(&factory.product));
  EXPECT_EQ(factory.product.references(), 2u);
  EXPECT_EQ(factory.last_outer, nullptr);
  EXPECT_EQ(factory.last_iid, IID_IUnknown);
  // Three holders while the factory works: the test, the class table and CoCreateInstance. The
  // reference used for the lookup was already dropped after its QueryInterface, or this would be
  // 4.
  EXPECT_EQ(factory.references_during_creation, 3u);
  EXPECT_EQ(factory.references(), 2u) << "the factory was not released";
  factory.product.Release();

  // An outer object goes to the factory, and its refusal comes back.
  Plain outer;
  object = kUntouched;
  EXPECT_EQ(CoCreateInstance(kClassA, &outer, CLSCTX_INPROC_SERVER,
                             IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  // The runtime passes the outer object on without judging it or adding a reference to it. The
  // refusal comes from Factory, and the runtime releases the factory on this path too, which the
  // unchanged count of 2 shows.
  EXPECT_EQ(factory.last_outer, &outer);
  EXPECT_EQ(factory.references(), 2u);
  EXPECT_EQ(outer.references(), 1u);

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.references(), 1u);
  EXPECT_EQ(factory.product.references(), 1u);
}

TEST_F(ClassTable, HandsOutTheClassObjectWithAReference) {
  Factory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kClassA, &factory, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  void* object = nullptr;
  EXPECT_EQ(CoGetClassObject(kClassA, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IClassFactory, &object),
            S_OK);
  EXPECT_EQ(object, static_cast<IClassFactory*>(&factory));
  // Test, table and caller make 3. The lookup takes a further reference of its own and drops it
  // before returning, so the caller has exactly one to release.
  EXPECT_EQ(factory.references(), 3u);
  factory.Release();

  object = kUntouched;
  // The class is registered but its object lacks the interface, so the QueryInterface result comes
  // back and not REGDB_E_CLASSNOTREG. The count stays at 2 because the lookup's reference is
  // released whether or not the query succeeds.
  EXPECT_EQ(CoGetClassObject(kClassA, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IErrorInfo, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory.references(), 2u);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.references(), 1u);
}

// CLSCTX_ALL includes the in-process bit, so both calls go past the class table to the component
// folder and find no file there. The marker set before each call shows that both clear the
// out-pointer themselves.
TEST_F(ClassTable, AnUnknownClassIsNotRegistered) {
  void* object = kUntouched;
  EXPECT_EQ(CoCreateInstance(kClassB, nullptr, CLSCTX_ALL, IID_IUnknown,
                             &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  object = kUntouched;
  EXPECT_EQ(CoGetClassObject(kClassB, CLSCTX_ALL, nullptr, IID_IClassFactory,
                             &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ClassTable, FindsARegistrationOnlyForItsContexts) {
  // A registration matches when its contexts and those asked for share a bit. CLSCTX_ALL is 1 | 2
  // | 4 = 7, so 1 & 7 matches, while 1 & 4 does not. A local server (4) with REGCLS_MULTIPLEUSE is
  // stored as 4 | 1 = 5 and so answers a request for 1; with REGCLS_MULTI_SEPARATE it stays 4 and
  // does not.
  const struct {
    DWORD registered;
    DWORD flags;
    DWORD asked;
    bool found;
  } cases[] = {
      {CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, CLSCTX_INPROC_SERVER, true},
      {CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, CLSCTX_ALL, true},
      {CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, CLSCTX_LOCAL_SERVER, false},
      {CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, CLSCTX_LOCAL_SERVER, true},
      // A multiple-use local server serves the process in-process, too.
      {CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, CLSCTX_INPROC_SERVER, true},
      {CLSCTX_LOCAL_SERVER, REGCLS_MULTI_SEPARATE, CLSCTX_INPROC_SERVER,
       false},
      {CLSCTX_LOCAL_SERVER, REGCLS_MULTI_SEPARATE, CLSCTX_LOCAL_SERVER, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "registered " << c.registered
                                    << " flags " << c.flags << " asked "
                                    << c.asked);
    Factory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kClassA, &factory, c.registered, c.flags,
                                    &cookie),
              S_OK);
    void* object = nullptr;
    // Where no entry matches, the answer is the same by two routes: a request with the in-process
    // bit looks for a file that kClassA lacks, and a request for a local server alone ends after
    // the table.
    EXPECT_EQ(CoCreateInstance(kClassA, nullptr, c.asked, IID_IUnknown,
                               &object),
              c.found ? S_OK : REGDB_E_CLASSNOTREG);
    if (object) static_cast<IUnknown*>(object)->Release();
    // Must happen within the round. The factory goes out of scope at its end, and an entry left
    // behind would keep a pointer to it and could make the next registration of kClassA fail with
    // CO_E_OBJISREG.
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.references(), 1u);
    EXPECT_EQ(factory.product.references(), 1u);
  }
}

TEST_F(ClassTable, ASingleUseClassObjectIsHandedOutOnce) {
  Factory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kClassA, &factory, CLSCTX_INPROC_SERVER,
                                  REGCLS_SINGLEUSE, &cookie),
            S_OK);
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IUnknown, &object),
            S_OK);
  static_cast<IUnknown*>(object)->Release();
  // The first lookup marked the entry as taken, so this one skips it and goes on to the component
  // files, where the class is absent too.
  EXPECT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(factory.creations, 1);
  // A taken entry is still in the table with its reference. Revoking by cookie works as usual and
  // is what brings the factory back to 1.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.references(), 1u);
}

TEST_F(ClassTable, RefusesASecondRegistrationAndBadArguments) {
  Factory factory, second;
  // `refused` starts at 7 so that the 0 expected later must have been written by the refused call.
  DWORD cookie = 0, refused = 7;
  ASSERT_EQ(CoRegisterClassObject(kClassA, &factory, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &cookie),
            S_OK);
  // Same class and an overlapping context, so the table refuses even though the object is a
  // different one. The check comes before AddRef, which keeps `second` at 1.
  EXPECT_EQ(CoRegisterClassObject(kClassA, &second, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &refused),
            CO_E_OBJISREG);
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(second.references(), 1u);
  EXPECT_EQ(CoRegisterClassObject(kClassB, nullptr, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &refused),
            E_INVALIDARG);
  EXPECT_EQ(CoRegisterClassObject(kClassB, &second, CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, nullptr),
            E_INVALIDARG);
  // The flags value 8 lies above REGCLS_MULTI_SEPARATE (2), the highest one accepted.
  EXPECT_EQ(CoRegisterClassObject(kClassB, &second, CLSCTX_INPROC_SERVER, 8,
                                  &refused),
            E_INVALIDARG);
  EXPECT_EQ(second.references(), 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.references(), 1u);
}

// Works without the fixture because the registering thread has to be one that ends its apartment
// during the test. The factory belongs to the main thread's scope and outlives that thread, so its
// count can be read after the join.
TEST(ClassTableApartment, EndingTheApartmentRevokesItsRegistrations) {
  Factory factory;
  OnOtherThread([&factory] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kClassA, &factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    // Brings the count to 2, so the first CoUninitialize leaves 1 and must not revoke anything;
    // the second reaches zero and does.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    EXPECT_EQ(factory.references(), 2u) << "revoked before the last end";
    CoUninitialize();
  });
  EXPECT_EQ(factory.references(), 1u);
  // The table is shared by the whole process, but searching it needs an apartment on the calling
  // thread. The lookup then confirms that the entry is gone, not merely its reference.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(kClassA, nullptr, CLSCTX_ALL, IID_IUnknown,
                             &object),
            REGDB_E_CLASSNOTREG);
  CoUninitialize();
}

// ---- Components found by class identifier

// The folder the runtime searches, beside itself: this executable loads
// the copy of the runtime in its own prefix's lib/.
std::filesystem::path ComponentFolder() {
  // /proc/self/exe links to the running executable. The first parent_path drops the file name and
  // the second its directory: /p/bin/test becomes /p/bin, then /p, which gives
  // /p/lib/zapline/components.
  return std::filesystem::read_symlink("/proc/self/exe")
             .parent_path()
             .parent_path() /
         "lib" / "zapline" / "components";
}

// Must give the same name as the runtime builds: the identifier in upper case with braces, then
// .so. Both go through the same formatting.
std::string FileName(REFCLSID clsid) { return Text(clsid) + ".so"; }

// Changes ASCII letters by arithmetic and so does not depend on the locale; digits, braces and
// hyphens pass unchanged. {5CAB6475 becomes {5cab6475, for example, which is a different file name
// on a case-sensitive file system.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Classes with component files that fail in their own ways.
constexpr CLSID kRefusedClass = {
    0x2F7E3142, 0x8C9D, 0x4E5F, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17}};
// Its file loads as a shared object but exports no DllGetClassObject, so the failure comes after
// dlopen has succeeded.
constexpr CLSID kNoEntryClass = {
    0x3A8F4253, 0x9DAE, 0x4F60, {0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17, 0x28}};
// Its file exists but is not a shared object, so the existence check passes and dlopen refuses it.
constexpr CLSID kBrokenClass = {
    0x4B9A5364, 0xAEBF, 0x4071, {0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17, 0x28, 0x39}};
// Its file exists under the lower-case name alone. The runtime asks for the upper-case one, so the
// class counts as not registered.
constexpr CLSID kLowerCaseClass = {
    0x5CAB6475, 0xBFC0, 0x4182, {0xD3, 0xE4, 0xF5, 0x06, 0x17, 0x28, 0x39, 0x4A}};

// Adds component files to the open apartment. Checking for them first makes a missing file show up
// as a build problem; otherwise it would look like the REGDB_E_CLASSNOTREG that some of these
// tests expect.
class Components : public InApartment {
 protected:
  // The build lays the files out (CMakeLists.txt); the tests only read
  // them, so that any number of them can run at once.
  void SetUp() override {
    for (const std::string& name :
         {FileName(kTestComponentClass), FileName(kRefusedClass),
          FileName(kNoEntryClass), FileName(kBrokenClass),
          Lower(FileName(kLowerCaseClass))})
      ASSERT_TRUE(std::filesystem::exists(ComponentFolder() / name))
          << ComponentFolder() / name
          << " is missing: the build of the tests makes it";
    // Comes after the file checks. If one of them fails, no apartment is opened here, and the
    // CoUninitialize in the inherited TearDown does nothing at a count of zero.
    InApartment::SetUp();
  }

  // The references held on the objects of the component file for
  // `clsid`, which must be loaded already.
  static LONG References(REFCLSID clsid) {
    const std::string path = (ComponentFolder() / FileName(clsid)).string();
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so this helper
    // cannot load the component itself and reads the counter of the very copy the runtime uses.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
      ADD_FAILURE() << path << " is not loaded";
      return -1;
    }
    const auto references = reinterpret_cast<TestComponentReferencesFunction>(
        dlsym(library, TEST_COMPONENT_REFERENCES));
    // A count cannot be -1, so a missing function makes the caller's comparison fail without a
    // call through a null pointer.
    const LONG result = references ? references() : -1;
    // Balances the dlopen above, which added to the library's use count. The component stays
    // loaded because the runtime keeps its own handle open.
    dlclose(library);
    return result;
  }
};

TEST_F(Components, CreatesAnObjectOfTheComponentFile) {
  ITestComponent* thing = nullptr;
  ASSERT_EQ(CoCreateInstance(kTestComponentClass, nullptr, CLSCTX_ALL,
                             ITestComponent::kIid,
                             reinterpret_cast<void**>(&thing)),
            S_OK);
  ASSERT_NE(thing, nullptr);
  // The one reference is that of the new object. The factory CoCreateInstance obtained on the way
  // has been released, or the count would be higher.
  EXPECT_EQ(References(kTestComponentClass), 1) << "factory kept or leaked";

  // OleRun asks the object for IRunnableObject, runs it and releases that interface. The run count
  // of 1 and the unchanged reference count below confirm both halves.
  EXPECT_EQ(OleRun(thing), S_OK);
  LONG runs = 0;
  EXPECT_EQ(thing->GetRunCount(&runs), S_OK);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(References(kTestComponentClass), 1);

  // Error information the component leaves reaches the caller: both use
  // the one runtime library, which counts the strings of both.
  const long strings = zapline::LiveStrings();
  std::u16string description = u"no IR transmitter at /dev/lirc3";
  EXPECT_EQ(thing->Fail(description.data()), E_FAIL);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  BSTR text = nullptr;
  EXPECT_EQ(info->GetDescription(&text), S_OK);
  EXPECT_EQ(std::u16string(text, SysStringLen(text)), description);
  SysFreeString(text);
  // Zero means nobody else holds the error object: GetErrorInfo passed the thread's reference on
  // to this caller and kept none.
  EXPECT_EQ(info->Release(), 0u);
  EXPECT_EQ(zapline::LiveStrings(), strings) << "the component's strings";

  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(References(kTestComponentClass), 0);

  // The file stays loaded; the next object comes from the same library.
  ASSERT_EQ(CoCreateInstance(kTestComponentClass, nullptr,
                             CLSCTX_INPROC_SERVER, ITestComponent::kIid,
                             reinterpret_cast<void**>(&thing)),
            S_OK);
  // References works with RTLD_NOLOAD, so it would also fail here if the component had been
  // unloaded after its last object went away.
  EXPECT_EQ(References(kTestComponentClass), 1);
  thing->Release();
  EXPECT_EQ(References(kTestComponentClass), 0);
}

TEST_F(Components, HandsOutTheComponentsClassFactory) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(kTestComponentClass, CLSCTX_INPROC_SERVER,
                             nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  // Here the caller keeps the factory, so it counts as 1 by itself, and the object made from it
  // brings the total to 2. Both have to be released for the count to reach 0.
  EXPECT_EQ(References(kTestComponentClass), 1);
  IUnknown* object = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown,
                                    reinterpret_cast<void**>(&object)),
            S_OK);
  EXPECT_EQ(References(kTestComponentClass), 2);
  object->Release();
  factory->Release();
  EXPECT_EQ(References(kTestComponentClass), 0);
}

TEST_F(Components, FailsAsWindowsDoes) {
  Plain outer;
  // The rows stop at successive stages: no file under the expected name, a file that does not
  // load, no entry point, an entry point that refuses the class, a factory that refuses an outer
  // object, and an object without the interface. The last row asks for no in-process server, so
  // the file is not considered although it exists.
  const struct {
    const char* what;
    CLSID clsid;
    DWORD context;
    IUnknown* outer;
    IID iid;
    HRESULT expected;
  } cases[] = {
      {"no file", kClassB, CLSCTX_ALL, nullptr, IID_IUnknown,
       REGDB_E_CLASSNOTREG},
      {"file name in lower case", kLowerCaseClass, CLSCTX_ALL, nullptr,
       IID_IUnknown, REGDB_E_CLASSNOTREG},
      {"not a shared object", kBrokenClass, CLSCTX_ALL, nullptr,
       IID_IUnknown, CO_E_DLLNOTFOUND},
      {"no DllGetClassObject", kNoEntryClass, CLSCTX_ALL, nullptr,
       IID_IUnknown, CO_E_ERRORINDLL},
      {"class not served by its file", kRefusedClass, CLSCTX_ALL, nullptr,
       IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
      {"aggregation", kTestComponentClass, CLSCTX_ALL, &outer, IID_IUnknown,
       CLASS_E_NOAGGREGATION},
      {"interface the object lacks", kTestComponentClass, CLSCTX_ALL,
       nullptr, IID_IErrorInfo, E_NOINTERFACE},
      {"in-process server not asked for", kTestComponentClass,
       CLSCTX_LOCAL_SERVER, nullptr, IID_IUnknown, REGDB_E_CLASSNOTREG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    void* object = kUntouched;
    EXPECT_EQ(CoCreateInstance(c.clsid, c.outer, c.context, c.iid, &object),
              c.expected);
    EXPECT_EQ(object, nullptr);
  }
  // Has to follow the loop, because References reports a failure for a library that is not loaded
  // yet and the rows above load both. Zero shows that the failed creations left no factory or
  // object behind.
  EXPECT_EQ(References(kTestComponentClass), 0);
  EXPECT_EQ(References(kRefusedClass), 0);
  EXPECT_EQ(outer.references(), 1u);
}

// This class has both a registration and a component file. The returned pointer is the fake
// factory's product, so the file was not used while the registration existed.
TEST_F(Components, TheClassTableComesFirst) {
  Factory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kTestComponentClass, &factory,
                                  CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                  &cookie),
            S_OK);
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(kTestComponentClass, nullptr, CLSCTX_ALL,
                             IID_IUnknown, &object),
            S_OK);
  EXPECT_EQ(object, static_cast<IUnknown*>(&factory.product));
  if (object) static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.references(), 1u);
  EXPECT_EQ(factory.product.references(), 1u);
}

// ---- OleRun

TEST(ComOleRun, RunsARunnableObjectAndPassesItsResultOn) {
  // S_FALSE is a success code other than S_OK, so it shows that OleRun returns the exact value and
  // does not reduce it to success or failure.
  for (const HRESULT result : {S_OK, S_FALSE, E_FAIL}) {
    Runnable object(result);
    EXPECT_EQ(OleRun(&object), result);
    EXPECT_EQ(object.runs, 1);
    EXPECT_EQ(object.bind_context, nullptr);
    EXPECT_EQ(object.references(), 1u);
  }
}

TEST(ComOleRun, AnObjectThatCannotRunIsRunning) {
  Plain object;
  // Plain refuses IRunnableObject, and OleRun turns that refusal into S_OK. The single recorded
  // request shows it asked for that interface and nothing else.
  EXPECT_EQ(OleRun(&object), S_OK);
  ASSERT_EQ(object.asked.size(), 1u);
  EXPECT_EQ(object.asked[0], IID_IRunnableObject);
  EXPECT_EQ(object.references(), 1u);
}

// ---- BSTRs

uint32_t Prefix(BSTR text) {
  // The length sits in the four bytes before the first character and counts bytes without the
  // terminator: "abc" is 3 characters of 2 bytes, so 6. Copying with memcpy reads it without
  // treating the characters as an integer object.
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - 4, 4);
  return bytes;
}

// Each allocation is counted until it is freed.
TEST(ComBstr, HasTheByteLengthBeforeAndANulAfter) {
  const long strings = zapline::LiveStrings();
  BSTR text = SysAllocString(u"abc");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(zapline::LiveStrings(), strings + 1);
  EXPECT_EQ(Prefix(text), 6u);
  // Reads four units from a string of three, so that the terminator is compared too. The s suffix
  // keeps the NUL in the expected text, which a plain literal converted to a string would lose.
  EXPECT_EQ(std::u16string(text, 4), u"abc\0"s);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(SysStringByteLen(text), 6u);
  SysFreeString(text);

  // With a length: embedded NULs are part of the string.
  text = SysAllocStringLen(u"a\0b\0c", 3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Prefix(text), 6u);
  // The length of 3 takes a, NUL and b. The fourth unit must be the added terminator, not the NUL
  // that follows b in the source.
  EXPECT_EQ(std::u16string(text, 4), u"a\0b\0"s);
  SysFreeString(text);

  // Cut from a longer text, in a block that likely held that text before:
  // the terminator is written, not found.
  const std::u16string alphabet = u"abcdefghijklmnopqrstuvwxy";
  // The longer string has y at index 24, both in the freed block and in the source. If the
  // terminator were left out, or one character too many were copied, text[24] would probably be
  // that y and not 0.
  SysFreeString(SysAllocStringLen(alphabet.data(), 25));
  text = SysAllocStringLen(alphabet.data(), 24);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[24], 0);
  SysFreeString(text);

  // Without text: room of that length, terminated.
  text = SysAllocStringLen(nullptr, 2);
  ASSERT_NE(text, nullptr);
  // The contents of the two characters are not checked, since no text was given to fill them; the
  // length and the terminator are what a caller can rely on here.
  EXPECT_EQ(SysStringLen(text), 2u);
  EXPECT_EQ(text[2], 0);
  EXPECT_EQ(zapline::LiveStrings(), strings + 1);
  SysFreeString(text);
  EXPECT_EQ(zapline::LiveStrings(), strings);
}

// A null BSTR has no block behind it: its lengths read as 0 and freeing it changes no count. An
// empty one is a real allocation with a length prefix of 0 and a terminator, and it has to be
// freed.
TEST(ComBstr, NullAndEmptyAreDifferent) {
  const long strings = zapline::LiveStrings();
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
  EXPECT_EQ(zapline::LiveStrings(), strings) << "null is no string";

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Prefix(empty), 0u);
  EXPECT_EQ(empty[0], 0);
  EXPECT_EQ(zapline::LiveStrings(), strings + 1) << "empty is a string";
  SysFreeString(empty);
  EXPECT_EQ(zapline::LiveStrings(), strings);
}

// ---- Error information

TEST(ComErrorInfo, CreatedObjectHasBothInterfacesAndOneCount) {
  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(create->QueryInterface(IID_IErrorInfo,
                                   reinterpret_cast<void**>(&info)),
            S_OK);
  IUnknown* from_create = nullptr;
  IUnknown* from_info = nullptr;
  ASSERT_EQ(create->QueryInterface(IID_IUnknown,
                                   reinterpret_cast<void**>(&from_create)),
            S_OK);
  ASSERT_EQ(info->QueryInterface(IID_IUnknown,
                                 reinterpret_cast<void**>(&from_info)),
            S_OK);
  // COM compares objects by the pointer returned for IUnknown, which must be the same whichever
  // interface is asked. Pointers to two different interfaces of one object need not be equal.
  EXPECT_EQ(from_create, from_info) << "one object, one identity";
  ICreateErrorInfo* back = nullptr;
  ASSERT_EQ(info->QueryInterface(IID_ICreateErrorInfo,
                                 reinterpret_cast<void**>(&back)),
            S_OK);
  EXPECT_EQ(back, create);
  void* none = kUntouched;
  EXPECT_EQ(info->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // Five pointers hold references here: create, info, from_create, from_info and back; the refused
  // IClassFactory query added none. Releasing through different interfaces still counts 4, 3, 2,
  // 1, 0, which shows a single counter.
  EXPECT_EQ(back->Release(), 4u);
  EXPECT_EQ(from_info->Release(), 3u);
  EXPECT_EQ(from_create->Release(), 2u);
  EXPECT_EQ(info->Release(), 1u);
  EXPECT_EQ(create->Release(), 0u);
}

// It holds a string of its own for each text set, and hands out a new one
// to each reader, counted until the reader frees it.
TEST(ComErrorInfo, KeepsWhatWasSetAndHandsOutCopies) {
  const long strings = zapline::LiveStrings();
  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(create->QueryInterface(IID_IErrorInfo,
                                   reinterpret_cast<void**>(&info)),
            S_OK);

  // Begins as a marker so that the null expected below must have been written by GetDescription,
  // which reports success even with nothing set.
  BSTR text = reinterpret_cast<BSTR>(kUntouched);
  EXPECT_EQ(info->GetDescription(&text), S_OK);
  EXPECT_EQ(text, nullptr) << "nothing set: no description";

  std::u16string description = u"signal \"MENU\" not found";
  std::u16string source = u"RedRat3.Device";
  std::u16string help = u"/usr/share/doc/help.txt";
  EXPECT_EQ(create->SetDescription(description.data()), S_OK);
  EXPECT_EQ(create->SetSource(source.data()), S_OK);
  EXPECT_EQ(create->SetHelpFile(help.data()), S_OK);
  EXPECT_EQ(create->SetHelpContext(42), S_OK);
  EXPECT_EQ(create->SetGUID(IID_IRunnableObject), S_OK);
  description[0] = u'S';  // the object keeps its own copy
  // Three texts were set, so three strings are alive. The help context and the GUID are plain
  // values and add none.
  EXPECT_EQ(zapline::LiveStrings(), strings + 3);

  BSTR first = nullptr, second = nullptr;
  EXPECT_EQ(info->GetDescription(&first), S_OK);
  EXPECT_EQ(info->GetDescription(&second), S_OK);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second) << "each caller frees a copy of its own";
  // The three held strings and the two copies just handed out make 5. Both copies must be freed by
  // the reader.
  EXPECT_EQ(zapline::LiveStrings(), strings + 5);
  EXPECT_EQ(std::u16string(first, SysStringLen(first)),
            u"signal \"MENU\" not found");
  SysFreeString(first);
  SysFreeString(second);

  BSTR got = nullptr;
  EXPECT_EQ(info->GetSource(&got), S_OK);
  EXPECT_EQ(std::u16string(got, SysStringLen(got)), source);
  SysFreeString(got);
  EXPECT_EQ(info->GetHelpFile(&got), S_OK);
  EXPECT_EQ(std::u16string(got, SysStringLen(got)), help);
  SysFreeString(got);
  DWORD context = 0;
  EXPECT_EQ(info->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 42u);
  GUID guid{};
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(guid, IID_IRunnableObject);

  // Setting null clears the description and frees its string. Source and help file remain, which
  // is the count of 2 checked below.
  EXPECT_EQ(create->SetDescription(nullptr), S_OK);
  EXPECT_EQ(info->GetDescription(&got), S_OK);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(zapline::LiveStrings(), strings + 2) << "the old description";

  info->Release();
  // The last reference goes here, after `info` was released. The object then frees the two strings
  // it still held, bringing the total back to where it began.
  EXPECT_EQ(create->Release(), 0u);
  EXPECT_EQ(zapline::LiveStrings(), strings) << "what it held";
}

TEST(ComErrorInfo, GetErrorInfoHandsTheReferenceOverAndClears) {
  FakeErrorInfo info;
  EXPECT_EQ(SetErrorInfo(0, &info), S_OK);
  EXPECT_EQ(info.references(), 2u);
  IErrorInfo* got = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &got), S_OK);
  EXPECT_EQ(got, &info);
  // Still 2 after the call: the reference passed from the thread to the caller without being added
  // or dropped. An extra AddRef would give 3.
  EXPECT_EQ(info.references(), 2u) << "the thread's reference is the caller's";
  got = static_cast<IErrorInfo*>(kUntouched);
  // Reading emptied the thread's slot, so a second read has nothing to give; it answers S_FALSE,
  // which is a success code, and a null pointer. Callers therefore cannot rely on SUCCEEDED to
  // tell whether they got an object.
  EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
  EXPECT_EQ(got, nullptr);
  info.Release();
  EXPECT_EQ(info.references(), 1u);

  EXPECT_EQ(GetErrorInfo(0, nullptr), E_INVALIDARG);
  // A non-zero reserved argument is refused before the object is stored, so the count stays at 1.
  EXPECT_EQ(SetErrorInfo(1, &info), E_INVALIDARG);
  EXPECT_EQ(info.references(), 1u);
}

TEST(ComErrorInfo, SettingAgainReleasesWhatWasThere) {
  FakeErrorInfo first, second;
  EXPECT_EQ(SetErrorInfo(0, &first), S_OK);
  // Replacing takes a reference to the new object and gives up the one on the old, so `first`
  // falls back to 1. Setting null later does the release without a replacement and leaves the slot
  // empty.
  EXPECT_EQ(SetErrorInfo(0, &second), S_OK);
  EXPECT_EQ(first.references(), 1u);
  EXPECT_EQ(second.references(), 2u);
  EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
  EXPECT_EQ(second.references(), 1u);
  IErrorInfo* got = static_cast<IErrorInfo*>(kUntouched);
  EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
  EXPECT_EQ(got, nullptr);
}

TEST(ComErrorInfo, BelongsToItsThreadAndEndsWithIt) {
  FakeErrorInfo mine, theirs;
  ASSERT_EQ(SetErrorInfo(0, &mine), S_OK);
  OnOtherThread([&theirs] {
    // Error information is already set on the main thread, so finding none here shows that the
    // slot is per thread.
    IErrorInfo* got = static_cast<IErrorInfo*>(kUntouched);
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(SetErrorInfo(0, &theirs), S_OK);
  });
  // The other thread ended without reading its error information. Its reference was given up at
  // thread exit, and OnOtherThread returns only after that.
  EXPECT_EQ(theirs.references(), 1u) << "left behind by its thread";
  IErrorInfo* got = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &got), S_OK);
  EXPECT_EQ(got, &mine);
  mine.Release();
  EXPECT_EQ(mine.references(), 1u);
}

// ---- Code pages

// Whether CP_ACP means UTF-8 here: the user's locale is UTF-8 or C.
bool AnsiIsUtf8() {
  // The empty name selects the locale from the environment. newlocale builds a separate object, so
  // the locale the process runs in is not changed for other tests.
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t());
  // Null means the environment names a locale that is not installed. It is treated like the C
  // locale, for which CP_ACP means UTF-8.
  if (!locale) return true;
  // Copied into a string before freelocale, because the returned pointer may refer to data of the
  // locale being freed.
  const std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968";
}

// CP_ACP takes part only when it stands for UTF-8, since the expected texts hold for that encoding
// alone. The tests thus still apply under a locale with another character set.
std::vector<UINT> Utf8CodePages() {
  std::vector<UINT> pages{CP_UTF8};
  if (AnsiIsUtf8()) pages.push_back(CP_ACP);
  return pages;
}

// One conversion to UTF-16. An `error` of 0 means it must succeed and give `expected`; with any
// other value the call must fail with that code, and `expected` is not looked at.
struct ToWide {
  const char* what;
  std::string text;
  int length;  // -1: up to and with the terminator
  DWORD flags;
  std::u16string expected;
  DWORD error;  // when the conversion fails
};

// Converts as a caller does: asks for the size, then converts into a
// buffer of exactly that size, then into one a character too small.
void CheckToWide(UINT code_page, const ToWide& c) {
  SCOPED_TRACE(testing::Message() << c.what << " (code page " << code_page
                                  << ")");
  // Cleared so that an error code left by an earlier call cannot pass for the one expected here.
  SetLastError(0);
  const int size = MultiByteToWideChar(code_page, c.flags, c.text.data(),
                                       c.length, nullptr, 0);
  if (c.error) {
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetLastError(), c.error);
    return;
  }
  // An assertion that ends the check, because the size decides how large the buffer below is.
  ASSERT_EQ(size, static_cast<int>(c.expected.size()))
      << "wanted " << Units(c.expected);
  // One character more than the size, filled with #, to catch a write past the end. For "abc" with
  // length -1 the size is 4 and the buffer 5, so index 4 must still be # afterwards.
  std::u16string wide(static_cast<size_t>(size) + 1, u'#');
  EXPECT_EQ(MultiByteToWideChar(code_page, c.flags, c.text.data(), c.length,
                                wide.data(), size),
            size);
  EXPECT_EQ(wide[static_cast<size_t>(size)], u'#') << "wrote past the end";
  wide.resize(static_cast<size_t>(size));
  EXPECT_EQ(wide, c.expected)
      << "got " << Units(wide) << ", wanted " << Units(c.expected);
  if (size > 1) {  // a room of 0 would ask for the size
    SetLastError(0);
    // The failure must be reported as 0 with ERROR_INSUFFICIENT_BUFFER. What the call left in the
    // buffer is not checked.
    EXPECT_EQ(MultiByteToWideChar(code_page, c.flags, c.text.data(), c.length,
                                  wide.data(), size - 1),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  }
}

TEST(ComCodePage, Utf8ToUtf16) {
  // With length -1 the terminator is converted and counted. A character cut short gives one U+FFFD
  // for the bytes that began it, so E2 82 becomes one, while a sequence that cannot be valid gives
  // one per byte: E0 80 AF becomes three. F0 9F 93 BA is U+1F4FA; less 10000 it is F4FA, whose
  // upper ten bits give D83D and lower ten DCFA. Literals are split after an escape where a
  // following letter would be read as a hex digit.
  const ToWide cases[] = {
      {"ASCII with its terminator", "abc", -1, 0, u"abc\0"s, 0},
      {"ASCII with a length", "abc", 3, 0, u"abc", 0},
      {"an embedded NUL with a length", "a\0b"s, 3, 0, u"a\0b"s, 0},
      {"the terminator alone", "", -1, 0, u"\0"s, 0},
      {"two bytes", "caf\xC3\xA9", 5, 0, u"caf\u00E9", 0},
      {"three bytes", "\xE2\x82\xAC", 3, 0, u"\u20AC", 0},
      {"four bytes: a surrogate pair", "\xF0\x9F\x93\xBA", 4, 0,
       u"\xD83D\xDCFA", 0},
      {"a byte that begins nothing", "a\xFF" "b", 3, 0, u"a\uFFFDb", 0},
      {"a stray continuation byte", "\x80" "a", 2, 0, u"\uFFFDa", 0},
      {"a character cut short, then more", "\xE2\x82" "a", 3, 0,
       u"\uFFFDa", 0},
      {"a character cut short at the end", "a\xF0\x9F\x93", 4, 0,
       u"a\uFFFD", 0},
      {"an overlong form", "\xC0\xAF", 2, 0, u"\uFFFD\uFFFD", 0},
      {"an overlong three-byte form", "\xE0\x80\xAF", 3, 0,
       u"\uFFFD\uFFFD\uFFFD", 0},
      {"an encoded surrogate", "\xED\xA0\x80", 3, 0, u"\uFFFD\uFFFD\uFFFD",
       0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 4, 0,
       u"\uFFFD\uFFFD\uFFFD\uFFFD", 0},
      {"valid text with MB_ERR_INVALID_CHARS", "\xC3\xA9", -1,
       MB_ERR_INVALID_CHARS, u"\u00E9\0"s, 0},
      {"an invalid byte with MB_ERR_INVALID_CHARS", "a\xFF", -1,
       MB_ERR_INVALID_CHARS, u"", ERROR_NO_UNICODE_TRANSLATION},
      {"a cut-short character with MB_ERR_INVALID_CHARS", "\xE2\x82", 2,
       MB_ERR_INVALID_CHARS, u"", ERROR_NO_UNICODE_TRANSLATION},
  };
  for (UINT code_page : Utf8CodePages())
    for (const ToWide& c : cases) CheckToWide(code_page, c);
}

// The counterpart of ToWide for the way back to bytes, with the same meaning of -1 and of a zero
// `error`. The length counts 16-bit units, so a surrogate pair counts as 2.
struct ToBytes {
  const char* what;
  std::u16string wide;
  int length;
  DWORD flags;
  std::string expected;
  DWORD error;
};

// Follows the steps of CheckToWide in the other direction. The last two arguments stay null
// because CP_UTF8 refuses a default character and a request to report its use.
void CheckToBytes(UINT code_page, const ToBytes& c) {
  SCOPED_TRACE(testing::Message() << c.what << " (code page " << code_page
                                  << ")");
  SetLastError(0);
  const int size = WideCharToMultiByte(code_page, c.flags, c.wide.data(),
                                       c.length, nullptr, 0, nullptr, nullptr);
  if (c.error) {
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetLastError(), c.error);
    return;
  }
  ASSERT_EQ(size, static_cast<int>(c.expected.size()))
      << "wanted " << Bytes(c.expected);
  std::string text(static_cast<size_t>(size) + 1, '#');
  EXPECT_EQ(WideCharToMultiByte(code_page, c.flags, c.wide.data(), c.length,
                                text.data(), size, nullptr, nullptr),
            size);
  EXPECT_EQ(text[static_cast<size_t>(size)], '#') << "wrote past the end";
  text.resize(static_cast<size_t>(size));
  EXPECT_EQ(text, c.expected)
      << "got " << Bytes(text) << ", wanted " << Bytes(c.expected);
  if (size > 1) {  // a room of 0 would ask for the size
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(code_page, c.flags, c.wide.data(), c.length,
                                  text.data(), size - 1, nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  }
}

TEST(ComCodePage, Utf16ToUtf8) {
  // A surrogate without its partner becomes EF BF BD, the UTF-8 form of U+FFFD. The length alone
  // decides what counts as present: D83D DCFA with length 2 is one character of four bytes, but
  // with length 1 it is a lone surrogate although its partner follows in memory.
  const ToBytes cases[] = {
      {"ASCII with its terminator", u"abc", -1, 0, "abc\0"s, 0},
      {"ASCII with a length", u"abc", 3, 0, "abc", 0},
      {"an embedded NUL with a length", u"a\0b"s, 3, 0, "a\0b"s, 0},
      {"two bytes", u"\u00E9", 1, 0, "\xC3\xA9", 0},
      {"three bytes", u"\u20AC", 1, 0, "\xE2\x82\xAC", 0},
      {"a surrogate pair", u"\xD83D\xDCFA", 2, 0, "\xF0\x9F\x93\xBA", 0},
      {"a lone high surrogate", u"\xD83Dz", 2, 0, "\xEF\xBF\xBDz", 0},
      {"a high surrogate at the end", u"z\xD83D", 2, 0, "z\xEF\xBF\xBD", 0},
      {"a lone low surrogate", u"\xDCFA", 1, 0, "\xEF\xBF\xBD", 0},
      {"a pair the wrong way round", u"\xDCFA\xD83D", 2, 0,
       "\xEF\xBF\xBD\xEF\xBF\xBD", 0},
      {"a pair cut by the length", u"\xD83D\xDCFA", 1, 0, "\xEF\xBF\xBD", 0},
  };
  for (UINT code_page : Utf8CodePages())
    for (const ToBytes& c : cases) CheckToBytes(code_page, c);

  // Only CP_UTF8 itself refuses what does not convert, when asked to.
  CheckToBytes(CP_UTF8, {"WC_ERR_INVALID_CHARS, valid", u"\u00E9", 1,
                         WC_ERR_INVALID_CHARS, "\xC3\xA9", 0});
  CheckToBytes(CP_UTF8, {"WC_ERR_INVALID_CHARS, lone surrogate", u"a\xD800",
                         2, WC_ERR_INVALID_CHARS, "",
                         ERROR_NO_UNICODE_TRANSLATION});
}

TEST(ComCodePage, OtherCodePagesThroughIconv) {
  // Byte 80 is the euro sign in windows-1252, so a conversion that treated the page as ISO-8859-1
  // would not pass. The next row uses 28591, which is 28590 + 1 and hence ISO-8859-1.
  CheckToWide(1252, {"windows-1252", "\x80\xE9", 2, 0, u"\u20AC\u00E9", 0});
  CheckToWide(28591, {"ISO-8859-1", "\xA4\xE9", 2, 0, u"\u00A4\u00E9", 0});
  CheckToWide(932, {"Shift JIS, two bytes", "\x82\xA0" "a", 3, 0,
                    u"\u3042a", 0});
  // The lone 82 begins a two-byte character that the text does not finish. Without flags it
  // becomes one U+FFFD; the strict call below fails on the same bytes.
  CheckToWide(932, {"Shift JIS, cut short", "a\x82", 2, 0, u"a\uFFFD", 0});
  CheckToWide(932, {"Shift JIS, cut short, strict", "a\x82", 2,
                    MB_ERR_INVALID_CHARS, u"", ERROR_NO_UNICODE_TRANSLATION});
  CheckToBytes(1252, {"windows-1252", u"\u20AC\u00E9", -1, 0, "\x80\xE9\0"s,
                      0});
  CheckToBytes(932, {"Shift JIS", u"a\u3042", 2, 0, "a\x82\xA0", 0});

  // What the code page lacks becomes the default character.
  char text[8] = {};
  BOOL used = FALSE;
  // With no default character given, the one windows-1252 lacks becomes a question mark, and
  // `used` changes from FALSE to TRUE.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u4E00", 2, text, 8, nullptr,
                                &used),
            2);
  EXPECT_EQ(std::string(text, 2), "a?");
  EXPECT_EQ(used, TRUE);
  // The caller's own default character is used now, and a lone surrogate is replaced just like a
  // character the page lacks.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\xD800" "b", 2, text, 8, "*",
                                &used),
            2);
  EXPECT_EQ(std::string(text, 2), "*b");
  EXPECT_EQ(used, TRUE);
  // `used` is still TRUE from the call before, so FALSE afterwards shows that it is written even
  // when nothing was replaced.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"ab", 2, text, 8, "*", &used), 2);
  EXPECT_EQ(used, FALSE);
}

TEST(ComCodePage, RefusesBadArguments) {
  char text[8];
  WCHAR wide[8];
  BOOL used = FALSE;
  const struct {
    const char* what;
    // The rows differ in function as well as in arguments, so each is stored as a call. The
    // lambdas capture the buffers by reference and run while those are still in scope.
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"no bytes", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 8); },
       ERROR_INVALID_PARAMETER},
      {"null text",
       [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, wide, 8); },
       ERROR_INVALID_PARAMETER},
      {"negative room",
       [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", -1, wide, -1); },
       ERROR_INVALID_PARAMETER},
      {"room without a buffer",
       [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", -1, nullptr, 8); },
       ERROR_INVALID_PARAMETER},
      {"unknown code page",
       [&] { return MultiByteToWideChar(4242, 0, "a", -1, wide, 8); },
       ERROR_INVALID_PARAMETER},
      {"MB_PRECOMPOSED with CP_UTF8",
       [&] {
         return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", -1, wide, 8);
       },
       ERROR_INVALID_FLAGS},
      {"MB_COMPOSITE",
       [&] {
         return MultiByteToWideChar(CP_ACP, MB_COMPOSITE, "a", -1, wide, 8);
       },
       ERROR_INVALID_FLAGS},
      {"no characters",
       [&] {
         return WideCharToMultiByte(CP_UTF8, 0, u"a", 0, text, 8, nullptr,
                                    nullptr);
       },
       ERROR_INVALID_PARAMETER},
      {"a default character with CP_UTF8",
       [&] {
         return WideCharToMultiByte(CP_UTF8, 0, u"a", -1, text, 8, "?",
                                    nullptr);
       },
       ERROR_INVALID_PARAMETER},
      {"asking whether it was used with CP_UTF8",
       [&] {
         return WideCharToMultiByte(CP_UTF8, 0, u"a", -1, text, 8, nullptr,
                                    &used);
       },
       ERROR_INVALID_PARAMETER},
      {"WC_COMPOSITECHECK",
       [&] {
         return WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, u"a", -1, text,
                                    8, nullptr, nullptr);
       },
       ERROR_INVALID_FLAGS},
      {"unknown code page, to bytes",
       [&] {
         return WideCharToMultiByte(4242, 0, u"a", -1, text, 8, nullptr,
                                    nullptr);
       },
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Several rows expect the same code, so without this reset a call that failed to set an error
    // could pass on the value left by the row before.
    SetLastError(0);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

// Counts bytes, not characters: three letters and a two-byte character give 5. Null counts as
// length 0.
TEST(ComCodePage, LstrlenCountsBytesAndTakesNull) {
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrlenA(""), 0);
  EXPECT_EQ(lstrlenA("caf\xC3\xA9"), 5);
}

TEST(ComCodePage, TheLastErrorBelongsToItsThread) {
  // A value that the other thread neither expects nor sets. That thread starts at 0 and then
  // records a failure of its own, and finding 5 here afterwards shows that the two do not share
  // the value.
  SetLastError(5);
  OnOtherThread([] {
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 0, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  });
  EXPECT_EQ(GetLastError(), 5u);
  // Clears the value so that it does not stay behind on the thread that runs the remaining tests.
  SetLastError(0);
}

}  // namespace
