#ifndef ZAPLINE_COM_TEXT_ARGUMENT_H_
#define ZAPLINE_COM_TEXT_ARGUMENT_H_

#include <string>

#include "platform/com.h"

// A text handed to a transmitter object: ANSI text converted to a BSTR of
// its own, freed when the argument ends (right after the call, or as an
// error leaves). A failed conversion raises the COM error.
class TextArgument {
 public:
  // A null text gives a null BSTR.
  explicit TextArgument(const char* text);
  explicit TextArgument(const std::string& text)
      : TextArgument(text.c_str()) {}
  ~TextArgument() { SysFreeString(bstr_); }
  TextArgument(const TextArgument&) = delete;
  TextArgument& operator=(const TextArgument&) = delete;

  BSTR Get() const noexcept { return bstr_; }

 private:
  BSTR bstr_ = nullptr;
};

#endif  // ZAPLINE_COM_TEXT_ARGUMENT_H_
