// What a run of presses costs per protocol, start to exit: whole runs of
// the real program through the emulated LIRC device (blocking writes, as
// the kernel's), for 1,2,3, 1,1,1, ten different digits and one press,
// beside the frames' airtime and the least a receiver needs for the same
// presses (the kernel's minimum): the frames, the decoder's gap after each
// (another frame may follow it at once), and the hold between two of the
// same frame (the kernel's repeat period plus a receiver timeout of
// 125 ms); a run's end needs nothing. The run's cost beyond that is the
// frame periods and the hold of its last press, which every run waits
// out so that the next run's first press is a new one. Beside each run,
// ir-ctl sending the same scancodes (one -S each) on the same device,
// the two alternately. Prints a Markdown table; the median of the
// repetitions.
//
//   build/linux/bench/zapline_pacing_bench [REPETITIONS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/protocols/protocols.h"
#include "ir/protocols/scancode.h"
#include "ir/test_files.h"
#include "testing/lirc_emulator/emulated_device.h"

namespace {

namespace ir = zapline::ir;
using zapline::peers::EmulatedDevice;

const char* const kProtocols[] = {
    "rc5:0x1e01",   "rc5x_20:0x1e0101",   "rc5_sz:0x2e01",
    "jvc:0x1234",   "sony12:0x10001",     "sony15:0x800001",
    "sony20:0x10801", "nec:0x401",        "necx:0x123401",
    "nec32:0x12345678", "sanyo:0x1234ab", "rc6_0:0x1234",
    "rc6_6a_20:0x12345", "rc6_6a_24:0x123456", "rc6_6a_32:0x12345678",
    "rc6_mce:0x800f0410", "sharp:0x1234", "imon:0x1234"};
const char kDigits[] = "1234567890";

struct Figures {
  double run_ms, ir_ctl_ms, airtime_ms, minimum_ms;
};

// Airtime and the receiver's least for the presses of `list` (digits).
void OnAir(const std::string& protocol, uint64_t base,
           const std::string& list, Figures* figures) {
  double airtime = 0, minimum = 0;
  std::vector<uint32_t> last;
  bool toggle = false;
  for (char digit : list) {
    if (digit == ',') continue;
    const uint64_t code =
        base + static_cast<uint64_t>(std::string(kDigits).find(digit));
    std::vector<uint32_t> frame =
        ir::protocols::EncodeScancode(protocol, code, toggle).durations;
    toggle = !toggle;
    frame.pop_back();
    double micros = 0;
    for (uint32_t value : frame) micros += value;
    airtime += micros;
    if (!last.empty())
      minimum += frame == last ? ir::protocols::ProtocolHoldMicros(protocol)
                               : ir::protocols::DecoderGapMicros(protocol);
    minimum += micros;
    last = frame;
  }
  figures->airtime_ms = airtime / 1000;
  figures->minimum_ms = minimum / 1000;
}

// The median time, start to exit, of `ours` and of `theirs`, run
// alternately on `device`; ir_ctl_ms is negative when ir-ctl cannot send
// the protocol (it has no encoder for some the kernel decodes).
void RunMs(const EmulatedDevice& device, const std::vector<std::string>& ours,
           const std::vector<std::string>& theirs, int repetitions,
           Figures* figures) {
  std::vector<double> times[2];
  bool peer = true;
  for (int i = 0; i < repetitions; ++i) {
    for (int which = 0; which < (peer ? 2 : 1); ++which) {
      const std::vector<std::string>& argv = which == 0 ? ours : theirs;
      const auto start = std::chrono::steady_clock::now();
      std::string output;
      if (device.Run(argv, &output) != 0) {
        std::fprintf(stderr, "%s %s: %s\n", argv[0].c_str(),
                     argv.back().c_str(), output.c_str());
        if (which == 0) std::exit(1);
        peer = false;
        continue;
      }
      times[which].push_back(std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
    }
  }
  for (std::vector<double>& t : times) std::sort(t.begin(), t.end());
  figures->run_ms = times[0][times[0].size() / 2];
  figures->ir_ctl_ms = peer ? times[1][times[1].size() / 2] : -1;
}

// ir-ctl sending the presses of `list` (digits) as scancodes, one -S each.
std::vector<std::string> IrCtl(const EmulatedDevice& device,
                               const std::string& protocol, uint64_t base,
                               const std::string& list) {
  std::vector<std::string> argv = {"ir-ctl", "-d", device.Path()};
  for (char digit : list) {
    if (digit == ',') continue;
    char code[32];
    std::snprintf(code, sizeof code, "0x%llx",
                  static_cast<unsigned long long>(
                      base + std::string(kDigits).find(digit)));
    argv.push_back("-S");
    argv.push_back(protocol + ":" + code);
  }
  return argv;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::string lists[] = {"1,2,3", "1,1,1", "1,2,3,4,5,6,7,8,9,0", "1"};
  std::printf(
      "| protocol | 1,2,3 | 1,1,1 | ten digits | one press |\n"
      "| --- | --- | --- | --- | --- |\n");
  for (const char* text : kProtocols) {
    const std::string definition = text;
    const size_t colon = definition.find(':');
    const std::string protocol = definition.substr(0, colon);
    const uint64_t base = std::strtoull(text + colon + 1, nullptr, 0);
    ir::TempFolder folder;
    EmulatedDevice device;
    std::string buttons;
    for (size_t i = 0; i < 10; ++i)
      buttons += std::string(1, kDigits[i]) + "=" + protocol + ":" +
                 std::to_string(base + i) + "\n";
    // The emulated device is /dev/lirc9: port 9 of the RedRat2 family.
    const std::string program = ir::LayOutProgram(
        folder.Path(), "[General]\nPort=9\n[Buttons]\n" + buttons);
    std::printf("| %s |", protocol.c_str());
    for (const std::string& list : lists) {
      Figures figures;
      OnAir(protocol, base, list, &figures);
      RunMs(device, {program, list}, IrCtl(device, protocol, base, list),
            repetitions, &figures);
      if (figures.ir_ctl_ms < 0)
        std::printf(" %.0f · none (%.0f / %.0f) |", figures.run_ms,
                    figures.airtime_ms, figures.minimum_ms);
      else
        std::printf(" %.0f · %.0f (%.0f / %.0f) |", figures.run_ms,
                    figures.ir_ctl_ms, figures.airtime_ms, figures.minimum_ms);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf(
      "\nEach cell, in ms: the run, start to exit · `ir-ctl -S` of the "
      "same scancodes in one run on the same device, start to exit, the two "
      "run alternately (\"none\": ir-ctl has no encoder for the protocol) "
      "(the frames' airtime / the least a receiver needs); the median of %d "
      "runs.\n",
      repetitions);
  return 0;
}
