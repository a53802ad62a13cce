/*
 * Converts ANSI text to a BSTR through a temporary wide buffer and turns each failure into a
 * ComError without error information.
 */
#include "com/text_argument.h"

#include <new>
#include <vector>

#include "com/com_error.h"

TextArgument::TextArgument(const char* text) {
  if (!text) return;
  // Counts the terminating zero too: "ab" gives 3.
  const int length = lstrlenA(text) + 1;
  std::vector<WCHAR> wide;
  try {
    wide.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    throw ComError(E_OUTOFMEMORY, nullptr);
  }
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length) == 0) {
    const DWORD error = GetLastError();
    // The error code fills the low 16 bits: 8 becomes 0x80070008.
    throw ComError(
        error == 0 ? 0 : static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu)),
        nullptr);
  }
  bstr_ = SysAllocString(wide.data());
  if (!bstr_) throw ComError(E_OUTOFMEMORY, nullptr);
}
