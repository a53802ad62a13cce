// A RedRat2 connections component that sends nothing, for measuring whole
// runs of the program without transmission: it reports one port, number 1,
// which accepts every definition and drops it.

#include "components/com_object.h"
#include "redrat2/redrat2_interfaces.h"

namespace {

using zapline::component::Object;

// Ports come only from NullConnections::GetItem. The numbered stubs leave out 7, the place
// GetPortNumber takes between Unused6 and Unused8.
class NullPort final : public Object<IRedRat2Port> {
 public:
  HRESULT STDMETHODCALLTYPE Unused3() override { return NotProvided(3); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return NotProvided(4); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return NotProvided(5); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return NotProvided(6); }
  HRESULT STDMETHODCALLTYPE GetPortNumber(LONG* number) override {
    if (!number) return E_POINTER;
    *number = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unused8() override { return NotProvided(8); }
  HRESULT STDMETHODCALLTYPE SendSignal(BSTR definition) override {
    // Only a null definition is refused. The text is never read, so an empty but non-null BSTR or
    // a malformed code succeeds too.
    return definition ? S_OK : Fail(E_INVALIDARG, "no definition");
  }
};

class NullConnections final : public Object<IRedRat2Connections> {
 public:
  HRESULT STDMETHODCALLTYPE Unused3() override { return NotProvided(3); }
  HRESULT STDMETHODCALLTYPE Unused4() override { return NotProvided(4); }
  HRESULT STDMETHODCALLTYPE Unused5() override { return NotProvided(5); }
  HRESULT STDMETHODCALLTYPE Unused6() override { return NotProvided(6); }
  HRESULT STDMETHODCALLTYPE GetItem(LONG index, IRedRat2Port** port) override {
    // Clearing the result before the index check means a refused index leaves the caller a null
    // pointer, not a stale one.
    if (!port) return E_POINTER;
    *port = nullptr;
    // Indexes start at 0 but port numbers at 1: GetItem(0) gives the port that reports 1, and
    // GetItem(1) fails.
    if (index != 0) return Fail(E_INVALIDARG, "there is only port 1");
    *port = new NullPort();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
};

}  // namespace

// COM's standard entry point, with C linkage so that its exported name is not mangled.
extern "C" ZAPLINE_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid,
                                                        REFIID riid,
                                                        LPVOID* object) {
  return zapline::component::GetClassObject<NullConnections>(
      kRedRat2ConnectionsClass, clsid, riid, object);
}
