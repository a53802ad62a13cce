/*
 * Checks how InterfaceHolder counts references, using fake ports whose reference changes a
 * Scenario writes to a log. The tests hand the one reference of a new port to a holder, through
 * Attach or through the slot from Put, and then compare counts or the whole log, so the order of
 * releases is checked as well as their number. Each test declares its Scenario before its holders:
 * locals end in reverse order, so the holders release their ports while the Scenario still exists.
 */
#include "com/interface_holder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "redrat2/redrat2_interfaces.h"
#include "testing/fake_components.h"

namespace {

using namespace zapline::fake;

// The port comes with one reference, which the caller must give to a holder. Ports are named in
// the log by order of creation, not by `number`: two ports made with 0 are port#0 and port#1.
IRedRat2Port* NewPort(Scenario& scenario, LONG number = 0) {
  return scenario.New<IRedRat2Port>(Kind::kRedRat2Port, number);
}

TEST(InterfaceHolder, UseOfANullHolderRaisesEPointerWithoutErrorInformation) {
  Scenario scenario;
  InterfaceHolder<IRedRat2Port> empty;
  try {
    empty.Use();
    FAIL() << "no error raised";
  } catch (const ComError& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
    EXPECT_EQ(error.ErrorInfo(), nullptr);
    EXPECT_EQ(error.Description(), "");
  }
  EXPECT_EQ(scenario.FullLog(), Lines{});
}

TEST(InterfaceHolder, AttachTakesTheReferenceOverAndTheEndReleasesIt) {
  Scenario scenario;
  IRedRat2Port* port = NewPort(scenario);
  {
    InterfaceHolder<IRedRat2Port> holder;
    holder.Attach(port);
    EXPECT_EQ(scenario.References(port), 1);
    EXPECT_EQ(holder.Use(), port);
    scenario.Note("scope ends");
  }
  // There is no AddRef line: the count stays at 1 until the holder's end takes it to 0, which the
  // log shows as "release port#0".
  EXPECT_EQ(scenario.FullLog(), (Lines{"-- scope ends --", "release port#0"}));
}

TEST(InterfaceHolder, AttachReleasesWhatWasHeldBefore) {
  Scenario scenario;
  IRedRat2Port* first = NewPort(scenario);
  IRedRat2Port* second = NewPort(scenario);
  InterfaceHolder<IRedRat2Port> holder;
  holder.Attach(first);
  holder.Attach(second);
  EXPECT_EQ(scenario.References(first), 0);
  EXPECT_EQ(scenario.References(second), 1);
  // Attaching null empties the holder, so both releases are in the log before the comparison and
  // the holder's end adds nothing.
  holder.Attach(nullptr);
  EXPECT_EQ(scenario.FullLog(), (Lines{"release port#0", "release port#1"}));
}

// Assign shares a pointer another holder owns: the new one gains its
// reference before the old one loses its own, so assigning a port that
// only the old one keeps alive cannot destroy it in between.
TEST(InterfaceHolder, AssignAddsToTheNewBeforeReleasingTheOld) {
  Scenario scenario;
  InterfaceHolder<IRedRat2Port> owner0, owner1, shared;
  owner0.Attach(NewPort(scenario));
  owner1.Attach(NewPort(scenario));

  shared.Assign(owner0.Get());
  EXPECT_EQ(scenario.References("port#0"), 2);
  shared.Assign(owner0.Get());  // the same pointer: nothing happens
  EXPECT_EQ(scenario.References("port#0"), 2);
  scenario.Note("again the same");
  // port#1 goes from 1 to 2 before port#0 goes from 2 to 1, and the log below must show them in
  // this order.
  shared.Assign(owner1.Get());
  EXPECT_EQ(scenario.References("port#0"), 1);
  EXPECT_EQ(scenario.References("port#1"), 2);
  owner0.Reset();
  // A null pointer gains no reference; only the release of port#1 remains, from 2 to 1.
  shared.Assign(nullptr);
  EXPECT_EQ(scenario.References("port#1"), 1);
  EXPECT_EQ(shared.Get(), nullptr);
  owner1.Reset();

  EXPECT_EQ(scenario.FullLog(), (Lines{
                                    "port#0.AddRef() = 2",
                                    "-- again the same --",
                                    "port#1.AddRef() = 2",
                                    "port#0.Release() = 1",
                                    "release port#0",
                                    "port#1.Release() = 1",
                                    "release port#1",
                                }));
}

TEST(InterfaceHolder, AssignIntoAnEmptyHolderOnlyAddsAReference) {
  Scenario scenario;
  InterfaceHolder<IRedRat2Port> owner, shared;
  owner.Attach(NewPort(scenario));
  shared.Assign(owner.Get());
  // The count falls from 2 to 1, so `shared` alone keeps the port alive.
  owner.Reset();
  EXPECT_EQ(scenario.References("port#0"), 1);
  EXPECT_EQ(shared.Use(), reinterpret_cast<IRedRat2Port*>(
                              scenario.Object("port#0")));
}

// The holders' end runs while the error leaves their scopes, before any
// handler sees it; outer holders end after inner ones.
TEST(InterfaceHolder, EndsWhenAComErrorLeavesItsScope) {
  Scenario scenario;
  try {
    InterfaceHolder<IRedRat2Port> outer;
    outer.Attach(NewPort(scenario));
    {
      InterfaceHolder<IRedRat2Port> inner;
      inner.Attach(NewPort(scenario));
      InterfaceHolder<IRedRat2Port> empty;
      // The error unwinds `empty`, `inner` and then `outer`, so port#1 goes before port#0.
      empty.Use();
    }
    ADD_FAILURE() << "no error raised";
  } catch (const ComError& error) {
    scenario.Note("caught");
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  EXPECT_EQ(scenario.FullLog(),
            (Lines{"release port#1", "release port#0", "-- caught --"}));
}

TEST(InterfaceHolder, PutReleasesWhatWasHeldAndGivesTheSlot) {
  Scenario scenario;
  InterfaceHolder<IRedRat2Port> holder;
  holder.Attach(NewPort(scenario));
  void** slot = holder.Put();
  EXPECT_EQ(scenario.Log(), Lines{"release port#0"});
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, nullptr);
  *slot = NewPort(scenario);
  // What is written into the slot belongs to the holder, which releases it at its end.
  EXPECT_EQ(holder.Get(), scenario.Object("port#1"));
}

}  // namespace
