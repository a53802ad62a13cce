// What one press costs on air when the same button is pressed again: whole
// runs of the real program sending one button eight times in a row
// through the emulated LIRC device (testing/lirc_emulator), for each kind
// of definition. "press_to_press_ms" is the mean time from the start of
// one press's light to the next's: its frame and the silence after it
// (the receiver's hold where no toggle tells the presses apart), which is
// what a list such as 1,1 waits through for each press.
//
//   build/linux/bench/zapline_press_bench [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"

namespace {

namespace ir = zapline::ir;
using zapline::testing::EmulatedDevice;
using zapline::testing::WriteRecord;

constexpr int kPresses = 8;

void PressToPress(benchmark::State& state, const std::string& definition) {
  ir::TempFolder folder;
  EmulatedDevice device;
  const std::string program = ir::LayOutProgram(
      folder.Path(), "[General]\nRedRat3Name=\nPort=" +
                         device.Path().substr(sizeof "/dev/lirc" - 1) +
                         "\n[Buttons]\nA=" + definition + "\n");
  std::string list = "A";
  for (int i = 1; i < kPresses; ++i) list += ",A";
  double total_ns = 0;
  int gaps = 0;
  for (auto _ : state) {
    device.ClearLog();
    std::string output;
    if (device.Run({program, list}, &output) != 0) {
      state.SkipWithError(output.c_str());
      break;
    }
    const std::vector<WriteRecord> writes = device.Writes();
    if (writes.size() != kPresses) {
      state.SkipWithError("not one write a press");
      break;
    }
    const double ns =
        static_cast<double>(writes.back().start_ns - writes.front().start_ns);
    total_ns += ns;
    gaps += kPresses - 1;
    state.SetIterationTime(ns / 1e9);
  }
  if (gaps > 0) state.counters["press_to_press_ms"] = total_ns / gaps / 1e6;
}

// The emulated device is /dev/lirc9: port 9 of the RedRat2 family.
#define ZAPLINE_PRESS_CASE(name, definition)                           \
  void name(benchmark::State& state) { PressToPress(state, definition); } \
  BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)

ZAPLINE_PRESS_CASE(Nec, "nec:0x0401");
ZAPLINE_PRESS_CASE(Sony12, "sony12:0x10001");
ZAPLINE_PRESS_CASE(Jvc, "jvc:0x1234");
ZAPLINE_PRESS_CASE(Rc6_6a_32, "rc6_6a_32:0x12345678");
ZAPLINE_PRESS_CASE(Rc5, "rc5:0x1e01");
ZAPLINE_PRESS_CASE(Rc6_0, "rc6_0:0x1234");
ZAPLINE_PRESS_CASE(Rc6Mce, "rc6_mce:0x800f0410");
ZAPLINE_PRESS_CASE(RawTiming, "+9000 -4500 +560 -560 +560 -40000");
ZAPLINE_PRESS_CASE(Pronto, "0000 006D 0002 0000 0156 00AB 0015 05E8");

}  // namespace

BENCHMARK_MAIN();
