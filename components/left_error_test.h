#ifndef ZAPLINE_COMPONENTS_LEFT_ERROR_TEST_H_
#define ZAPLINE_COMPONENTS_LEFT_ERROR_TEST_H_

// For the components' tests: what a failing call left on the thread.

#include <string>

#include "components/com_object.h"

namespace zapline::component {

// The description of the error information on the thread, taken from it.
inline std::string LeftErrorDescription() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return "(none left)";
  BSTR text = nullptr;
  info->GetDescription(&text);
  std::string description = Utf8(text);
  SysFreeString(text);
  info->Release();
  return description;
}

}  // namespace zapline::component

#endif  // ZAPLINE_COMPONENTS_LEFT_ERROR_TEST_H_
