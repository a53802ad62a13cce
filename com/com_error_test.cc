/*
 * Tests how a failed call on a transmitter object is raised as a ComError, what that error
 * carries, and how it ends as one message box. The tests that call objects fill a Config with
 * scripted answers, build a Scenario from it, let an InterfaceHolder take over a new object and go
 * through the checked-call templates. They then compare the call log and the reference counts, so
 * that a needless call shows as well as a reference kept too long. Error information passes
 * through COM's one slot per thread, so whether it was taken or left there is part of what is
 * checked.
 */
#include "com/com_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "com/checked_call.h"
#include "com/interface_holder.h"
#include "com/text_argument.h"
#include "platform/winapp.h"
#include "redrat2/redrat2_interfaces.h"
#include "testing/fake_components.h"

namespace {

using namespace zapline::fake;

// The top bit is set, so FAILED holds; the cast is there because the unsigned literal does not fit
// a signed 32-bit HRESULT.
const HRESULT kPortBusy = static_cast<HRESULT>(0x80040201u);

// Error information as a component leaves it; a null text sets none.
IErrorInfo* MakeErrorInfo(const char* utf8_description) {
  ICreateErrorInfo* create = nullptr;
  // EXPECT and a test for null, not ASSERT, which can only be used in a function returning void.
  EXPECT_EQ(CreateErrorInfo(&create), S_OK);
  if (!create) return nullptr;
  std::u16string text;
  if (utf8_description) {
    text = Utf16FromUtf8(utf8_description);
    // An empty text is still set, as a description of length zero; only a null one leaves the
    // description unset. &text[0] gives the non-const pointer SetDescription wants and is valid
    // for an empty string too.
    create->SetDescription(reinterpret_cast<LPOLESTR>(&text[0]));
  }
  IErrorInfo* info = nullptr;
  // QueryInterface adds a second reference and the Release below drops the first, so the caller
  // receives the only one.
  create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
  create->Release();
  return info;
}

// The number of references an error-information object has.
ULONG References(IErrorInfo* info) {
  info->AddRef();
  // Release returns the count after it, which is the count before AddRef: 1 goes to 2 and back to
  // 1.
  return info->Release();
}

// Whether error information is still waiting on the thread (it is taken
// away by looking).
bool ErrorInfoLeftOnThread() {
  IErrorInfo* info = nullptr;
  const HRESULT hr = GetErrorInfo(0, &info);
  if (info) info->Release();
  // An empty slot answers S_FALSE, which SUCCEEDED would accept, hence the comparison with S_OK.
  return hr == S_OK;
}

// A port call failing with a description left on the thread, under every
// way the port may answer for its error information. The interface
// identifier asked about is the port's, the one the call went through.
TEST(RaiseComError, TakesTheDescriptionOnlyWhenTheObjectSupportsIt) {
  // The cases stop the questions at different steps: no ISupportErrorInfo ends them after
  // QueryInterface, and an answer other than S_OK ends them before GetErrorInfo. S_FALSE has its
  // own case because it is a success code that still means no.
  const struct {
    const char* name;
    std::function<void(Behaviour&)> behave;
    std::optional<std::string> left;  // description left by the component
    std::string description;          // what the COM error says
    Lines asked;                      // what the port was asked
    bool still_on_thread;             // GetErrorInfo was not called
  } cases[] = {
      {"supported", [](Behaviour&) {}, std::string("Port is busy"),
       "Port is busy",
       {"port#0.QueryInterface(ISupportErrorInfo)",
        "port#0.InterfaceSupportsErrorInfo(IRedRat2Port)"},
       false},
      {"supported, but nothing left on the thread", [](Behaviour&) {},
       std::nullopt, "",
       {"port#0.QueryInterface(ISupportErrorInfo)",
        "port#0.InterfaceSupportsErrorInfo(IRedRat2Port)"},
       false},
      {"InterfaceSupportsErrorInfo answers S_FALSE",
       [](Behaviour& b) { b.supports = S_FALSE; },
       std::string("Port is busy"), "",
       {"port#0.QueryInterface(ISupportErrorInfo)",
        "port#0.InterfaceSupportsErrorInfo(IRedRat2Port)"},
       true},
      {"InterfaceSupportsErrorInfo fails",
       [](Behaviour& b) { b.supports = E_NOTIMPL; },
       std::string("Port is busy"), "",
       {"port#0.QueryInterface(ISupportErrorInfo)",
        "port#0.InterfaceSupportsErrorInfo(IRedRat2Port)"},
       true},
      {"no ISupportErrorInfo",
       [](Behaviour& b) { b.error_support = false; },
       std::string("Port is busy"), "",
       {"port#0.QueryInterface(ISupportErrorInfo)"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config config;
    c.behave(config.redrat2_port);
    // The 1 picks the first SendSignal of the scenario as the one to fail.
    config.outcomes = {Fails(Op::kRedRat2SendSignal, 1, kPortBusy, c.left)};
    Scenario scenario(config);
    InterfaceHolder<IRedRat2Port> port;
    port.Attach(scenario.New<IRedRat2Port>(Kind::kRedRat2Port));
    try {
      TextArgument text("1:2:3");
      CheckedCall(port, &IRedRat2Port::SendSignal, text.Get());
      ADD_FAILURE() << "no error raised";
    } catch (const ComError& error) {
      EXPECT_EQ(error.Error(), kPortBusy);
      EXPECT_EQ(error.Description(), c.description);
      if (error.ErrorInfo()) {
        // One reference means the ComError is the sole owner: neither the component nor the
        // thread's slot still holds the object.
        EXPECT_EQ(References(error.ErrorInfo()), 1u);
      }
      EXPECT_EQ(ErrorInfoLeftOnThread(), c.still_on_thread);
    }
    Lines expected = {"port#0.SendSignal(\"1:2:3\")"};
    expected.insert(expected.end(), c.asked.begin(), c.asked.end());
    EXPECT_EQ(WithoutCounts(scenario.FullLog()), expected);
    // A count of 2 would mean that the ISupportErrorInfo pointer got from QueryInterface was not
    // released.
    EXPECT_EQ(scenario.References("port#0"), 1);  // the holder's, only
  }
}

TEST(RaiseComError, WithoutAnObjectAsksNothingAndTakesNoErrorInformation) {
  Scenario scenario;
  IErrorInfo* waiting = MakeErrorInfo("left behind");
  SetErrorInfo(0, waiting);
  // SetErrorInfo keeps a reference of its own, so the object lives on in the slot after this one
  // is dropped.
  waiting->Release();
  try {
    RaiseComError(E_FAIL, nullptr, IRedRat2Port::kIid);
  } catch (const ComError& error) {
    EXPECT_EQ(error.Error(), E_FAIL);
    EXPECT_EQ(error.ErrorInfo(), nullptr);
  }
  // Finding the object proves GetErrorInfo was not called while raising; looking also empties the
  // slot for later tests.
  EXPECT_TRUE(ErrorInfoLeftOnThread());
}

// The description reaches the program in the ANSI code page; characters
// the code page has come out as themselves.
TEST(ComError, DescriptionIsConvertedToTheAnsiCodePage) {
  const char* const descriptions[] = {"Ger\xC3\xA4t nicht bereit",
                                      "\xE2\x82\xAC 5", "\xE6\x97\xA5\xE6\x9C\xAC"};
  for (const char* utf8 : descriptions) {
    bool exact = false;
    const std::string ansi = AnsiFromUtf8(utf8, &exact);
    if (!exact) continue;  // this code page has no such characters
    SCOPED_TRACE(utf8);
    // The temporary ComError takes over the reference from MakeErrorInfo and releases it, so
    // nothing is freed here by hand.
    EXPECT_EQ(ComError(E_FAIL, MakeErrorInfo(utf8)).Description(), ansi);
  }
}

TEST(ComError, DescriptionIsEmptyWithoutInformationOrText) {
  EXPECT_EQ(ComError(E_FAIL, nullptr).Description(), "");
  // Information without a description and, below, one of length zero both read as empty, as no
  // information does.
  EXPECT_EQ(ComError(E_FAIL, MakeErrorInfo(nullptr)).Description(), "");
  EXPECT_EQ(ComError(E_FAIL, MakeErrorInfo("")).Description(), "");
}

TEST(ComError, OwnsItsErrorInformation) {
  IErrorInfo* info = MakeErrorInfo("x");
  info->AddRef();  // the test's own
  {
    ComError error(E_FAIL, info);
    // Still 2, the test's and the error's: the constructor takes the passed reference over without
    // adding one. Only the copy below adds, making 3.
    EXPECT_EQ(References(info), 2u);
    {
      ComError copy = error;
      EXPECT_EQ(References(info), 3u);
    }
    EXPECT_EQ(References(info), 2u);
  }
  // Zero shows that the error's destructor gave back exactly its one reference.
  EXPECT_EQ(info->Release(), 0u);
}

TEST(ReportComError, ShowsOneBoxWithTheModelTheHresultAndTheDescription) {
  const struct {
    Transmitter model;
    HRESULT hr;
    const char* description;  // null: no error information
    // The number is lower-case hexadecimal without leading zeros, so 0x0000ABCD gives "abcd", and
    // the comma and space stay when no description follows. The case full of percent signs would
    // come out changed if the description were used as a format string.
    const char* text;
  } cases[] = {
      {Transmitter::kRedRat2, E_OUTOFMEMORY, nullptr,
       "RedRat2 COM Exception, Error:8007000e, "},
      {Transmitter::kRedRat3, E_POINTER, nullptr,
       "RedRat3 COM Exception, Error:80004003, "},
      {Transmitter::kRedRat2, kPortBusy, "Port is busy",
       "RedRat2 COM Exception, Error:80040201, Port is busy"},
      {Transmitter::kRedRat3, E_FAIL, "100% %s %n %x done",
       "RedRat3 COM Exception, Error:80004005, 100% %s %n %x done"},
      // Not padded: a conversion that failed without a last error.
      {Transmitter::kRedRat2, 0, nullptr, "RedRat2 COM Exception, Error:0, "},
      {Transmitter::kRedRat3, 0x0000ABCD, "", "RedRat3 COM Exception, Error:abcd, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new FakeOs for each case, so the count of one message below covers this case alone.
    zapline::FakeOs os;
    CWinApp app("Zapline");
    ReportComError(c.model, ComError(c.hr, c.description
                                               ? MakeErrorInfo(c.description)
                                               : nullptr));
    // ASSERT, because the lines below index the first message.
    ASSERT_EQ(os.messages.size(), 1u);
    EXPECT_EQ(os.messages[0].text, c.text);
    EXPECT_EQ(os.messages[0].title, "Zapline");
    EXPECT_EQ(os.messages[0].type, MB_OK | MB_ICONEXCLAMATION);
  }
}

// The checked-call forms: what counts as success, when out-parameters are
// taken, and the null holder.
TEST(CheckedCall, NonNegativeAnswersAreSuccess) {
  Config config;
  // S_FALSE is 1 and 0x00040000 has its top bit clear, so neither is negative; a comparison with
  // S_OK would raise on both. The third call has no scripted outcome.
  config.outcomes = {Fails(Op::kRedRat2SendSignal, 1, S_FALSE),
                     Fails(Op::kRedRat2SendSignal, 2, 0x00040000)};
  Scenario scenario(config);
  InterfaceHolder<IRedRat2Port> port;
  port.Attach(scenario.New<IRedRat2Port>(Kind::kRedRat2Port));
  TextArgument text("a");
  CheckedCall(port, &IRedRat2Port::SendSignal, text.Get());
  CheckedCall(port, &IRedRat2Port::SendSignal, text.Get());
  CheckedCall(port, &IRedRat2Port::SendSignal, text.Get());
  EXPECT_EQ(scenario.Log(), Lines(3, "port#0.SendSignal(\"a\")"));
}

TEST(CheckedCall, ANullHolderRaisesEPointerBeforeAnyCall) {
  Scenario scenario;
  InterfaceHolder<IRedRat2Port> port;
  try {
    TextArgument text("a");
    CheckedCall(port, &IRedRat2Port::SendSignal, text.Get());
    ADD_FAILURE() << "no error raised";
  } catch (const ComError& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
    // With no object there is nothing to ask for error information, so the error carries only its
    // code.
    EXPECT_EQ(error.ErrorInfo(), nullptr);
  }
  EXPECT_EQ(scenario.FullLog(), Lines{});
}

TEST(CheckedCallInto, TakesTheHandedOutReferenceOverAndAcceptsNull) {
  Config config;
  config.ports = {7, 8};
  // The second GetItem succeeds but hands out null.
  config.outcomes = {NullResult(Op::kGetItem, 2)};
  Scenario scenario(config);
  InterfaceHolder<IRedRat2Connections> connections;
  connections.Attach(
      scenario.New<IRedRat2Connections>(Kind::kRedRat2Connections));
  InterfaceHolder<IRedRat2Port> port;
  CheckedCallInto(port, connections, &IRedRat2Connections::GetItem, 0);
  EXPECT_EQ(port.Get(), scenario.Object("port#0"));
  // GetItem's reference went straight to the holder; an extra AddRef would make this 2.
  EXPECT_EQ(scenario.References("port#0"), 1);
  EXPECT_EQ(CheckedCallForLong(port, &IRedRat2Port::GetPortNumber), 7);
  // The holder still has port#0 here. Taking over the null releases it, and the log below shows
  // that release after the call, not before.
  CheckedCallInto(port, connections, &IRedRat2Connections::GetItem, 1);
  EXPECT_EQ(port.Get(), nullptr);
  EXPECT_EQ(scenario.Log(),
            (Lines{"rr2connections#0.GetItem(0)", "port#0.GetPortNumber()",
                   "rr2connections#0.GetItem(1)", "release port#0"}));
}

TEST(CheckedCallInto, AFailedCallLeavesTheResultAsItWas) {
  Config config;
  config.ports = {7};
  config.outcomes = {Fails(Op::kGetItem, 2, E_FAIL)};
  Scenario scenario(config);
  InterfaceHolder<IRedRat2Connections> connections;
  connections.Attach(
      scenario.New<IRedRat2Connections>(Kind::kRedRat2Connections));
  InterfaceHolder<IRedRat2Port> port;
  CheckedCallInto(port, connections, &IRedRat2Connections::GetItem, 0);
  // The same index again, but this second GetItem is scripted to fail. CheckedCall raises before
  // Attach is reached, so the holder keeps the port from the first call.
  EXPECT_THROW(
      CheckedCallInto(port, connections, &IRedRat2Connections::GetItem, 0),
      ComError);
  EXPECT_EQ(port.Get(), scenario.Object("port#0"));
}

TEST(CheckedCallForLong, ReturnsTheSigned32BitResult) {
  Config config;
  // Negative on purpose: only the HRESULT decides failure, so a negative value in the
  // out-parameter is returned as it is.
  config.count = -5;
  Scenario scenario(config);
  InterfaceHolder<IRedRat2Connections> connections;
  connections.Attach(
      scenario.New<IRedRat2Connections>(Kind::kRedRat2Connections));
  EXPECT_EQ(CheckedCallForLong(connections, &IRedRat2Connections::GetCount),
            -5);
}

}  // namespace
