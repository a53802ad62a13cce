#include <gtest/gtest.h>

#include "com/com_error.h"

namespace {

// Error information whose GetDescription answers as told: a component's
// own object, not the platform's.
class ScriptedErrorInfo : public IErrorInfo {
 public:
  ScriptedErrorInfo(HRESULT answer, const OLECHAR* text)
      : answer_(answer), text_(text) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE GetGUID(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override {
    handed_out = text_ ? SysAllocString(text_) : nullptr;
    *description = handed_out;
    return answer_;
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD*) override {
    return E_NOTIMPL;
  }

  ULONG references = 1;
  BSTR handed_out = nullptr;

 private:
  HRESULT answer_;
  const OLECHAR* text_;
};

const OLECHAR kText[] = {'B', 'u', 's', 'y', 0};

TEST(ComErrorDescription, IsEmptyWhenGetDescriptionFails) {
  const struct {
    HRESULT answer;
    const OLECHAR* text;
    const char* description;
  } cases[] = {
      {S_OK, kText, "Busy"},
      {S_FALSE, kText, "Busy"},
      {S_OK, nullptr, ""},
      // A failure has no description, even one left in the out-parameter.
      {E_FAIL, kText, ""},
  };
  for (const auto& c : cases) {
    ScriptedErrorInfo info(c.answer, c.text);
    {
      info.AddRef();
      const ComError error(E_FAIL, &info);
      EXPECT_EQ(error.Description(), c.description);
    }
    EXPECT_EQ(info.references, 1u);
    // What a failing call handed out is not ours to free.
    if (FAILED(c.answer)) SysFreeString(info.handed_out);
  }
}

}  // namespace
