// Whole runs of the real program in the cases a user meets, each beside
// what it is compared with (a bare start, bench/bare_start.cc, a program
// that does nothing, or the same run in a fresh capture), the two run alternately
// in the same process so that both see the same machine. Prints Markdown
// tables that go into the README as they are:
//  - NEC presses into the capture transmitter: 1, 1,000 and 10,000 in one
//    run, and 1,2,3 into a capture that earlier runs left with 3,000 files;
//  - one button from a signal database of our own format holding 10, 1,000
//    and 100,000 learned codes (a full NEC frame as Pronto hex each), its
//    time and its most resident memory beside the file's size.
//
//   build/linux/bench/zapline_cases_bench [--quick]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/test_files.h"
#include "ir/transmitters/capture.h"

namespace {

namespace fs = std::filesystem;
namespace ir = zapline::ir;

int g_pairs = 15;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2]
                            : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A full NEC frame (address, command and their inverses, LSB first) as
// Pronto hex at 38 kHz: 34 pairs, its 40 ms silence last.
std::string NecPronto(uint8_t address, uint8_t command) {
  const uint32_t bits = address | (~address & 0xffu) << 8 | command << 16 |
                        (~command & 0xffu) << 24;
  std::string text = "0000 006D 0022 0000 0156 00AB";
  for (int i = 0; i < 32; ++i)
    text += (bits >> i & 1) ? " 0015 0040" : " 0015 0015";
  return text + " 0015 05E8";
}

// The program with a database and a capture of its own.
struct Prefix {
  explicit Prefix(const std::string& database_text) {
    ir::WriteFile(database, database_text);
    program = ir::LayOutProgram(
        folder.Path(), "[General]\nRedRat3Name=" + capture +
                           "\nSignalDatabase=" + database +
                           "\nDeviceName=Box\n");
  }
  // Removes the capture, its numbered files and its replay command.
  void FreshCapture() const {
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      if (entry.path().filename().string().rfind("capture", 0) == 0)
        fs::remove(entry.path());
  }
  ir::TempFolder folder;
  const std::string capture = folder / "capture.txt";
  const std::string database = folder / "signals.txt";
  std::string program;
};

struct Runs {
  std::vector<double> ms;
  std::vector<double> rss_mb;
  double Ms() const { return Median(ms); }
  double RssMb() const { return Median(rss_mb); }
};

// One run, added to `runs`; false (and a message) if it ended otherwise
// than `status`.
bool Run(const std::vector<std::string>& argv, int status, Runs* runs) {
  const ir::ProgramRun run = ir::RunProgram(argv);
  if (run.status != status) {
    std::fprintf(stderr, "a run of %s ended with %d, not %d: run it by hand "
                 "to see its message\n", argv[0].c_str(), run.status, status);
    return false;
  }
  runs->ms.push_back(std::chrono::duration<double>(run.took).count() * 1e3);
  runs->rss_mb.push_back(static_cast<double>(run.peak_kib) / 1024);
  return true;
}

// 10000 as "10,000".
std::string Count(size_t n) {
  std::string text = std::to_string(n);
  for (size_t at = text.size(); at > 3; at -= 3) text.insert(at - 3, ",");
  return text;
}

// A file's size as a table shows it.
std::string Size(uintmax_t bytes) {
  char text[32];
  if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KB",
                  static_cast<double>(bytes) / 1024);
  else
    std::snprintf(text, sizeof text, "%.1f MB",
                  static_cast<double>(bytes) / (1024 * 1024));
  return text;
}

std::string List(size_t presses) {
  std::string list;
  for (size_t i = 0; i < presses; ++i)
    list += (i ? "," : "") + std::to_string(i % 3 + 1);
  return list;
}

const char kThreeButtons[] =
    "[Box]\n1 = nec:0x0401\n2 = nec:0x0402\n3 = nec:0x0403\n";

