#ifndef ZAPLINE_LIBZAPLINECOM_COM_POSIX_H_
#define ZAPLINE_LIBZAPLINECOM_COM_POSIX_H_

// COM as the program and its components see it on Linux: the Windows
// types with their Windows layout (a 16-bit OLECHAR, length-prefixed
// BSTRs, single-inheritance interfaces whose vtables follow COM's slot
// order) and the runtime functions, implemented by libzaplinecom.
// The runtime is a room of its own: it uses the C++ standard library and
// the system's loader (dlopen), nothing of the program, the IR library or
// the components; program and components reach it through platform/com.h.

#include <cstddef>
#include <cstdint>

typedef int32_t HRESULT;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int BOOL;
typedef unsigned int UINT;
typedef char CHAR;
typedef char16_t WCHAR;
typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT
#define STDAPI_(type) extern "C" type

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef CLSID* LPCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
    return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define HRESULT_FROM_WIN32(x)                                      \
  (static_cast<HRESULT>(x) <= 0                                    \
       ? static_cast<HRESULT>(x)                                   \
       : static_cast<HRESULT>((static_cast<uint32_t>(x) & 0xFFFF) | \
                              0x80070000u))

#define S_OK static_cast<HRESULT>(0)
#define S_FALSE static_cast<HRESULT>(1)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001u)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_POINTER static_cast<HRESULT>(0x80004003u)
#define E_ABORT static_cast<HRESULT>(0x80004004u)
#define E_FAIL static_cast<HRESULT>(0x80004005u)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFu)
#define E_ACCESSDENIED static_cast<HRESULT>(0x80070005u)
#define E_HANDLE static_cast<HRESULT>(0x80070006u)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057u)
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE static_cast<HRESULT>(0x80040111u)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#define CO_E_NOTINITIALIZED static_cast<HRESULT>(0x800401F0u)
#define CO_E_DLLNOTFOUND static_cast<HRESULT>(0x800401F8u)
#define CO_E_ERRORINDLL static_cast<HRESULT>(0x800401F9u)
#define CO_E_OBJNOTREG static_cast<HRESULT>(0x800401FBu)
#define CO_E_OBJISREG static_cast<HRESULT>(0x800401FCu)
#define RPC_E_CHANGED_MODE static_cast<HRESULT>(0x80010106u)

#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_FLAGS 1004
#define ERROR_NO_UNICODE_TRANSLATION 1113

enum CLSCTX {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
};
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)

enum REGCLS {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
};

enum COINIT {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

#define MB_OK 0x00000000u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONEXCLAMATION 0x00000030u
#define IDOK 1

struct IBindCtx;
typedef IBindCtx* LPBINDCTX;

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid,
                                                   void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer,
                                                   REFIID riid,
                                                   void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};

struct ISupportErrorInfo : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(
      REFIID riid) = 0;
};

struct IErrorInfo : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* help_file) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* help_context) = 0;
};

struct ICreateErrorInfo : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR help_file) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD help_context) = 0;
};

struct IRunnableObject : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID clsid) = 0;
  virtual HRESULT STDMETHODCALLTYPE Run(LPBINDCTX bind_context) = 0;
  virtual BOOL STDMETHODCALLTYPE IsRunning() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRunning(BOOL lock,
                                                BOOL last_unlock_closes) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL contained) = 0;
};

#if defined(ZAPLINE_COM_BUILD)
#define ZAPLINE_COM_API __attribute__((visibility("default")))
#else
#define ZAPLINE_COM_API
#endif

// What a component (an in-process server) exports whatever its own
// visibility default is.
#define ZAPLINE_COM_EXPORT __attribute__((visibility("default")))

// A component's entry point, found by this name in the component's shared
// object lib/zapline/components/{CLSID}.so: it hands out the class object
// (normally an IClassFactory) of a class it serves, or answers
// CLASS_E_CLASSNOTAVAILABLE.
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID clsid, REFIID riid,
                                      LPVOID* object);
extern "C" ZAPLINE_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid,
                                                        REFIID riid,
                                                        LPVOID* object);

extern "C" {

ZAPLINE_COM_API extern const IID IID_IUnknown;
ZAPLINE_COM_API extern const IID IID_IClassFactory;
ZAPLINE_COM_API extern const IID IID_ISupportErrorInfo;
ZAPLINE_COM_API extern const IID IID_IErrorInfo;
ZAPLINE_COM_API extern const IID IID_ICreateErrorInfo;
ZAPLINE_COM_API extern const IID IID_IRunnableObject;

// A per-thread count: S_OK for the thread's first call, S_FALSE after;
// RPC_E_CHANGED_MODE when the thread is already in the other model.
ZAPLINE_COM_API HRESULT CoInitialize(LPVOID reserved);
ZAPLINE_COM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
// The thread's last call revokes the class objects it registered.
ZAPLINE_COM_API void CoUninitialize();
// The process's class table, searched before any component file.
ZAPLINE_COM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory,
                                              DWORD context, DWORD flags,
                                              DWORD* cookie);
ZAPLINE_COM_API HRESULT CoRevokeClassObject(DWORD cookie);
// The class table first; then, for CLSCTX_INPROC_SERVER, the component
// file {CLSID}.so in zapline/components beside this runtime library
// (PREFIX/lib/zapline/components), loaded once for the run.
// No file: REGDB_E_CLASSNOTREG; a file that does not load:
// CO_E_DLLNOTFOUND; no DllGetClassObject in it: CO_E_ERRORINDLL; else
// what DllGetClassObject answers.
ZAPLINE_COM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context,
                                         void* server_info, REFIID riid,
                                         void** object);
ZAPLINE_COM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer,
                                         DWORD context, REFIID riid,
                                         void** object);
ZAPLINE_COM_API HRESULT OleRun(IUnknown* object);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case; returns the
// characters written with the terminator (39), or 0 when they do not fit.
ZAPLINE_COM_API int StringFromGUID2(REFGUID guid, LPOLESTR text, int size);

ZAPLINE_COM_API BSTR SysAllocString(const OLECHAR* text);
ZAPLINE_COM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
ZAPLINE_COM_API void SysFreeString(BSTR text);
ZAPLINE_COM_API UINT SysStringLen(BSTR text);
ZAPLINE_COM_API UINT SysStringByteLen(BSTR text);

ZAPLINE_COM_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
ZAPLINE_COM_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
ZAPLINE_COM_API HRESULT CreateErrorInfo(ICreateErrorInfo** info);

// CP_ACP (and CP_OEMCP, CP_MACCP, CP_THREAD_ACP) is the user's locale
// encoding: UTF-8 in practice, and also for the C locale; a locale in
// another character set is converted through iconv. CP_UTF8 is UTF-8;
// other Windows code page numbers go through iconv's CPnnnn (ISO-8859-n
// for 28590 + n, ASCII for 20127) when it has them.
ZAPLINE_COM_API int MultiByteToWideChar(UINT code_page, DWORD flags,
                                        LPCSTR text, int length,
                                        LPWSTR wide, int wide_length);
ZAPLINE_COM_API int WideCharToMultiByte(UINT code_page, DWORD flags,
                                        LPCWSTR wide, int wide_length,
                                        LPSTR text, int length,
                                        LPCSTR default_char,
                                        BOOL* used_default_char);
ZAPLINE_COM_API int lstrlenA(LPCSTR text);
ZAPLINE_COM_API DWORD GetLastError();
ZAPLINE_COM_API void SetLastError(DWORD error);

}  // extern "C"

#endif  // ZAPLINE_LIBZAPLINECOM_COM_POSIX_H_
