#ifndef ZAPLINE_COMPONENTS_COM_OBJECT_H_
#define ZAPLINE_COMPONENTS_COM_OBJECT_H_

// The Linux transmitter components: COM objects of both families that
// adapt the IR library (ir/) to the transmitter interfaces, one component
// file per family (module_*.cc). Beside the IR library and our COM runtime
// they use only the program's COM surface (platform/com.h), the interface
// headers (redrat2/, redrat3/) and the split of a button list
// (buttons/button_token.h). No room of the product includes them: the
// runtime loads them.
//
// What every object of our components shares: reference counting, the
// interfaces it answers, ISupportErrorInfo for them, error information for
// every failure, and the count of live objects behind DllCanUnloadNow.

#include <atomic>
#include <exception>
#include <string>

#include "platform/com.h"

namespace zapline::component {

// Objects and server locks alive in this shared object (each component
// file has its own).
std::atomic<long>& LiveCount();

// UTF-8 and BSTR (UTF-16) text.
std::string Utf8(const OLECHAR* text);
BSTR NewBstr(const std::string& utf8);

// Leaves error information for a failure of a call through `iid` and
// returns `hr`.
HRESULT Fail(REFIID iid, HRESULT hr, const std::string& description);

// The HRESULT and description of the exception being handled, as error
// information; for use in a catch (...) block.
HRESULT FailFromCurrentException(REFIID iid);

// Runs `body` (returning an HRESULT) and turns whatever it throws into
// error information for `iid`.
template <class Body>
HRESULT Guarded(REFIID iid, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return FailFromCurrentException(iid);
  }
}

// An object answering IUnknown, ISupportErrorInfo and its main interface
// I (whose identifier is I::kIid); `Other` may add further interfaces.
template <class I>
class Object : public I, public ISupportErrorInfo {
 public:
  Object() { ++LiveCount(); }
  virtual ~Object() { --LiveCount(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == I::kIid) {
      *object = static_cast<I*>(this);
    } else if (riid == IID_ISupportErrorInfo) {
      *object = static_cast<ISupportErrorInfo*>(this);
    } else if (void* other = Other(riid)) {
      *object = other;
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
    return riid == I::kIid || SupportsErrorInfo(riid) ? S_OK : S_FALSE;
  }

 protected:
  virtual void* Other(REFIID) { return nullptr; }
  virtual bool SupportsErrorInfo(REFIID) { return false; }

  HRESULT Fail(HRESULT hr, const std::string& description) {
    return component::Fail(I::kIid, hr, description);
  }
  // The answer of a slot our components do not provide.
  HRESULT NotProvided(int slot) {
    return Fail(E_NOTIMPL, "operation " + std::to_string(slot) +
                               " of this interface is not provided by "
                               "Zapline's LIRC components");
  }
  template <class Body>
  HRESULT Guard(Body&& body) noexcept {
    return Guarded(I::kIid, std::forward<Body>(body));
  }

 private:
  std::atomic<ULONG> references_{1};
};

// The class object of a component file: makes objects of `Made` (which
// starts with one reference) and answers for the interface asked.
template <class Made>
class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // One static instance per component file: it lives as long as the file.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid,
                                           void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Made* made = new (std::nothrow) Made();
    if (!made) return E_OUTOFMEMORY;
    const HRESULT hr = made->QueryInterface(riid, object);
    made->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      ++LiveCount();
    else
      --LiveCount();
    return S_OK;
  }
};

// DllGetClassObject for the class `served` of a component file.
template <class Made>
HRESULT GetClassObject(REFCLSID served, REFCLSID clsid, REFIID riid,
                       void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != served) return CLASS_E_CLASSNOTAVAILABLE;
  static Factory<Made> factory;
  return factory.QueryInterface(riid, object);
}

}  // namespace zapline::component

// Every component file exports these two (DllGetClassObject is declared
// by the runtime's header).
extern "C" ZAPLINE_COM_EXPORT HRESULT DllCanUnloadNow();

#endif  // ZAPLINE_COMPONENTS_COM_OBJECT_H_
