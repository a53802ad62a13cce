#ifndef ZAPLINE_IR_DATABASES_SIGNAL_DATABASE_H_
#define ZAPLINE_IR_DATABASES_SIGNAL_DATABASE_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ir/databases/database.h"
#include "ir/ir_signal.h"

namespace zapline::ir::databases {

// What the lines of a text tell of its format beyond our own: whether one
// is a keymap's [[protocols]] heading, and whether one begins with the
// word "begin" in any case, as a LIRC remote file's "begin remote" does.
struct LineStarts {
  bool keymap = false;
  bool maybe_lirc = false;
  // Looks at one line, its line end left out.
  void Look(std::string_view line);
};

// The signal database, a text format of our own (docs/signal-database.md):
//   # comment            ; comment too
//   [SkyBox]             a device
//   1 = 0000 006D ...    a signal of it: name = definition
//       0015 0040 ...    a line without "=" continues the definition
// Reading the file checks its lines' layout and finds where each signal
// is; a definition is decoded when its signal is first asked for, so a run
// pays for what it presses, and a bad definition, or a name given twice,
// is reported with its file and line when that signal is pressed.
class SignalDatabase : public Database {
 public:
  struct Signal {
    std::string definition;
    IrSignal signal;
    int line = 0;
  };

  // Reads `text`; `file` names it in messages. Throws DatabaseError.
  // `starts`, when given, is told of every line (the same pass serves
  // telling the format).
  static SignalDatabase Parse(FileText text, const std::string& file,
                              LineStarts* starts = nullptr);
  static SignalDatabase Parse(std::string text, const std::string& file) {
    return Parse(OwnedText(std::move(text)), file);
  }
  // Reads the file at `path`. Throws DatabaseError.
  static SignalDatabase Load(const std::string& path);

  // The signal, decoded on first asking, or a DatabaseError that says what
  // is missing or wrong where:
  // signal "MENU" not found for device "SkyBox" in /path/db.txt
  const Signal& Find(const std::string& device,
                     const std::string& signal) const;

  std::string PressDefinition(const std::string& device,
                              const std::string& button) override {
    return Find(device, button).definition;
  }
  const std::string& File() const override { return file_; }
  // The devices in the order of the file, and the names of one's signals.
  std::vector<std::string> DeviceNames() const;
  std::vector<std::string> SignalNames(const std::string& device) const;

 private:
  // A signal's place in the text: its name, and its definition from
  // after "=" to the end of its last line.
  struct Entry {
    size_t name_at = 0, name_size = 0;
    size_t definition_at = 0, definition_end = 0;
    int line = 0;
  };
  struct Device {
    std::string name;
    int line = 0;
    size_t first = 0, end = 0;  // its entries
  };

  const Device* FindDevice(const std::string& name) const;
  std::string DefinitionText(const Entry& entry) const;

  std::string file_;
  FileText text_;
  std::vector<Device> devices_;
  std::vector<Entry> entries_;
  mutable std::map<size_t, Signal> decoded_;  // by entry
};

}  // namespace zapline::ir::databases

#endif  // ZAPLINE_IR_DATABASES_SIGNAL_DATABASE_H_
