// LIRC remote files: reading one and pressing its buttons in process, with
// the cost's growth in the file's size; and whole runs of the real program
// that load a 200-button file and send three of its buttons into a capture
// file, timed side by side with bare starts (bench/bare_start.cc, a
// program that does nothing; "ratio": LIRC run / bare start) and with
// runs that send the same three buttons from the program's own database
// format ("own_format_ratio").

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/databases/lircd_conf.h"
#include "ir/databases/load_database.h"
#include "ir/test_files.h"

namespace {

namespace fs = std::filesystem;
namespace ir = zapline::ir;

// A NEC remote as irrecord writes one, with `buttons` buttons.
std::string RemoteFile(int buttons) {
  std::string text =
      "#\n# this config file was automatically generated\n#\n"
      "begin remote\n\n  name  box\n  bits           16\n"
      "  flags SPACE_ENC|CONST_LENGTH\n  eps            30\n"
      "  aeps          100\n\n  header       9000  4500\n"
      "  one           560  1690\n  zero          560   560\n"
      "  ptrail        560\n  repeat       9000  2250\n"
      "  pre_data_bits   16\n  pre_data       0x20DF\n"
      "  gap          108000\n  toggle_bit_mask 0x0\n"
      "  frequency    38000\n  duty_cycle   33\n\n      begin codes\n";
  for (int i = 0; i < buttons; ++i) {
    char line[80];
    std::snprintf(line, sizeof line,
                  "          KEY_%-20d     0x%04X   # button %d\n", i,
                  (i * 0x0101 + 0x10EF) & 0xFFFF, i);
    text += line;
  }
  text += "      end codes\n\nend remote\n";
  return text;
}

void Load(benchmark::State& state) {
  const std::string text = RemoteFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto database = ir::databases::ParseDatabase(text, "/bench/box.conf");
    benchmark::DoNotOptimize(database);
  }
  state.SetComplexityN(static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(Load)->RangeMultiplier(10)->Range(20, 200000)->Complexity(
    benchmark::oN);

// Loading and three presses, the first of which checks every button.
void LoadAndPressThree(benchmark::State& state) {
  const std::string text = RemoteFile(200);
  for (auto _ : state) {
    auto database = ir::databases::ParseDatabase(text, "/bench/box.conf");
    for (const char* button : {"KEY_1", "KEY_0", "KEY_199"})
      benchmark::DoNotOptimize(database->PressDefinition("box", button));
  }
}
BENCHMARK(LoadAndPressThree);

// bin/zapline of a prefix of its own sending into capture/, the build's
// components beside it, the 200-button remote file and the same three
// buttons in the program's own database format.
struct Prefix {
  Prefix() {
    fs::create_directories(folder / "capture");
    ir::WriteFile(folder / "box.conf", RemoteFile(200));
    ir::WriteFile(folder / "box.txt",
                  "[box]\nKEY_1 = +9000 -4500 +560 -40000\n"
                  "KEY_0 = +9000 -4500 +560 -40000\n"
                  "KEY_199 = +9000 -4500 +560 -40000\n");
  }
  void Write(const std::string& settings) const {
    ir::WriteFile(folder / "bin/zapline.ini", settings);
  }
  std::string Settings(const std::string& database) const {
    return "[General]\nRedRat3Name=" + folder / "capture/capture.txt" +
           "\nSignalDatabase=" + folder / database + "\nDeviceName=box\n";
  }
  void ClearCapture() const {
    for (const auto& entry : fs::directory_iterator(folder / "capture"))
      fs::remove_all(entry.path());
  }
  // One run; its exit status.
  int Run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ir::RunProgram(argv).status;
  }

  ir::TempFolder folder;
  const std::string program = ir::LayOutProgram(folder.Path());
};

// Each iteration: a bare start, a run that loads the 200-button file and
// sends three buttons, and the same three buttons from a database of the
// program's own format (what any run through the capture transmitter
// costs). The time shown is the three's; the counters part it.
void WholeRunsSideBySide(benchmark::State& state) {
  Prefix prefix;
  using Clock = std::chrono::steady_clock;
  const auto millis = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  double bare = 0, lirc = 0, own = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prefix.ClearCapture();
    prefix.Write(prefix.Settings("box.conf"));
    state.ResumeTiming();
    // The bare start: a program that does nothing (bench/bare_start.cc).
    const auto t0 = Clock::now();
    const int bare_status = ir::RunProgram({ZAPLINE_BARE_START}).status;
    const auto t1 = Clock::now();
    const int sent = prefix.Run({"KEY_1,KEY_0,KEY_199"});
    const auto t2 = Clock::now();
    state.PauseTiming();
    prefix.ClearCapture();
    prefix.Write(prefix.Settings("box.txt"));
    state.ResumeTiming();
    const auto t3 = Clock::now();
    const int sent_own = prefix.Run({"KEY_1,KEY_0,KEY_199"});
    const auto t4 = Clock::now();
    if (bare_status != 0 || sent != 0 || sent_own != 0) {
      state.SkipWithError("a run did not end as it should (status 0)");
      break;
    }
    bare += millis(t1 - t0);
    lirc += millis(t2 - t1);
    own += millis(t4 - t3);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / n;
  state.counters["lirc_ms"] = lirc / n;
  state.counters["own_format_ms"] = own / n;
  state.counters["ratio"] = bare > 0 ? lirc / bare : 0;
  state.counters["own_format_ratio"] = bare > 0 ? own / bare : 0;
}
BENCHMARK(WholeRunsSideBySide)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
