#ifndef ZAPLINE_IR_DATABASES_LIRCD_CONF_H_
#define ZAPLINE_IR_DATABASES_LIRCD_CONF_H_

#include <string>
#include <vector>

#include "ir/databases/database.h"
#include "ir/databases/lircd_remote.h"
#include "ir/databases/name_index.h"
#include "ir/ir_signal.h"

namespace zapline::ir::databases {

// LIRC remote files (lircd.conf, as irrecord writes them and Debian's
// lirc-compat-remotes collects them): one or more
//   begin remote
//     name / flags / bits / header / one / zero / gap ... (timing fields)
//     begin codes         NAME 0xCODE [0xCODE2 ...]
//     end codes
//   end remote
// blocks, or a "begin raw_codes" section of "name NAME" and durations.
// They are read as LIRC 0.10 reads them (docs/lirc-remotes.md).

// Reads a LIRC remote file; `file` names it in messages. A file LIRC would
// refuse, or whose values no transmitter can send (a pulse longer than
// kMaxPulseMicros, more than 64 bits), throws DatabaseError
// "FILE:LINE: ...". Whether a remote can be sent at all is checked when
// it is first used (LircdConf::Press).
std::vector<LircRemote> ParseLircRemotes(const std::string& text,
                                         const std::string& file);

// True when `text` holds a "begin remote" line: a LIRC remote file.
bool IsLircRemoteFile(const std::string& text);

// A LIRC remote file as the signal database of a run: DeviceName is a
// remote's name, each button one of its buttons (both ignoring case, the
// first match winning, as lircd looks them up). The object lives for one
// run, so toggle bits alternate from press to press as with lircd.
class LircdConf : public Database {
 public:
  static LircdConf Parse(const std::string& text, const std::string& file);

  // One press as lircd sends it for "irsend SEND_ONCE REMOTE BUTTON",
  // ending on its gap. (Whoever sends it waits before the same frame
  // again, when no toggle bit told the two apart.) The first press of a
  // remote checks the remote, so one LIRC cannot send at all fails before
  // anything of it goes out; a button is encoded, and so checked, when it
  // is pressed, as lircd refuses only the buttons it cannot send.
  IrSignal Press(const std::string& remote, const std::string& button);
  std::string PressDefinition(const std::string& device,
                              const std::string& button) override;
  const std::string& File() const override { return file_; }
  const std::vector<LircRemote>& Remotes() const { return remotes_; }

 private:
  struct State {
    bool checked = false;
    uint64_t toggle = 0;
    NameIndex buttons{true};
  };
  std::string file_;
  std::vector<LircRemote> remotes_;
  NameIndex remote_index_{true};
  std::vector<State> states_;
};

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_LIRCD_CONF_H_
