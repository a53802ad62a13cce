#ifndef ZAPLINE_COM_COM_ERROR_H_
#define ZAPLINE_COM_COM_ERROR_H_

#include <string>

#include "platform/com.h"

// The raised error of a failed call on a transmitter object: its HRESULT
// and, when the object offered it, the object's error information. (The
// platform's own name for such a type, _com_error, is not ours to use.)
class ComError {
 public:
  // Takes over the reference to `info`, which may be null.
  ComError(HRESULT hr, IErrorInfo* info) noexcept;
  ComError(const ComError& other) noexcept;
  ComError& operator=(const ComError& other) noexcept;
  ~ComError();

  HRESULT Error() const noexcept { return hr_; }
  IErrorInfo* ErrorInfo() const noexcept { return info_; }

  // The object's description in the ANSI code page; empty when there is
  // no error information or it has no description.
  std::string Description() const;

 private:
  HRESULT hr_;
  IErrorInfo* info_;
};

// Builds the COM error for a call through interface `iid` of `object`
// that answered `hr`, with the object's error information when it keeps
// some for that interface, and raises it.
[[noreturn]] void RaiseComError(HRESULT hr, IUnknown* object, REFIID iid);

enum class Transmitter { kRedRat2, kRedRat3 };

// The one message a back end shows for a caught COM error.
std::string ComErrorMessage(Transmitter model, const ComError& error);
void ReportComError(Transmitter model, const ComError& error);

// UTF-16 text to the ANSI code page; a null text gives the empty string.
std::string AnsiFromWide(const OLECHAR* text);

#endif  // ZAPLINE_COM_COM_ERROR_H_
