// The run's own cost, without its pauses or any transmission: the button
// walk, reading the settings file, its lookups, and whole RedRat2 runs
// through the fake components with an operating system that records
// pauses instead of sleeping. The reference input is a 1,000-token list
// against a settings file with 10,000 Buttons entries; the families vary
// tokens and entries from 1,000 to 100,000 to show the cost grows linearly.
//
//   build/linux/bench/zapline_bench [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/zapline_app.h"
#include "buttons/button_list.h"
#include "platform/profile.h"
#include "redrat2/send_via_redrat2.h"
#include "testing/fake_components.h"
#include "testing/fake_os.h"
#include "testing/temp_dir.h"

namespace {

// A short learned code; real ones are longer, which only lengthens the
// copy of each value.
const char kDefinition[] = "0000 006D 0002 0000 0156 00AB 0015 05E8";

std::string ButtonName(int64_t i) { return "b" + std::to_string(i); }

// `tokens` buttons spread over all `entries` names, no pauses.
std::string List(int64_t tokens, int64_t entries) {
  std::string list;
  for (int64_t i = 0; i < tokens; ++i) {
    if (i) list += ',';
    list += ButtonName((i * 7919) % entries);
  }
  return list;
}

// The folder holding Zapline.ini with `entries` Buttons entries, made once
// for the program's life.
std::string FolderFor(int64_t entries) {
  static zapline::TempDir dir;
  static std::map<int64_t, std::string> folders;
  auto found = folders.find(entries);
  if (found != folders.end()) return found->second;
  const std::string folder = dir.Path("e" + std::to_string(entries));
  zapline::MakeFolder(folder);
  std::string settings = "[General]\r\nPort=1\r\n\r\n[Buttons]\r\n";
  for (int64_t i = 0; i < entries; ++i)
    settings += ButtonName(i) + "=" + kDefinition + "\r\n";
  zapline::WriteFileBytes(zapline::JoinPath(folder, "Zapline.ini"), settings);
  return folders.emplace(entries, folder).first->second;
}

std::string SettingsFor(int64_t entries) {
  return zapline::JoinPath(FolderFor(entries), "Zapline.ini");
}

void Walk(benchmark::State& state) {
  const std::string list = List(state.range(0), state.range(0));
  zapline::FakeOs os;
  int64_t buttons = 0;
  for (auto _ : state) {
    std::string rest = list;
    ProcessButtonList(rest, [&](const std::string& button) {
      benchmark::DoNotOptimize(button.data());
      ++buttons;
      return ButtonWalk::kGoOn;
    });
  }
  state.SetItemsProcessed(buttons);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Walk)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void OpenSettings(benchmark::State& state) {
  const std::string path = SettingsFor(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<zapline::Profile> profile = zapline::OpenProfile(path);
    benchmark::DoNotOptimize(profile->GetString("General", "RedRat3Name", ""));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(OpenSettings)
    ->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// 1,000 lookups of Buttons entries in a file already read.
void Lookups(benchmark::State& state) {
  const int64_t entries = state.range(0);
  std::unique_ptr<zapline::Profile> profile =
      zapline::OpenProfile(SettingsFor(entries));
  std::vector<std::string> keys;
  for (int64_t i = 0; i < 1000; ++i) keys.push_back(ButtonName((i * 7919) % entries));
  for (auto _ : state) {
    for (const std::string& key : keys)
      benchmark::DoNotOptimize(profile->GetString("Buttons", key.c_str(), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(Lookups)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

// A whole SendViaRedRat2: the settings file read on first use, Port, the
// port search, and each token looked up and handed to the fake port. The
// fake components' own bookkeeping (a log line per call) is included.
void SendViaRedRat2Run(benchmark::State& state, int64_t tokens,
                       int64_t entries) {
  const std::string path = SettingsFor(entries);
  const std::string list = List(tokens, entries);
  zapline::fake::Config config;
  config.ports = {1};
  int64_t opened = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      zapline::fake::Scenario scenario(config);
      CWinApp app;
      app.SetProfileName(path);
      std::string buttons = list;
      state.ResumeTiming();
      SendViaRedRat2(app, buttons);
      state.PauseTiming();
      if (!scenario.os.messages.empty()) {
        state.SkipWithError(scenario.os.messages[0].text.c_str());
        break;
      }
      opened += scenario.os.opened;
    }
    state.ResumeTiming();
  }
  state.counters["settings_reads_per_run"] =
      benchmark::Counter(static_cast<double>(opened),
                         benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * tokens);
}

void SendViaRedRat2Tokens(benchmark::State& state) {
  SendViaRedRat2Run(state, state.range(0), 10000);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(SendViaRedRat2Tokens)
    ->ArgName("tokens")->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void SendViaRedRat2Entries(benchmark::State& state) {
  SendViaRedRat2Run(state, 1000, state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(SendViaRedRat2Entries)
    ->ArgName("entries")->RangeMultiplier(10)->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The whole run as the program makes it, through the start-up hook: the
// settings path from the executable's, the command line, RedRat3Name, and
// the RedRat2 back end; 1,000 tokens, 10,000 entries.
void WholeRun(benchmark::State& state) {
  const std::string folder = FolderFor(10000);
  const std::string list = List(1000, 10000);
  zapline::fake::Config config;
  config.ports = {1};
  for (auto _ : state) {
    state.PauseTiming();
    {
      zapline::fake::Scenario scenario(config);
      scenario.os.module_file_name = zapline::JoinPath(folder, "Zapline.exe");
      scenario.os.arguments = {list};
      CZaplineApp app;
      state.ResumeTiming();
      app.InitInstance();
      state.PauseTiming();
      if (!scenario.os.messages.empty()) {
        state.SkipWithError(scenario.os.messages[0].text.c_str());
        break;
      }
    }
    state.ResumeTiming();
  }
}
BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