bool Capture() {
  std::printf(
      "NEC presses (`nec:0x0401`, `nec:0x0402`, `nec:0x0403` in turn) into "
      "the capture transmitter, whole runs beside a bare start (medians):\n\n"
      "| presses in the run | run | bare start | run / bare start |\n"
      "| --- | --- | --- | --- |\n");
  const Prefix prefix(kThreeButtons);
  double thousand = 0, ten_thousand = 0;
  for (size_t presses : {size_t{1}, size_t{1000}, size_t{10000}}) {
    const std::string list = List(presses);
    Runs bare, run;
    const int pairs = presses >= 10000 ? std::max(3, g_pairs / 3) : g_pairs;
    for (int i = 0; i < pairs; ++i) {
      prefix.FreshCapture();
      if (!Run({ZAPLINE_BARE_START}, 0, &bare) ||
          !Run({prefix.program, list}, 0, &run))
        return false;
    }
    if (presses == 1000) thousand = run.Ms();
    if (presses == 10000) ten_thousand = run.Ms();
    std::printf("| %s | %.2f ms | %.2f ms | %.2f× |\n",
                Count(presses).c_str(), run.Ms(), bare.Ms(),
                run.Ms() / bare.Ms());
  }
  std::printf("\n10,000 presses take %.1f× what 1,000 do.\n\n",
              ten_thousand / thousand);

  // A capture that earlier runs left with 3,000 files, restored before
  // each run to what they left: the same button pressed 3,000 times, each
  // press ending on the receiver's hold, as each run's last does, so each
  // begins a file of its own as each of 3,000 runs would.
  const Prefix held(kThreeButtons);
  std::string same = "1";
  for (int i = 1; i < 3000; ++i) same += ",1";
  Runs made;
  if (!Run({held.program, same}, 0, &made)) return false;
  size_t files = 0;
  while (fs::exists(ir::transmitters::CaptureFileName(held.capture,
                                                      files + 1)))
    ++files;
  const std::string replay = ir::transmitters::ReplayFileName(held.capture);
  const std::string script = ir::ReadFile(replay);
  const std::string last =
      ir::ReadFile(ir::transmitters::CaptureFileName(held.capture, files));
  Runs fresh, earlier;
  for (int i = 0; i < g_pairs; ++i) {
    prefix.FreshCapture();
    for (size_t n = files + 1;
         fs::remove(ir::transmitters::CaptureFileName(held.capture, n)); ++n) {
    }
    ir::WriteFile(replay, script);
    ir::WriteFile(ir::transmitters::CaptureFileName(held.capture, files),
                  last);
    if (!Run({prefix.program, "1,2,3"}, 0, &fresh) ||
        !Run({held.program, "1,2,3"}, 0, &earlier))
      return false;
  }
  std::printf(
      "`1,2,3` into a capture earlier runs left with %s files: %.2f ms, "
      "beside %.2f ms into a fresh capture, %.2f×.\n\n",
      Count(files).c_str(), earlier.Ms(), fresh.Ms(),
      earlier.Ms() / fresh.Ms());
  return true;
}

bool Databases() {
  std::printf(
      "One button from a signal database of our own format, its entries "
      "learned codes (a full NEC frame as Pronto hex, 72 words), into the "
      "capture transmitter, beside a bare start (medians; memory is the "
      "run's most resident):\n\n"
      "| entries | file | run | bare start | run / bare start | memory | "
      "bare start's memory |\n"
      "| --- | --- | --- | --- | --- | --- | --- |\n");
  for (size_t entries : {size_t{10}, size_t{1000}, size_t{100000}}) {
    // Written a line at a time: a child started by posix_spawn shares
    // this process's memory until it executes, and counts the most this
    // process ever held as its own.
    const Prefix prefix("");
    {
      std::FILE* file = std::fopen(prefix.database.c_str(), "w");
      std::fputs("[Box]\n", file);
      for (size_t i = 0; i < entries; ++i)
        std::fprintf(file, "b%zu = %s\n", i,
                     NecPronto(static_cast<uint8_t>(i >> 8),
                               static_cast<uint8_t>(i)).c_str());
      std::fclose(file);
    }
    const uintmax_t file_size = fs::file_size(prefix.database);
    const std::string button = "b" + std::to_string(entries / 2);
    Runs bare, run;
    for (int i = 0; i < g_pairs; ++i) {
      prefix.FreshCapture();
      if (!Run({ZAPLINE_BARE_START}, 0, &bare) ||
          !Run({prefix.program, button}, 0, &run))
        return false;
    }
    std::printf("| %s | %s | %.2f ms | %.2f ms | %.2f× | %.1f MB | "
                "%.1f MB |\n",
                Count(entries).c_str(), Size(file_size).c_str(),
                run.Ms(), bare.Ms(), run.Ms() / bare.Ms(), run.RssMb(),
                bare.RssMb());
  }
  std::printf("\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--quick") g_pairs = 5;
  return Capture() && Databases() ? 0 : 1;
}
