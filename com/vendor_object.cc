#include "com/vendor_object.h"

namespace {

// In-process server, in-process handler and local server together.
const DWORD kAnyServer = 7;

}  // namespace

HRESULT CreateVendorObject(REFCLSID clsid, REFIID iid, void** object) {
  *object = nullptr;
  IUnknown* unknown = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, kAnyServer, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown));
  if (SUCCEEDED(hr)) {
    if (!unknown) return E_POINTER;  // success with nothing handed out
    hr = OleRun(unknown);
    if (SUCCEEDED(hr)) {
      hr = unknown->QueryInterface(iid, object);
      if (FAILED(hr)) *object = nullptr;  // whatever a refusal left there
    }
    unknown->Release();
  }
  return hr;
}
