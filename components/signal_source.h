#ifndef ZAPLINE_COMPONENTS_SIGNAL_SOURCE_H_
#define ZAPLINE_COMPONENTS_SIGNAL_SOURCE_H_

// How a RedRat3 device of ours reads the signal database it was given:
// the database object of our components answers this interface beside
// ISignalDatabase. A third party's database that answers it works with
// our devices; one that does not is refused by SetSignalDatabase.

#include "platform/com.h"

struct ISignalSource : public IUnknown {
  // {1981432D-4AEF-4C9E-8BC8-92C6BF8D7D24}
  static constexpr IID kIid = {
      0x1981432D, 0x4AEF, 0x4C9E,
      {0x8B, 0xC8, 0x92, 0xC6, 0xBF, 0x8D, 0x7D, 0x24}};

  // 3: the definition text of `signal` of `device` (a new BSTR, the
  // caller's). On failure, error information says what is missing where.
  virtual HRESULT STDMETHODCALLTYPE FindDefinition(BSTR device, BSTR signal,
                                                   BSTR* definition) = 0;
};

#endif  // ZAPLINE_COMPONENTS_SIGNAL_SOURCE_H_
