/*
 * Turns failures inside the component objects into an HRESULT with error information, converts
 * text between UTF-8 and UTF-16, and keeps the count of what is alive. An exception thrown in a
 * guarded method body reaches FailFromCurrentException, where its type chooses the HRESULT, and
 * Fail then leaves its message on the calling thread. DllCanUnloadNow answers from the live count.
 */
#include "components/com_object.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <vector>

#include "ir/databases/database.h"
#include "ir/ir_signal.h"

namespace zapline::component {

namespace {

// What an errno of a transmitter comes to as an HRESULT: the Windows
// error a program there would see for the same trouble.
HRESULT FromErrno(int error) {
  switch (error) {
    case 0:
      return E_FAIL;
    case ENOENT:
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case EACCES:
    case EPERM:
      return E_ACCESSDENIED;
    case ENODEV:
    case ENXIO:
      // HRESULT_FROM_WIN32 puts 0x8007 above the code: 55 is 0x37, which gives 0x80070037.
      return HRESULT_FROM_WIN32(55);  // ERROR_DEV_NOT_EXIST
    case EBUSY:
      return HRESULT_FROM_WIN32(170);  // ERROR_BUSY
    case EINVAL:
      return E_INVALIDARG;
    case ENOMEM:
      return E_OUTOFMEMORY;
    case EINTR:  // a run stopped by a signal
      return E_ABORT;
    case ETIMEDOUT:
      return HRESULT_FROM_WIN32(1460);  // ERROR_TIMEOUT
    case ECONNREFUSED:
      return HRESULT_FROM_WIN32(1225);  // ERROR_CONNECTION_REFUSED
    case ECONNRESET:
    case EPIPE:
      return HRESULT_FROM_WIN32(64);  // ERROR_NETNAME_DELETED
    case EHOSTUNREACH:
      return HRESULT_FROM_WIN32(1232);  // ERROR_HOST_UNREACHABLE
    default:
      return E_FAIL;
  }
}

}  // namespace

// The counter is created at the first call, so it is ready for objects made during static
// initialization too.
std::atomic<long>& LiveCount() {
  static std::atomic<long> count{0};
  return count;
}

std::string Utf8(const OLECHAR* text) {
  if (!text || !*text) return std::string();
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The size includes the terminating zero: "abc" gives 4, a failed conversion 0.
  if (size <= 1) return std::string();
  std::vector<char> buffer(static_cast<size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer.data(), size, nullptr,
                      nullptr);
  return std::string(buffer.data());
}

// The caller frees the result with SysFreeString. Empty text gives an empty BSTR, not null; a
// failed conversion is thrown as bad_alloc too.
BSTR NewBstr(const std::string& utf8) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (size <= 0) throw std::bad_alloc();
  std::vector<OLECHAR> buffer(static_cast<size_t>(size));
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, buffer.data(), size);
  BSTR text = SysAllocString(buffer.data());
  if (!text) throw std::bad_alloc();
  return text;
}

HRESULT Fail(REFIID iid, HRESULT hr, const std::string& description) {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create)) || !create) return hr;
  create->SetGUID(iid);
  BSTR source = nullptr;
  BSTR text = nullptr;
  // If a text cannot be made it stays null, and the error object is still left without it.
  try {
    source = NewBstr("Zapline LIRC components");
    text = NewBstr(description);
  } catch (const std::bad_alloc&) {
  }
  create->SetSource(source);
  create->SetDescription(text);
  // SetSource and SetDescription keep copies, so the strings are freed here; SysFreeString accepts
  // null.
  SysFreeString(source);
  SysFreeString(text);
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo,
                                       reinterpret_cast<void**>(&info))) &&
      info) {
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
  return hr;
}

HRESULT FailFromCurrentException(REFIID iid) {
  try {
    // Rethrows the exception being handled to sort it by type; with none in progress, this would
    // end the program.
    throw;
  } catch (const ir::DefinitionError& error) {
    return Fail(iid, E_INVALIDARG, error.what());
  } catch (const ir::databases::DatabaseError& error) {
    return Fail(iid, E_INVALIDARG, error.what());
  } catch (const ir::TransmitError& error) {
    return Fail(iid, FromErrno(error.OsError()), error.what());
  } catch (const std::bad_alloc&) {
    return Fail(iid, E_OUTOFMEMORY, "out of memory");
  } catch (const std::exception& error) {
    return Fail(iid, E_FAIL, error.what());
  } catch (...) {
    return Fail(iid, E_UNEXPECTED, "unexpected failure");
  }
}

}  // namespace zapline::component

extern "C" ZAPLINE_COM_EXPORT HRESULT DllCanUnloadNow() {
  return zapline::component::LiveCount() == 0 ? S_OK : S_FALSE;
}
