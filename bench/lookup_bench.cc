// Look-ups of a run's buttons by name in each database format: 65,000
// presses of two buttons, which stand last in a device of 2 or of 100,000
// names. A look-up that walked the names would cost names x presses; the
// figures show names + presses (the device of 100,000 costs one walk of
// its names more than the device of 2). The file is read before the
// timing starts.
//   build/linux/bench/zapline_lookup_bench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ir/databases/load_database.h"

namespace {

namespace db = zapline::ir::databases;

constexpr int kPresses = 65000;

// The lines of `names` buttons, line(name, i) each, "LAST1" and "LAST2"
// the last two names, the others `prefix` and their number.
template <class Line>
std::string Buttons(int names, const char* prefix, Line line) {
  std::string text;
  for (int i = 0; i < names; ++i)
    text += line(i >= names - 2 ? "LAST" + std::to_string(i - names + 3)
                                : prefix + std::to_string(i),
                 i);
  return text;
}

std::string Code(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08x", 0x10000000 + i);
  return code;
}

std::string OwnFormat(int names) {
  return "[box]\n" + Buttons(names, "b", [](const std::string& name, int i) {
           return name + " = +9000 -4500 +560 -" +
                  std::to_string(1000 + i % 1000) + "\n";
         });
}

std::string Keymap(int names) {
  return "[[protocols]]\nname = \"box\"\nprotocol = \"nec\"\n"
         "variant = \"nec32\"\n[protocols.scancodes]\n" +
         Buttons(names, "KEY_", [](const std::string& name, int i) {
           return Code(i) + " = \"" + name + "\"\n";
         });
}

std::string LircFile(int names) {
  return "begin remote\n  name box\n  bits 32\n"
         "  flags SPACE_ENC|CONST_LENGTH\n  header 9000 4500\n"
         "  one 560 1690\n  zero 560 560\n  ptrail 560\n  gap 108000\n"
         "  begin codes\n" +
         Buttons(names, "KEY_",
                 [](const std::string& name, int i) {
                   return "    " + name + " " + Code(i) + "\n";
                 }) +
         "  end codes\nend remote\n";
}

void Presses(benchmark::State& state, std::string (*file)(int)) {
  const std::string text = file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<db::Database> database =
        db::ParseDatabase(text, "/bench/db");
    state.ResumeTiming();
    for (int i = 0; i < kPresses; ++i)
      benchmark::DoNotOptimize(
          database->PressDefinition("box", i % 2 ? "LAST1" : "LAST2"));
  }
  state.SetItemsProcessed(state.iterations() * kPresses);
}

BENCHMARK_CAPTURE(Presses, own_format, OwnFormat)
    ->Arg(2)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Presses, keymap, Keymap)
    ->Arg(2)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Presses, lirc_file, LircFile)
    ->Arg(2)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
