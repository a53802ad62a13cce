// What one press costs on air when the same button is pressed again: whole
// runs of the real program sending one button eight times in a row
// through the emulated LIRC device (testing/lirc_emulator), for each kind
// of definition. "press_to_press_ms" is the mean time from the start of
// one press's light to the next's: its frame and the silence after it
// (the receiver's hold where no toggle tells the presses apart), which is
// what a list such as 1,1 waits through for each press; beside it ir-ctl's,
// sending the same frame as often in one run ("ir_ctl_ms"). Also a run of
// one press, its end included, beside ir-ctl's.
//
//   build/linux/bench/zapline_press_bench [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"

namespace {

namespace ir = zapline::ir;
using zapline::peers::EmulatedDevice;
using zapline::peers::WriteRecord;

constexpr int kPresses = 8;

// The mean time from the start of one write to the next's, of the writes
// of `argv` run on `device`; negative (and the benchmark stopped) when the
// run failed or did not write once a press.
double MeanPressToPressNs(benchmark::State& state, const EmulatedDevice& device,
                          const std::vector<std::string>& argv) {
  device.ClearLog();
  std::string output;
  if (device.Run(argv, &output) != 0) {
    state.SkipWithError((argv[0] + ": " + output).c_str());
    return -1;
  }
  const std::vector<WriteRecord> writes = device.Writes();
  if (writes.size() != kPresses) {
    state.SkipWithError((argv[0] + ": not one write a press").c_str());
    return -1;
  }
  return static_cast<double>(writes.back().start_ns - writes.front().start_ns) /
         (kPresses - 1);
}

// `definition` pressed kPresses times by the program, beside ir-ctl sending
// the same frame as often in one run on the same device, alternately:
// `-S definition` for a scancode, else the frame as a file of pulses and
// spaces (`frame`, its last silence left out, as ir-ctl ends on a pulse).
void PressToPress(benchmark::State& state, const std::string& definition,
                  const std::string& frame = "") {
  ir::TempFolder folder;
  EmulatedDevice device;
  const std::string program = ir::LayOutProgram(
      folder.Path(), "[General]\nRedRat3Name=\nPort=" +
                         device.Path().substr(sizeof "/dev/lirc" - 1) +
                         "\n[Buttons]\nA=" + definition + "\n");
  std::string list = "A";
  for (int i = 1; i < kPresses; ++i) list += ",A";
  std::vector<std::string> ir_ctl = {"ir-ctl", "-d", device.Path()};
  const std::string frame_file = folder / "frame.txt";
  if (!frame.empty()) ir::WriteFile(frame_file, frame);
  for (int i = 0; i < kPresses; ++i) {
    ir_ctl.push_back(frame.empty() ? "-S" : "-s");
    ir_ctl.push_back(frame.empty() ? definition : frame_file);
  }
  double ours_ns = 0, theirs_ns = 0;
  int runs = 0;
  for (auto _ : state) {
    const double ours = MeanPressToPressNs(state, device, {program, list});
    if (ours < 0) break;
    const double theirs = MeanPressToPressNs(state, device, ir_ctl);
    if (theirs < 0) break;
    ours_ns += ours;
    theirs_ns += theirs;
    ++runs;
    state.SetIterationTime(ours * (kPresses - 1) / 1e9);
  }
  if (runs == 0) return;
  state.counters["press_to_press_ms"] = ours_ns / runs / 1e6;
  state.counters["ir_ctl_ms"] = theirs_ns / runs / 1e6;
  state.counters["ratio"] = ours_ns / theirs_ns;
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
// Learned codes: the full frame of nec:0x0401 (address 0x04, command
// 0x01, each followed by its inverse, least significant bit first) as
// ir-ctl -r records it and as Pronto hex, each with its 40 ms silence.
std::string NecFrame(bool pronto) {
  const uint32_t bits = 0x04 | 0xfb << 8 | 0x01 << 16 | 0xfeu << 24;
  std::string text = pronto ? "0000 006D 0022 0000 0156 00AB" : "+9000 -4500";
  for (int i = 0; i < 32; ++i) {
    const bool one = bits >> i & 1;
    text += pronto ? (one ? " 0015 0040" : " 0015 0015")
                   : (one ? " +560 -1690" : " +560 -560");
  }
  return text + (pronto ? " 0015 05E8" : " +560 -40000");
}
// ir-ctl is given the raw frame in its own format ("pulse 9000", "space
// 4500"), without the silence, in both cases.
std::string NecFrameForIrCtl() {
  std::istringstream values(NecFrame(false));
  std::string value, text;
  while (values >> value)
    if (value[0] == '+' || values.peek() != EOF)
      text += (value[0] == '+' ? "pulse " : "space ") + value.substr(1) + "\n";
  return text;
}
void RawTimingNecFrame(benchmark::State& state) {
  PressToPress(state, NecFrame(false), NecFrameForIrCtl());
}
BENCHMARK(RawTimingNecFrame)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
void ProntoNecFrame(benchmark::State& state) {
  PressToPress(state, NecFrame(true), NecFrameForIrCtl());
}
BENCHMARK(ProntoNecFrame)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A run of one press, its end included (the silence the run waits out
// before it ends), beside ir-ctl sending the same scancode on the same
// device, alternately: whole runs, from start to exit.
void OnePressRunBesideIrCtl(benchmark::State& state) {
  ir::TempFolder folder;
  EmulatedDevice device;
  const std::string program = ir::LayOutProgram(
      folder.Path(), "[General]\nRedRat3Name=\nPort=" +
                         device.Path().substr(sizeof "/dev/lirc" - 1) +
                         "\n[Buttons]\nA=nec:0x0401\n");
  const std::vector<std::string> ours = {program, "A"};
  const std::vector<std::string> theirs = {"ir-ctl", "-d", device.Path(),
                                           "-S", "nec:0x0401"};
  double ours_ns = 0, theirs_ns = 0;
  const auto timed = [&](const std::vector<std::string>& argv, double* ns) {
    const auto start = std::chrono::steady_clock::now();
    std::string output;
    const int status = device.Run(argv, &output);
    const double took = static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - start).count());
    *ns += took;
    if (status != 0) state.SkipWithError(output.c_str());
    return status == 0 ? took : -1;
  };
  for (auto _ : state) {
    const double took = timed(ours, &ours_ns);
    if (took < 0 || timed(theirs, &theirs_ns) < 0) break;
    state.SetIterationTime(took / 1e9);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["zapline_ms"] = ours_ns / runs / 1e6;
  state.counters["ir_ctl_ms"] = theirs_ns / runs / 1e6;
  state.counters["ratio"] = ours_ns / theirs_ns;
}
BENCHMARK(OnePressRunBesideIrCtl)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
