#ifndef ZAPLINE_TESTING_COM_COMPONENT_TEST_COMPONENT_H_
#define ZAPLINE_TESTING_COM_COMPONENT_TEST_COMPONENT_H_

// A component built as a shared object of its own, for the tests of how
// the COM runtime finds and loads components: one class, one interface.

#include "libzaplinecom/com-posix.h"

// {5B0C3E7A-9D41-4F2B-A6C8-D3E1F0A2B4C6}
inline constexpr CLSID kTestComponentClass = {
    0x5B0C3E7A, 0x9D41, 0x4F2B,
    {0xA6, 0xC8, 0xD3, 0xE1, 0xF0, 0xA2, 0xB4, 0xC6}};

struct ITestComponent : public IUnknown {
  // {E2A7C4B1-3F68-4D0E-9B5A-71C2D8E3F4A9}
  static constexpr IID kIid = {
      0xE2A7C4B1, 0x3F68, 0x4D0E,
      {0x9B, 0x5A, 0x71, 0xC2, 0xD8, 0xE3, 0xF4, 0xA9}};

  // Leaves error information with `description` on the thread through the
  // runtime the component is linked to, and answers E_FAIL.
  virtual HRESULT STDMETHODCALLTYPE Fail(LPOLESTR description) = 0;
  // How often the object was put into its running state.
  virtual HRESULT STDMETHODCALLTYPE GetRunCount(LONG* count) = 0;
};

// Also exported: the references held on all the component's objects and
// class factories together, so that a test sees every one returned.
typedef LONG (*TestComponentReferencesFunction)();
#define TEST_COMPONENT_REFERENCES "TestComponentReferences"

#endif  // ZAPLINE_TESTING_COM_COMPONENT_TEST_COMPONENT_H_
