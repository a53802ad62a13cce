// The cost of a kernel keymap as the signal database:
//  - KeymapRunAgainstBareStart: whole runs of the real program side by
//    side: three buttons of the largest keymap Debian ships sent into a
//    capture file (which sends nothing, so only the program's own work is
//    timed), a bare start (bench/bare_start.cc, a program that does
//    nothing), and the same three buttons from a database of our own
//    format; "ratio" is the keymap
//    run's time over the bare start's, "over_own_format" over the run with
//    our own format, which is what reading a keymap adds;
//  - ParseKeymap/N: reading a keymap of N keys in process, to show the
//    cost grows with the file's size, no faster.
//
//   build/linux/bench/zapline_keymap_bench [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/databases/keymap.h"
#include "ir/test_files.h"

namespace {

namespace fs = std::filesystem;
namespace ir = zapline::ir;

// The largest keymap Debian's ir-keytable ships.
const char kLargest[] = "/lib/udev/rc_keymaps/dib0700_rc5.toml";

// A prefix of the real program sending into a capture file: `database`
// (by default three buttons in the program's own format) and `device` for
// the settings file.
struct Prefix {
  Prefix(const std::string& database, const std::string& device) {
    const std::string own = folder / "signals.txt";
    ir::WriteFile(
        own,
        "[Box]\nKEY_NUMERIC_1 = rc5:0x70f\nKEY_NUMERIC_2 = rc5:0x715\n"
        "KEY_NUMERIC_3 = rc5:0x710\n");
    program = ir::LayOutProgram(
        folder.Path(), "[General]\nRedRat3Name=" + capture +
                           "\nSignalDatabase=" +
                           (database.empty() ? own : database) +
                           "\nDeviceName=" + device + "\n");
  }
  ir::TempFolder folder;
  const std::string capture = folder / "capture.txt";
  std::string program;
};

void KeymapRunAgainstBareStart(benchmark::State& state) {
  if (!fs::exists(kLargest)) {
    state.SkipWithError("no /lib/udev/rc_keymaps (Debian: ir-keytable)");
    return;
  }
  const Prefix keymap(kLargest, "dib0700_rc5");
  const Prefix own("", "Box");
  const std::string buttons = "KEY_NUMERIC_1,KEY_NUMERIC_2,KEY_NUMERIC_3";
  // Each run's time, elapsed and processor.
  struct Times {
    double elapsed = 0, cpu = 0;
  };
  auto timed = [&](const std::vector<std::string>& argv, int expected,
                   Times* total, double* elapsed) {
    const ir::ProgramRun run = ir::RunProgram(argv);
    *elapsed = std::chrono::duration<double>(run.took).count();
    total->elapsed += *elapsed;
    total->cpu += run.cpu_seconds;
    return run.status == expected;
  };
  Times bare, with_keymap, with_own;
  for (auto _ : state) {
    unlink(keymap.capture.c_str());
    unlink(own.capture.c_str());
    double elapsed, keymap_elapsed;
    if (!timed({ZAPLINE_BARE_START}, 0, &bare, &elapsed) ||
        !timed({keymap.program, buttons}, 0, &with_keymap,
               &keymap_elapsed) ||
        !timed({own.program, buttons}, 0, &with_own, &elapsed)) {
      state.SkipWithError("a run did not end as it should: run the program "
                          "by hand to see its message");
      break;
    }
    state.SetIterationTime(keymap_elapsed);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare.elapsed / runs * 1e3;
  state.counters["keymap_ms"] = with_keymap.elapsed / runs * 1e3;
  state.counters["own_format_ms"] = with_own.elapsed / runs * 1e3;
  state.counters["ratio"] = with_keymap.elapsed / bare.elapsed;
  state.counters["over_own_format"] = with_keymap.elapsed / with_own.elapsed;
  // Processor time leaves out the capture file's waits on the file system.
  state.counters["bare_cpu_ms"] = bare.cpu / runs * 1e3;
  state.counters["keymap_cpu_ms"] = with_keymap.cpu / runs * 1e3;
  state.counters["own_format_cpu_ms"] = with_own.cpu / runs * 1e3;
  state.counters["cpu_ratio"] = with_keymap.cpu / bare.cpu;
}
BENCHMARK(KeymapRunAgainstBareStart)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A keymap of `keys` keys, spread over a few tables as Debian's are.
std::string KeymapText(int64_t keys) {
  std::string text;
  for (int64_t i = 0; i < keys; ++i) {
    if (i % 1000 == 0)
      text += "[[protocols]]\nname = \"remote" + std::to_string(i / 1000) +
              "\"\nprotocol = \"nec\"\nvariant = \"necx\"\n"
              "[protocols.scancodes]\n";
    char line[64];
    std::snprintf(line, sizeof line, "0x%06llx = \"KEY_%lld\"\n",
                  static_cast<unsigned long long>(0x100000 + i),
                  static_cast<long long>(i % 1000));
    text += line;
  }
  return text;
}

void ParseKeymap(benchmark::State& state) {
  const std::string text = KeymapText(state.range(0));
  for (auto _ : state) {
    ir::databases::Keymap keymap =
        ir::databases::Keymap::Parse(text, "bench.toml");
    benchmark::DoNotOptimize(keymap.Tables().data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseKeymap)
    ->RangeMultiplier(4)->Range(64, 65536)
    ->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

void ParseLargestDebianKeymap(benchmark::State& state) {
  std::ifstream in(kLargest, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  if (text.empty()) {
    state.SkipWithError("no /lib/udev/rc_keymaps (Debian: ir-keytable)");
    return;
  }
  for (auto _ : state) {
    ir::databases::Keymap keymap = ir::databases::Keymap::Parse(text, kLargest);
    benchmark::DoNotOptimize(keymap.Tables().data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseLargestDebianKeymap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
