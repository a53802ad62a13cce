#include "ir/transmitters/paced_presses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "ir/transmitters/posix_io.h"
#include "ir/transmitters/run_stop.h"

namespace zapline::ir::transmitters {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Notes what it is asked to do; `on_quiet` runs in each KeepQuiet, where a
// test can stop the run in the middle of a wait.
class NotingTransmitter : public Transmitter {
 public:
  void Send(const IrSignal& signal) override {
    calls.push_back("send " + std::to_string(signal.durations.front()));
  }
  void KeepQuiet(uint32_t micros) override {
    calls.push_back("quiet " + std::to_string(micros));
    if (on_quiet) on_quiet();
  }
  const std::string& Name() const override { return name_; }

  std::vector<std::string> calls;
  std::function<void()> on_quiet;

 private:
  std::string name_ = "/dev/lirc9";
};

IrSignal Press(uint32_t first, uint32_t hold) {
  IrSignal signal;
  signal.carrier_hz = 38000;
  signal.durations = {first, 500, 600, 40000};
  signal.hold_micros = hold;
  return signal;
}

// The stop signals held as the program holds them, for this test's
// process only; a stop left pending is taken back at the end.
class HeldStops : public ::testing::Test {
 protected:
  HeldStops() {
    sigemptyset(&stops_);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops_, signal);
    sigprocmask(SIG_BLOCK, &stops_, &before_);
  }
  ~HeldStops() override {
    TakeBackStops();
    sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  void TakeBackStops() {
    const timespec now{0, 0};
    while (sigtimedwait(&stops_, nullptr, &now) > 0) {
    }
  }
  sigset_t stops_, before_;
};

TEST_F(HeldStops, WaitsTheHoldOnlyBeforeTheSameFrameAndAtTheEnd) {
  NotingTransmitter transmitter;
  {
    PacedPresses presses(transmitter);
    EXPECT_FALSE(presses.Toggle());
    presses.Press(Press(9000, 235000));
    EXPECT_TRUE(presses.Toggle());
    presses.Press(Press(9000, 235000));
    presses.Press(Press(2400, 225000));
    presses.Press(Press(9000, 235000));
  }
  EXPECT_THAT(transmitter.calls,
              ElementsAre("send 9000", "quiet 235000", "send 9000",
                          "send 2400", "send 9000", "quiet 235000"));
}

// A stop sends no further press, including one whose wait for the hold
// it came in, and the run still ends on the hold of its last press, as a
// run that was not stopped does (a capture's last silence is lengthened
// there).
TEST_F(HeldStops, AStopSendsNoFurtherPressAndTheEndStillWaitsTheHold) {
  const struct {
    const char* name;
    bool before;  // stopped before the second press, or in its wait
    IrSignal second;
    std::vector<std::string> calls;
  } cases[] = {
      {"before another frame", true, Press(2400, 225000),
       {"send 9000", "quiet 235000"}},
      {"in the wait before the same frame", false, Press(9000, 235000),
       {"send 9000", "quiet 235000", "quiet 235000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NotingTransmitter transmitter;
    {
      PacedPresses presses(transmitter);
      presses.Press(Press(9000, 235000));
      if (c.before)
        raise(SIGTERM);
      else
        transmitter.on_quiet = [] { raise(SIGTERM); };
      try {
        presses.Press(c.second);
        ADD_FAILURE() << "the press after the stop was sent";
      } catch (const RunStopped& stopped) {
        EXPECT_EQ(stopped.Signal(), SIGTERM);
        EXPECT_THAT(stopped.what(),
                    HasSubstr("stopped by SIGTERM after 1 press through "
                              "/dev/lirc9"));
      }
      transmitter.on_quiet = nullptr;
    }
    EXPECT_EQ(transmitter.calls, c.calls);
    TakeBackStops();
  }
}

TEST_F(HeldStops, AStopBeforeTheFirstPressSendsNothing) {
  NotingTransmitter transmitter;
  raise(SIGINT);
  {
    PacedPresses presses(transmitter);
    try {
      presses.Press(Press(9000, 235000));
      ADD_FAILURE() << "the press after the stop was sent";
    } catch (const RunStopped& stopped) {
      EXPECT_THAT(stopped.what(),
                  HasSubstr("stopped by SIGINT before its first press: "
                            "nothing was sent"));
    }
  }
  EXPECT_TRUE(transmitter.calls.empty());
}

// A wait that a stop cuts short ends at once; without one it lasts.
TEST_F(HeldStops, ASleepEndsWhenAStopComes) {
  const int64_t start = MonotonicNs();
  EXPECT_TRUE(SleepUntilNsUnlessStopped(start + 20000000));
  EXPECT_GE(MonotonicNs() - start, 20000000);
  raise(SIGHUP);
  EXPECT_EQ(PendingStop(), SIGHUP);
  // Ten seconds, which the test's time limit would not wait.
  EXPECT_FALSE(SleepUntilNsUnlessStopped(MonotonicNs() + 10000000000LL));
  EXPECT_EQ(PendingStop(), SIGHUP) << "the stop stays pending for the rest";
}

}  // namespace
}  // namespace zapline::ir::transmitters
