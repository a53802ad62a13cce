#include "testing/fake_components.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The interfaces below have external linkage, as COM interfaces do: in an
// unnamed namespace the compiler may assume no implementation of them
// exists and compile the calls away.
namespace fake_components_test {

// A port interface declared one slot off, the way a slip in the program's
// declarations would be: its "send" lands on slot 8, which no component
// serves. Argument-free, so that the fake's answer is a clean call on
// 32-bit stdcall too.
struct MisplacedPort : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Slot3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot6() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot7() = 0;
  virtual HRESULT STDMETHODCALLTYPE SendOneSlotEarly() = 0;  // 8
};

// The port as the components serve it.
struct Port : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Slot3() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot4() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot5() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot6() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPortNumber(LONG*) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE Slot8() = 0;
  virtual HRESULT STDMETHODCALLTYPE SendSignal(BSTR) = 0;  // 9
};

}  // namespace fake_components_test

namespace {

using fake_components_test::MisplacedPort;
using fake_components_test::Port;
using Lines = std::vector<std::string>;
using zapline::fake::Kind;
using zapline::fake::Scenario;

TEST(FakeComponents, ACallOnAnUnlistedSlotFailsTheTest) {
  Scenario scenario;
  auto* port =
      reinterpret_cast<MisplacedPort*>(scenario.New(Kind::kRedRat2Port));
  HRESULT hr = S_OK;
  EXPECT_NONFATAL_FAILURE(hr = port->SendOneSlotEarly(),
                          "unexpected slot 8 on port#0");
  EXPECT_EQ(hr, E_NOTIMPL);
  port->Release();
  EXPECT_EQ(scenario.Log(),
            (Lines{"unexpected slot 8 on port#0", "release port#0"}));
}

TEST(FakeComponents, AReferenceLeftAtTheEndFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        Scenario scenario;
        scenario.New(Kind::kRedRat3Device)->AddRef();
      },
      "device#0 still has 2 reference(s)");
}

TEST(FakeComponents, ABstrLeftAtTheEndFailsTheTest) {
  BSTR left = nullptr;
  EXPECT_NONFATAL_FAILURE(
      {
        Scenario scenario;
        SysFreeString(
            SysAllocString(reinterpret_cast<const OLECHAR*>(u"freed")));
        left = SysAllocString(reinterpret_cast<const OLECHAR*>(u"left"));
      },
      "1 BSTR(s) allocated during the scenario and not freed");
  SysFreeString(left);
}

TEST(FakeComponents, AReleaseTooManyFailsTheTest) {
  Scenario scenario;
  IUnknown* database = scenario.New(Kind::kSignalDatabase);
  database->Release();
  EXPECT_NONFATAL_FAILURE(database->Release(), "called after its release");
  EXPECT_EQ(scenario.References(database), 0);
}

// The log tells a null BSTR from an empty one and keeps the UTF-16 text.
TEST(FakeComponents, LogsTextArgumentsAsTheyArrived) {
  Scenario scenario;
  auto* port = reinterpret_cast<Port*>(scenario.New(Kind::kRedRat2Port, 4));
  const char16_t* const texts[] = {u"", u"K\u00E4n\u20AC", u"a\xD800z"};
  port->SendSignal(nullptr);
  for (const char16_t* text : texts) {
    BSTR b = SysAllocString(reinterpret_cast<const OLECHAR*>(text));
    port->SendSignal(b);
    SysFreeString(b);
  }
  LONG number = 0;
  port->GetPortNumber(&number);
  EXPECT_EQ(number, 4);
  port->Release();
  EXPECT_EQ(scenario.Log(),
            (Lines{"port#0.SendSignal(null)", "port#0.SendSignal(\"\")",
                   "port#0.SendSignal(\"K\xC3\xA4n\xE2\x82\xAC\")",
                   "port#0.SendSignal(\"a\\u{D800}z\")",
                   "port#0.GetPortNumber()", "release port#0"}));
}

TEST(FakeComponents, MessagesAndPausesLandInTheLog) {
  Scenario scenario;
  scenario.os.ShowMessage("Zapline", "first", MB_OK, 0);
  scenario.os.Sleep(100);
  scenario.Note("between");
  scenario.os.ShowMessage("Zapline", "second", MB_OK, 0);
  EXPECT_EQ(scenario.Log(), (Lines{"message: first", "sleep 100",
                                   "-- between --", "message: second"}));
}

}  // namespace
