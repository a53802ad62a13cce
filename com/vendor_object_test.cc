/*
 * Runs CreateVendorObject against fake transmitter components whose behaviour a Config sets. The
 * Scenario is built from that Config, the creation runs through CoCreateInstance, OleRun and
 * QueryInterface, and the log then shows which calls reached the object and when it was released.
 * Covered are the result and the calls for each outcome of a step, the emptying of a holder that
 * was already in use, and the match between class identifiers and interfaces.
 */
#include "com/vendor_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "redrat2/redrat2_interfaces.h"
#include "redrat3/redrat3_interfaces.h"
#include "testing/fake_components.h"

namespace {

using namespace zapline::fake;

// Each step of the creation failing in turn, through the platform's own
// CoCreateInstance and OleRun: what is returned, what was asked of the
// object, and that nothing stays referenced.
TEST(CreateVendorObject, EachStepAndWhatItsFailureLeavesOut) {
  // Each case changes a behaviour in which all steps succeed. The line "-- created --" marks the
  // return of CreateVendorObject: a release after it comes from the holder's end, a release before
  // it from the creation itself, which drops its object when OleRun or the interface query fails.
  const struct {
    const char* name;
    std::function<void(Behaviour&)> behave;
    // The result of the last step reached. When Run answers S_FALSE this is still S_OK, because
    // the interface query that follows answers S_OK.
    HRESULT expected;
    Lines calls;  // the full log without reference-count lines
  } cases[] = {
      {"every step succeeds", [](Behaviour&) {}, S_OK,
       {"create rr2connections",
        "rr2connections#0.QueryInterface(IRunnableObject)",
        "rr2connections#0.Run()",
        "rr2connections#0.QueryInterface(IRedRat2Connections)",
        "-- created --", "release rr2connections#0"}},
      {"class not registered", [](Behaviour& b) { b.registered = false; },
       REGDB_E_CLASSNOTREG, {"-- created --"}},
      {"the factory refuses",
       [](Behaviour& b) { b.create = E_OUTOFMEMORY; }, E_OUTOFMEMORY,
       {"create rr2connections", "-- created --"}},
      {"OleRun fails",
       [](Behaviour& b) { b.run = static_cast<HRESULT>(0x80040005u); },
       static_cast<HRESULT>(0x80040005u),
       {"create rr2connections",
        "rr2connections#0.QueryInterface(IRunnableObject)",
        "rr2connections#0.Run()", "release rr2connections#0",
        "-- created --"}},
      {"Run answers S_FALSE, which is success",
       [](Behaviour& b) { b.run = S_FALSE; }, S_OK,
       {"create rr2connections",
        "rr2connections#0.QueryInterface(IRunnableObject)",
        "rr2connections#0.Run()",
        "rr2connections#0.QueryInterface(IRedRat2Connections)",
        "-- created --", "release rr2connections#0"}},
      {"not runnable: OleRun leaves it as it is",
       [](Behaviour& b) { b.runnable = false; }, S_OK,
       {"create rr2connections",
        "rr2connections#0.QueryInterface(IRunnableObject)",
        "rr2connections#0.QueryInterface(IRedRat2Connections)",
        "-- created --", "release rr2connections#0"}},
      {"the interface is refused",
       [](Behaviour& b) { b.query = E_NOINTERFACE; }, E_NOINTERFACE,
       {"create rr2connections",
        "rr2connections#0.QueryInterface(IRunnableObject)",
        "rr2connections#0.Run()",
        "rr2connections#0.QueryInterface(IRedRat2Connections)",
        "release rr2connections#0", "-- created --"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config config;
    // Must come before the next line, which builds the scenario from this config.
    c.behave(config.redrat2_connections);
    Scenario scenario(config);
    {
      // The holder lives in a scope of its own so that its release is in the log when the log is
      // compared.
      InterfaceHolder<IRedRat2Connections> connections;
      EXPECT_EQ(CreateVendorObject(kRedRat2ConnectionsClass, connections),
                c.expected);
      EXPECT_EQ(connections.Get() != nullptr, SUCCEEDED(c.expected));
      if (connections) {
        EXPECT_EQ(connections.Get(), scenario.Object("rr2connections#0"));
        // The one reference left is the one QueryInterface added for the holder;
        // CreateVendorObject has released the one it got from CoCreateInstance.
        EXPECT_EQ(scenario.References("rr2connections#0"), 1);
      }
      scenario.Note("created");
    }
    // Reference-count lines are dropped, so the comparison does not depend on how many references
    // the platform's functions take and give back on the way.
    EXPECT_EQ(WithoutCounts(scenario.FullLog()), c.calls);
  }
}

// The holder is emptied first, whatever the creation then does.
TEST(CreateVendorObject, EmptiesTheHolderBeforeCreating) {
  Config config;
  config.redrat2_port_object.registered = false;
  Scenario scenario(config);
  InterfaceHolder<IRedRat2PortFactory> holder;
  // The scenario makes this object directly, so it exists although its class is not registered for
  // CoCreateInstance.
  holder.Attach(scenario.New<IRedRat2PortFactory>(Kind::kRedRat2PortObject));
  EXPECT_EQ(CreateVendorObject(kRedRat2PortClass, holder),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(holder.Get(), nullptr);
  // No "create" line appears: the holder's Put released the old object while the arguments were
  // prepared, and the creation then failed before there was a new one.
  EXPECT_EQ(scenario.Log(), Lines{"release rr2portobject#0"});
}

// Every class the back ends create, at its class identifier, for its
// interface.
TEST(CreateVendorObject, FindsEveryTransmitterClass) {
  Scenario scenario;
  InterfaceHolder<IRedRat2Connections> rr2_connections;
  InterfaceHolder<IRedRat2PortFactory> port_object;
  InterfaceHolder<IRedRat3Connections> rr3_connections;
  InterfaceHolder<ISignalDatabase> database;
  // The holder's type chooses the interface through I::kIid, so a class identifier paired with the
  // wrong holder would fail here with E_NOINTERFACE.
  EXPECT_EQ(CreateVendorObject(kRedRat2ConnectionsClass, rr2_connections),
            S_OK);
  EXPECT_EQ(CreateVendorObject(kRedRat2PortClass, port_object), S_OK);
  EXPECT_EQ(CreateVendorObject(kRedRat3ConnectionsClass, rr3_connections),
            S_OK);
  EXPECT_EQ(CreateVendorObject(kRedRat3SignalDatabaseClass, database), S_OK);
  EXPECT_EQ(rr2_connections.Get(), scenario.Object("rr2connections#0"));
  EXPECT_EQ(port_object.Get(), scenario.Object("rr2portobject#0"));
  EXPECT_EQ(rr3_connections.Get(), scenario.Object("rr3connections#0"));
  EXPECT_EQ(database.Get(), scenario.Object("database#0"));
  // Compared while the holders still own their objects, so the log has creations and no releases.
  EXPECT_EQ(scenario.Log(),
            (Lines{"create rr2connections", "create rr2portobject",
                   "create rr3connections", "create database"}));
}

}  // namespace
