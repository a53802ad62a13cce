/*
 * Turns failed COM calls into ComError exceptions and those into message text. RaiseComError
 * gathers the object's error information and throws; ComError carries it as a counted reference;
 * ComErrorMessage reads it back through Description, which relies on AnsiFromWide for the
 * conversion, and ReportComError shows the result in a message box.
 */
#include "com/com_error.h"

#include <vector>

#include "platform/format.h"
#include "platform/winapp.h"

ComError::ComError(HRESULT hr, IErrorInfo* info) noexcept
    : hr_(hr), info_(info) {}

ComError::ComError(const ComError& other) noexcept
    : hr_(other.hr_), info_(other.info_) {
  // Each copy releases one reference in its destructor, so each must own one.
  if (info_) info_->AddRef();
}

ComError& ComError::operator=(const ComError& other) noexcept {
  if (this != &other) {
    if (other.info_) other.info_->AddRef();
    if (info_) info_->Release();
    hr_ = other.hr_;
    info_ = other.info_;
  }
  return *this;
}

ComError::~ComError() {
  if (info_) info_->Release();
}

std::string ComError::Description() const {
  if (!info_) return std::string();
  BSTR description = nullptr;
  // A failed call has no description, whatever it left in the slot.
  if (FAILED(info_->GetDescription(&description))) description = nullptr;
  std::string text = AnsiFromWide(description);
  SysFreeString(description);
  return text;
}

void RaiseComError(HRESULT hr, IUnknown* object, REFIID iid) {
  IErrorInfo* info = nullptr;
  if (object) {
    ISupportErrorInfo* support = nullptr;
    const HRESULT asked = object->QueryInterface(
        IID_ISupportErrorInfo, reinterpret_cast<void**>(&support));
    // An object that claims success but hands out nothing offers nothing.
    if (SUCCEEDED(asked) && support) {
      const HRESULT supported = support->InterfaceSupportsErrorInfo(iid);
      support->Release();
      // Only S_OK means support: S_FALSE is a success code too, but says no. GetErrorInfo removes
      // the information from the thread, so it is not called until support is confirmed.
      if (supported == S_OK && GetErrorInfo(0, &info) != S_OK) {
        if (info) info->Release();
        info = nullptr;
      }
    }
  }
  throw ComError(hr, info);
}

std::string ComErrorMessage(Transmitter model, const ComError& error) {
  const std::string description = error.Description();
  // The description is an argument and not part of the format, so percent signs in it come out as
  // plain text.
  return zapline::Format(model == Transmitter::kRedRat2
                             ? "RedRat2 COM Exception, Error:%x, %s"
                             : "RedRat3 COM Exception, Error:%x, %s",
                         static_cast<unsigned>(error.Error()),
                         description.c_str());
}

void ReportComError(Transmitter model, const ComError& error) {
  AfxMessageBox(ComErrorMessage(model, error), MB_OK, 0);
}

std::string AnsiFromWide(const OLECHAR* text) {
  if (!text) return std::string();
  const int size =
      WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The length of -1 makes the size include the terminator: "Busy" gives 5, an empty text 1 and a
  // failure 0.
  if (size <= 1) return std::string();
  std::vector<char> buffer(static_cast<size_t>(size));
  const int written = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer.data(),
                                          size, nullptr, nullptr);
  if (written <= 1) return std::string();
  return std::string(buffer.data(), static_cast<size_t>(written) - 1);
}
