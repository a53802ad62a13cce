// Error information: the objects CreateErrorInfo makes, and the one
// error-information slot of each thread that SetErrorInfo fills and
// GetErrorInfo empties.

#include <atomic>
#include <new>

#include "libzaplinecom/com-posix.h"

namespace {

// A copy of `text`, or null for null; false when it cannot be made.
bool CopyText(const OLECHAR* text, BSTR* copy) {
  *copy = text ? SysAllocString(text) : nullptr;
  return !text || *copy;
}

// One COM object with two interfaces over the same fields: its maker fills it through
// ICreateErrorInfo, and readers use IErrorInfo. It owns its strings. Only the reference count is
// atomic, so fill the fields before another thread reads them.
class ErrorInfo final : public IErrorInfo, public ICreateErrorInfo {
 public:
  ErrorInfo() = default;
  ErrorInfo(const ErrorInfo&) = delete;
  ErrorInfo& operator=(const ErrorInfo&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                           void** object) override {
    if (!object) return E_POINTER;
    // Both bases derive from IUnknown, so the cast must pick one, and the same one each time: COM
    // compares IUnknown pointers to tell whether two interfaces belong to one object.
    if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
      *object = static_cast<IErrorInfo*>(this);
    } else if (riid == IID_ICreateErrorInfo) {
      *object = static_cast<ICreateErrorInfo*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because no member may be read after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
    if (!guid) return E_INVALIDARG;
    *guid = guid_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override {
    return Get(source_, source);
  }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override {
    return Get(description_, description);
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* help_file) override {
    return Get(help_file_, help_file);
  }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* help_context) override {
    if (!help_context) return E_INVALIDARG;
    *help_context = help_context_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) override {
    return Set(source, &source_);
  }
  HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) override {
    return Set(description, &description_);
  }
  HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR help_file) override {
    return Set(help_file, &help_file_);
  }
  HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD help_context) override {
    help_context_ = help_context;
    return S_OK;
  }

 private:
  // Private, so that outside code can end the object only through Release.
  ~ErrorInfo() {
    SysFreeString(source_);
    SysFreeString(description_);
    SysFreeString(help_file_);
  }

  // Every reader gets a copy of its own to free.
  static HRESULT Get(BSTR held, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = held ? SysAllocStringLen(held, SysStringLen(held)) : nullptr;
    // A string never set reads as null with S_OK; only a copy that could not be made is an error.
    return held && !*out ? E_OUTOFMEMORY : S_OK;
  }
  static HRESULT Set(const OLECHAR* text, BSTR* held) {
    BSTR copy;
    // The copy comes before the free, so running out of memory leaves the old value in place, and
    // text that points into the held string is still readable.
    if (!CopyText(text, &copy)) return E_OUTOFMEMORY;
    SysFreeString(*held);
    *held = copy;
    return S_OK;
  }

  // Starts at one: that reference belongs to the caller of CreateErrorInfo.
  std::atomic<ULONG> references_{1};
  GUID guid_{};
  BSTR source_ = nullptr;
  BSTR description_ = nullptr;
  BSTR help_file_ = nullptr;
  DWORD help_context_ = 0;
};

// The thread's error information; what is left when the thread ends is
// released then.
struct ErrorSlot {
  IErrorInfo* info = nullptr;
  ~ErrorSlot() {
    if (info) info->Release();
  }
};
thread_local ErrorSlot t_error;

}  // namespace

extern "C" {

ZAPLINE_COM_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
  if (reserved != 0) return E_INVALIDARG;
  // Taken before the old reference is dropped: if the same object is set again and the slot holds
  // its last reference, releasing first would destroy it.
  if (info) info->AddRef();
  IErrorInfo* previous = t_error.info;
  t_error.info = info;
  // Released last, once the slot holds its new value, since this may run a destructor that itself
  // calls SetErrorInfo or GetErrorInfo.
  if (previous) previous->Release();
  return S_OK;
}

ZAPLINE_COM_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info) {
  if (reserved != 0 || !info) return E_INVALIDARG;
  // The caller takes the thread's reference over.
  *info = t_error.info;
  // Cleared without a Release, as the reference has moved to the caller. A second call in a row
  // gives null and S_FALSE.
  t_error.info = nullptr;
  return *info ? S_OK : S_FALSE;
}

ZAPLINE_COM_API HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
  if (!info) return E_INVALIDARG;
  // The nothrow form gives null instead of an exception, which must not cross this C interface;
  // the caller's pointer is then null too.
  ErrorInfo* created = new (std::nothrow) ErrorInfo;
  *info = created;
  return created ? S_OK : E_OUTOFMEMORY;
}

}  // extern "C"
