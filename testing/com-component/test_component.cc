// The test component: an object with ITestComponent and IRunnableObject,
// made by a class factory that refuses aggregation. Built twice, the
// second time without DllGetClassObject.

#include "testing/com-component/test_component.h"

#include <atomic>

namespace {

// The sum over every live Thing and Factory. It returns to zero once each reference handed out has
// been released.
std::atomic<LONG> g_references{0};

// Moves an object's own count and the component-wide one together. The classes below forward
// AddRef and Release here, so both interfaces of a Thing share one count.
class Counted {
 protected:
  ULONG Add() {
    ++g_references;
    return ++references_;
  }
  // Returns the result of the atomic decrement itself, so just one caller can see zero and delete
  // the object.
  ULONG Drop() {
    --g_references;
    return --references_;
  }

 private:
  std::atomic<ULONG> references_{0};
};

class Thing final : public ITestComponent, public IRunnableObject, Counted {
 public:
  // Born with one reference, which belongs to the creator and has to be released by it.
  Thing() { Add(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    if (!object) return E_POINTER;
    // IUnknown is reachable through both bases, so one is chosen for good: COM compares IUnknown
    // pointers to tell whether two interfaces belong to the same object.
    if (riid == IID_IUnknown || riid == ITestComponent::kIid) {
      *object = static_cast<ITestComponent*>(this);
    } else if (riid == IID_IRunnableObject) {
      *object = static_cast<IRunnableObject*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because the members are gone after the delete.
    const ULONG left = Drop();
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Fail(LPOLESTR description) override {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return E_UNEXPECTED;
    create->SetDescription(description);
    IErrorInfo* info = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    create->Release();
    // The thread's error slot takes a reference of its own, so the local one is dropped
    // afterwards.
    SetErrorInfo(0, info);
    if (info) info->Release();
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE GetRunCount(LONG* count) override {
    *count = runs_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID clsid) override {
    *clsid = kTestComponentClass;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Run(LPBINDCTX) override {
    ++runs_;
    return S_OK;
  }
  BOOL STDMETHODCALLTYPE IsRunning() override { return runs_ > 0; }
  HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override {
    return S_OK;
  }

 private:
  LONG runs_ = 0;
};

class Factory final : public IClassFactory, Counted {
 public:
  Factory() { Add(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    if (!object) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = Drop();
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid,
                                           void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Thing* thing = new Thing;
    const HRESULT hr = thing->QueryInterface(riid, object);
    // Drops the creation reference. After a successful query the count goes from 2 to 1 and the
    // caller owns the object; after a refused one it goes from 1 to 0 and the object is deleted
    // here.
    thing->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace

extern "C" ZAPLINE_COM_EXPORT LONG TestComponentReferences() {
  return g_references;
}

#ifndef ZAPLINE_TEST_COMPONENT_WITHOUT_ENTRY
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != kTestComponentClass) return CLASS_E_CLASSNOTAVAILABLE;
  Factory* factory = new Factory;
  const HRESULT hr = factory->QueryInterface(riid, object);
  // The same hand-over as in CreateInstance: a refused interface deletes the factory at this
  // point.
  factory->Release();
  return hr;
}
#endif
