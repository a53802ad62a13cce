// LIRC remote file texts: any text either reads into remotes whose every
// button, pressed, makes a signal the transmitters can send (or is refused
// with a DatabaseError naming the file and line), or is refused whole with
// a DatabaseError naming the file and line (the file alone when it holds
// no remote). A press obeys LIRC's gap rules (but for the silence after a
// press of a remote without toggle bits), and the toggle comes back every
// second press.

#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>

#include "fuzz/signal_check.h"
#include "ir/databases/lircd_conf.h"
#include "ir/databases/lircd_encoder.h"

namespace {

namespace ir = zapline::ir;

const char kFile[] = "/fuzz/remote.conf";

// The file and line, or the file alone for a file without remotes.
void ExpectNamesWhere(const ir::databases::DatabaseError& error) {
  const std::string message = error.what();
  if (!NamesFileAndLine(message, kFile) &&
      message.rfind(std::string(kFile) + " holds no remote", 0) != 0)
    std::abort();
}

// A press of one frame: with CONST_LENGTH it lasts the gap exactly (the
// header aside with NO_HEAD_REP); without, it ends on the gap.
void CheckGap(const ir::databases::LircRemote& remote,
              const ir::databases::LircButton& button,
              const ir::IrSignal& signal) {
  // Whether the press is one frame does not hang on its toggle state.
  const auto sends = ir::databases::LircPressSends(
      remote, button, ir::databases::LircInitialToggle(remote));
  if (sends.size() != 1 || sends[0].size() != 1) return;
  const uint64_t frame =
      std::accumulate(signal.durations.begin(), signal.durations.end() - 1,
                      uint64_t{0});
  uint64_t silence = remote.Gap();
  if (remote.Has(ir::databases::kLircConstLength)) {
    if (remote.Has(ir::databases::kLircNoHeadRep) && !remote.raw) return;
    silence = remote.Gap() - frame;
  }
  if (signal.durations.back() != silence) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    ir::databases::LircdConf conf =
        ir::databases::LircdConf::Parse(text, kFile);
    if (!ir::databases::IsLircRemoteFile(text)) std::abort();
    const auto& remotes = conf.Remotes();
    for (const ir::databases::LircRemote& remote : remotes) {
      if (remote.name.empty()) std::abort();
      // Only the first of remotes of one name (in any case) is pressed.
      const ir::databases::LircRemote* first = &remotes[0];
      while (strcasecmp(first->name.c_str(), remote.name.c_str()) != 0)
        ++first;
      if (first != &remote) continue;
      size_t pressed = 0;
      for (const ir::databases::LircButton& button : remote.buttons) {
        if (++pressed > 16) break;
        if (remote.Find(button.name) != &button) continue;  // a later twin
        try {
          const ir::IrSignal first = conf.Press(remote.name, button.name);
          CheckSignal(first);
          CheckGap(remote, button, first);
          const ir::IrSignal second = conf.Press(remote.name, button.name);
          CheckSignal(second);
          if (!(conf.Press(remote.name, button.name) == first)) std::abort();
          conf.Press(remote.name, button.name);  // back in step
        } catch (const ir::databases::DatabaseError& error) {
          // A remote that cannot be sent is refused at every press, a
          // button that cannot be sent at its own.
          if (!NamesFileAndLine(error.what(), kFile)) std::abort();
        }
      }
    }
  } catch (const ir::databases::DatabaseError& error) {
    ExpectNamesWhere(error);
  }
  return 0;
}
