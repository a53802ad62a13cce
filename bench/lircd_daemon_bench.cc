// Three buttons through the LIRC daemon, side by side in one run: the real
// program (RedRat3Name=lircd:SOCKET, SignalDatabase=lircd) against LIRC's
// own "irsend SEND_ONCE REMOTE KEY_1 KEY_2 KEY_OK", alternately, on the same
// daemon (Debian's lircd with its file driver, started here in a folder of
// its own). Both wait alike for lircd to send, so the elapsed times differ
// by each client's own cost; processor time (user and system) is that
// cost alone. "ratio" and "cpu_ratio" are Zapline's over irsend's. The
// remotes: Debian's mceusb, and a small one with a 20 ms gap.
//
//   build/linux/bench/zapline_lircd_daemon_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "components/program_prefix.h"
#include "ir/test_files.h"
#include "testing/fake_lircd.h"
#include "testing/lircd_daemon.h"

namespace {

namespace ir = zapline::ir;

// A small remote; its 20 ms gap is what lircd waits between two presses.
const char kRemote[] =
    "begin remote\n  name box\n  flags SPACE_ENC\n  bits 8\n"
    "  header 9000 4500\n  one 560 1690\n  zero 560 560\n  ptrail 560\n"
    "  gap 20000\n  begin codes\n    KEY_1 0x01\n    KEY_2 0x02\n"
    "    KEY_OK 0x03\n  end codes\nend remote\n";

// Debian's remote of the Windows Media Center receivers (RC-6, a 105 ms
// gap), as a user of those receivers has it.
const char kMceusb[] = "/usr/share/lirc/remotes/mceusb/lircd.conf.mceusb";

void ZaplineAgainstIrsend(benchmark::State& state, const std::string& conf,
                          const std::string& remote) {
  if (!zapline::peers::LircdInstalled()) {
    state.SkipWithError("lircd and irsend are missing (Debian: lirc)");
    return;
  }
  ir::TempFolder folder;
  std::string text = kRemote;
  if (!conf.empty()) {
    text = ir::ReadFile(conf);
    if (text.empty()) {
      state.SkipWithError(("no " + conf + " (Debian: lirc)").c_str());
      return;
    }
  }
  ir::WriteFile(folder / "box.conf", text);
  zapline::peers::LircdDaemon lircd(folder.Path(), folder / "box.conf");
  if (!lircd.Running()) {
    state.SkipWithError("lircd did not start");
    return;
  }
  const std::string program = ir::LayOutProgram(
      folder / "prefix", "[General]\nRedRat3Name=lircd:" + lircd.Socket() +
                             "\nSignalDatabase=lircd\nDeviceName=" +
                             remote + "\n");
  const std::vector<std::string> zapline = {program, "KEY_1,KEY_2,KEY_OK"};
  const std::vector<std::string> irsend = {
      "/usr/bin/irsend", "-d",    lircd.Socket(), "SEND_ONCE", remote,
      "KEY_1",           "KEY_2", "KEY_OK"};
  struct Times {
    double elapsed = 0, cpu = 0;
  };
  Times ours, theirs;
  auto timed = [](const std::vector<std::string>& argv, Times* total) {
    const ir::ProgramRun run = ir::RunProgram(argv);
    const double elapsed = std::chrono::duration<double>(run.took).count();
    total->elapsed += elapsed;
    total->cpu += run.cpu_seconds;
    return run.status == 0 ? elapsed : -1;
  };
  for (auto _ : state) {
    const double elapsed = timed(zapline, &ours);
    if (elapsed < 0 || timed(irsend, &theirs) < 0) {
      state.SkipWithError("a run failed: run it by hand to see its message");
      break;
    }
    state.SetIterationTime(elapsed);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["zapline_ms"] = ours.elapsed / runs * 1e3;
  state.counters["irsend_ms"] = theirs.elapsed / runs * 1e3;
  state.counters["ratio"] = ours.elapsed / theirs.elapsed;
  state.counters["zapline_cpu_ms"] = ours.cpu / runs * 1e3;
  state.counters["irsend_cpu_ms"] = theirs.cpu / runs * 1e3;
  state.counters["cpu_ratio"] = ours.cpu / theirs.cpu;
}
BENCHMARK_CAPTURE(ZaplineAgainstIrsend, mceusb, kMceusb, "mceusb")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK_CAPTURE(ZaplineAgainstIrsend, small_remote, "", "box")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

// The check before the first press of a run of 65,000 buttons (the most a
// command line's one argument holds: "A,B,A,...") against a remote of
// state.range(0) buttons, A and B its last. A daemon of the benchmark's own
// lists the remote and refuses the first press, so the run is its start,
// two LISTs and the check. Its cost grows with the remote's size and the
// run's length added, not multiplied: "cpu_ms" at 100000 over that at 2 is
// the figure to watch.
void ButtonCheckOfALongRun(benchmark::State& state) {
  const size_t remote_size = static_cast<size_t>(state.range(0));
  std::string list_reply = "BEGIN\nLIST box\nSUCCESS\nDATA\n" +
                           std::to_string(remote_size) + "\n";
  for (size_t i = 2; i < remote_size; ++i)
    list_reply += "1 N" + std::to_string(i) + "\n";
  list_reply += "1 A\n1 B\nEND\n";
  ir::TempFolder folder;
  const std::string socket = folder / "lircd.socket";
  zapline::peers::FakeLircd lircd(
      socket, [&](zapline::peers::FakeLircd& l, const std::string& c) {
        if (c == "LIST")
          l.Send(zapline::peers::FakeLircd::Packet(c, true, {"box"}));
        else if (c == "LIST box")
          l.Send(list_reply);
        else
          l.Send(zapline::peers::FakeLircd::Packet(c, false, {"stop"}));
      });
  const std::string program = ir::LayOutProgram(
      folder / "prefix", "[General]\nRedRat3Name=lircd:" + socket +
                             "\nSignalDatabase=lircd\nDeviceName=box\n");
  std::string buttons = "A";
  for (int i = 1; i < 65000; ++i) buttons += i % 2 ? ",B" : ",A";
  double cpu = 0;
  long peak_kib = 0;
  for (auto _ : state) {
    const ir::ProgramRun run = ir::RunProgram({program, buttons});
    // Status 1: the daemon refused the first press, after the check.
    if (run.status != 1) {
      state.SkipWithError("the run did not end at the first press");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(run.took).count());
    cpu += run.cpu_seconds;
    peak_kib = std::max(peak_kib, run.peak_kib);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / runs * 1e3;
  state.counters["peak_kib"] = static_cast<double>(peak_kib);
}
BENCHMARK(ButtonCheckOfALongRun)->Arg(2)->Arg(100000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
